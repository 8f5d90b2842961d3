#pragma once

#include "core/services/settings_service.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <exception>

class LoadStateView;
class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SpinnerRing;

// "/contact-us": the support banner, the platform's contact details and social links from the
// site settings, and a form that writes to the platform's staff. Compact below 900: the contact
// column stands above the form instead of beside it.
class ContactScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 900;

    static inline const QString kBannerTitle = QStringLiteral("نحن هنا من أجلك");
    static inline const QString kBannerText =
        QStringLiteral("فريق الدعم الفني جاهز للرد على جميع استفساراتك ومساعدتك في أي وقت.");
    static inline const QString kContactHeading = QStringLiteral("معلومات التواصل المباشر");
    static inline const QString kSocialHeading = QStringLiteral("تواصل معنا عبر السوشيال ميديا");
    static inline const QString kFormTitle = QStringLiteral("أرسل لنا رسالة");
    static inline const QString kFormText =
        QStringLiteral("املأ الحقول التالية وسنقوم بالرد عليك في أقرب وقت ممكن.");
    static inline const QString kNameHint = QStringLiteral("الاسم الكامل");
    static inline const QString kPhoneHint = QStringLiteral("رقم الهاتف");
    static inline const QString kSubjectHint = QStringLiteral("الموضوع");
    static inline const QString kMessageHint = QStringLiteral("الرسالة");
    static inline const QString kSend = QStringLiteral("إرسال الرسالة");
    static inline const QString kMissingFields = QStringLiteral("يرجى تعبئة جميع الحقول المطلوبة");
    static inline const QString kSent = QStringLiteral("تم إرسال رسالتك بنجاح! شكراً لتواصلك معنا.");
    static inline const QString kSendFailed = QStringLiteral("فشل إرسال الرسالة، حاول مرة أخرى لاحقاً.");
    static inline const QString kAddress = QStringLiteral("عمّان، الأردن - شارع الجامعة");

    struct Social {
        QString key;
        QString label;
        QString icon;
        QRgb colour;
    };
    // The social services in the order their cards are shown.
    static const QList<Social> &socials();
    // The services whose setting is present and not empty, in order.
    static QList<Social> presentSocials(const SiteSettings &settings);

    explicit ContactScreen(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool isCompact() const { return m_compact; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QWidget *contactColumn() const { return m_contactColumn; }
    QWidget *form() const { return m_form; }
    // The social cards shown, in order (their accessible names are the services' names).
    QList<QWidget *> socialCards() const { return m_socialCards; }

    // What the send button does.
    QCoro::Task<> send();
    // What a social card does.
    void openSocial(const QString &key);

Q_SIGNALS:
    void loaded();
    // A send has ended, however it ended.
    void sendFinished();

private:
    QCoro::Task<> load();
    void showFailure(const std::exception_ptr &failure);
    void build();
    QWidget *buildBanner();
    QWidget *buildContactColumn();
    QWidget *buildForm();
    void updateCompact();
    void setSending(bool sending);

    SiteSettings m_settings;
    bool m_loading = true;
    bool m_sending = false;
    bool m_compact = false;
    SpinnerRing *m_loadingSpinner = nullptr;
    LoadStateView *m_state = nullptr; // made when a load fails
    QBoxLayout *m_contentLayout = nullptr;
    QWidget *m_contactColumn = nullptr;
    QWidget *m_form = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_send = nullptr;
    SpinnerRing *m_sendSpinner = nullptr;
    QList<QWidget *> m_socialCards;
    QList<QWidget *> m_compactSized; // widgets whose type size follows the compact layout
};
