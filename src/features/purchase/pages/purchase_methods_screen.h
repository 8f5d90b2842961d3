#pragma once

#include "features/purchase/models/card_order.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class CustomButton;
class HoverScaleHandler;
class PurchaseBanner;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class WayCard;

// "/purchase": how the student wants a course card (from an approved library, electronic payment,
// or delivery) and the student's order. Electronic payment leads on to the payment methods;
// delivery opens a WhatsApp chat with the order written out; the library choice answers with a
// notice. Narrow below 900 wide.
class PurchaseMethodsScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;

    static inline const QString kBannerTitle = QStringLiteral("طرق وبوابات الدفع");
    static inline const QString kBannerText =
        QStringLiteral("اختر الوسيلة الأنسب لك للحصول على بطاقات تيلفارا التعليمية بكل راحة وسهولة.");
    static inline const QString kWaysHeading = QStringLiteral("كيف تود الحصول على البطاقة؟");
    static inline const QString kRequests = QStringLiteral("طلبات الشراء");
    static inline const QString kSupportTitle = QStringLiteral("للاستفسار عن البطاقة أو الدعم الفني:");
    static inline const QString kSupportLine = QStringLiteral("تواصل معنا عبر واتساب: ");
    static inline const QString kFormHeading = QStringLiteral("بيانات الطالب والطلب");
    static inline const QString kFormText =
        QStringLiteral("يرجى تعبئة كافة الحقول أدناه بدقة لضمان وصول الخدمة إليك بشكل صحيح.");
    static inline const QString kStudentName = QStringLiteral("اسم الطالب الثلاثي");
    static inline const QString kSubject = QStringLiteral("المادة");
    static inline const QString kUniversity = QStringLiteral("المدرسة أو الجامعة");
    static inline const QString kPhone = QStringLiteral("رقم الهاتف للتواصل (واتساب)");
    static inline const QString kGovernorate = QStringLiteral("المحافظة");
    static inline const QString kAddress = QStringLiteral("العنوان (يرجى كتابة العنوان تفصيلي)");
    static inline const QString kCategory = QStringLiteral("فئة البطاقة المطلوبة");
    static inline const QString kConfirm = QStringLiteral("تأكيد وارسال الطلب");
    static inline const QString kMissingContact = QStringLiteral("يرجى ملء الاسم ورقم الهاتف على الأقل.");
    static inline const QString kLibraryNotice = QStringLiteral("سيتم توفير قائمة المكتبات المعتمدة قريباً.");
    static inline const QString kDeliveryNotice =
        QStringLiteral("تم تجهيز طلب التوصيل في واتساب، أرسله لإتمام الطلب");
    static inline const QString kDeliveryNoNumber =
        QStringLiteral("تعذر تجهيز طلب التوصيل: لا يوجد رقم دعم صالح، يرجى المحاولة لاحقاً");
    static inline const QString kDeliveryNotOpened = QStringLiteral("تعذر فتح واتساب لإرسال طلب التوصيل");

    static inline const QString kPromptTitle = QStringLiteral("تنبيه");
    static inline const QString kPromptText =
        QStringLiteral("يرجى تسجيل الدخول أو إنشاء حساب لتتمكن من شراء بطاقة.");

    enum Way { Library = 0, Electronic = 1, Delivery = 2 };
    struct WayInfo {
        QString label;
        QString icon;
    };
    static const QList<WayInfo> &ways();

    // `courseId`: the course the card is meant for, when the purchase started from one.
    explicit PurchaseMethodsScreen(std::optional<qint64> courseId = std::nullopt, QWidget *parent = nullptr);

    int chosenWay() const { return m_way; }
    void chooseWay(int way);
    bool isNarrow() const { return m_narrow; }
    // The order as the form holds it now.
    CardOrder order() const;
    // What the confirmation button does.
    void confirm();

    QList<HoverScaleHandler *> wayButtons() const { return m_wayButtons; }
    QLineEdit *studentNameField() const { return m_studentName; }
    QLineEdit *subjectField() const { return m_subject; }
    QLineEdit *universityField() const { return m_university; }
    QLineEdit *phoneField() const { return m_phone; }
    QComboBox *governorateBox() const { return m_governorate; }
    QPlainTextEdit *addressField() const { return m_address; }
    QComboBox *categoryBox() const { return m_category; }
    CustomButton *confirmButton() const { return m_confirm; }
    QPushButton *requestsButton() const { return m_requests; }
    QLabel *supportNumber() const { return m_supportNumber; }

private:
    QCoro::Task<> loadSupportNumber();
    // The order as a WhatsApp message to the support number of the site's settings.
    QCoro::Task<> sendDelivery(CardOrder order);
    // A visitor who is not signed in is asked to sign in first, and comes back here afterwards.
    QCoro::Task<> requireSignIn();
    QWidget *buildWays();
    QWidget *buildForm();
    void updateNarrow();
    void placeWays();

    std::optional<qint64> m_courseId;
    int m_way = Electronic;
    bool m_narrow = false;
    PurchaseBanner *m_banner = nullptr;
    QGridLayout *m_waysGrid = nullptr;
    QList<HoverScaleHandler *> m_wayButtons;
    QList<WayCard *> m_wayCards;
    QBoxLayout *m_pairRow = nullptr;
    QLabel *m_supportNumber = nullptr;
    QLineEdit *m_studentName = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_university = nullptr;
    QLineEdit *m_phone = nullptr;
    QComboBox *m_governorate = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QComboBox *m_category = nullptr;
    CustomButton *m_confirm = nullptr;
    QPushButton *m_requests = nullptr;
};
