#pragma once

#include "features/purchase/models/receipt_file.h"
#include "features/purchase/purchase_routes.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class CustomButton;
class CustomTextField;
class ReceiptArea;

// "/checkout-upload": who sent the transfer, from which number, and the receipt picture; sends them
// with the order as one purchase request and gives way to the verification page. The receipt is
// checked here first (a JPEG or PNG of at most 5 MB), and the request is remembered for the member.
class PaymentReceiptUploadScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;

    static inline const QString kTitle = QStringLiteral("إرفاق إيصال الدفع");
    static inline const QString kText = QStringLiteral(
        "يرجى إرفاق صورة لرسالة التحويل أو شاشة التحويل الناجحة ليتم التأكد منها وإصدار بطاقتك فوراً.");
    static inline const QString kSenderName = QStringLiteral("اسم المحول (الرباعي)");
    static inline const QString kSenderNameHint = QStringLiteral("أدخل الاسم الثلاثي أو الرباعي للمحول");
    static inline const QString kSenderNumber = QStringLiteral("رقم الهاتف / الرقم المحول منه");
    static inline const QString kSenderNumberHint = QStringLiteral("أدخل الرقم الذي قمت بالتحويل منه");
    static inline const QString kSend = QStringLiteral("إرسال والتحقق من الدفع");
    static inline const QString kNameMissing = QStringLiteral("يرجى إدخال الاسم");
    static inline const QString kNameIncomplete = QStringLiteral("يرجى إدخال الاسم كاملاً");
    static inline const QString kNumberMissing = QStringLiteral("يرجى إدخال رقم الهاتف");
    static inline const QString kNoReceipt = QStringLiteral("يرجى اختيار صورة الإيصال أولاً");
    static inline const QString kNoMethod = QStringLiteral("خطأ في بيانات وسيلة الدفع");
    static inline const QString kSignInFirst = QStringLiteral("يرجى تسجيل الدخول للمتابعة");
    static inline const QString kSendFailed = QStringLiteral("فشل في إرسال الطلب: ");

    explicit PaymentReceiptUploadScreen(PurchaseRoute::Upload arguments, QWidget *parent = nullptr);

    const PurchaseRoute::Upload &arguments() const { return m_arguments; }
    const std::optional<ReceiptFile> &receipt() const { return m_receipt; }
    bool isSubmitting() const { return m_submitting; }
    CustomTextField *senderNameField() const { return m_senderName; }
    CustomTextField *senderNumberField() const { return m_senderNumber; }
    ReceiptArea *receiptArea() const { return m_area; }
    CustomButton *sendButton() const { return m_send; }

    // What pressing the picture area does.
    QCoro::Task<> chooseReceipt();
    // What the send button does.
    QCoro::Task<> send();

Q_SIGNALS:
    // A choice of receipt has ended, however it ended.
    void receiptChoiceFinished();
    // A send has ended without leaving the page.
    void sendFinished();

private:
    void setSubmitting(bool submitting);
    void updateSendButton();
    void updateInsets();

    PurchaseRoute::Upload m_arguments;
    std::optional<ReceiptFile> m_receipt;
    bool m_submitting = false;
    bool m_choosing = false;
    CustomTextField *m_senderName = nullptr;
    CustomTextField *m_senderNumber = nullptr;
    ReceiptArea *m_area = nullptr;
    CustomButton *m_send = nullptr;
};
