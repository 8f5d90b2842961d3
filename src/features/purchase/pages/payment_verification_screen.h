#pragma once

#include "features/purchase/purchase_routes.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class CustomButton;
class DigitalCard;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;
class ReviewTimer;
class SurfaceCard;

// "/checkout-verification": follows one purchase request while the platform's staff review its
// receipt. It asks the server for the request's state every 5 seconds while a 15-minute review
// window counts down; an approval reveals the card code, a rejection or the end of the window
// sends the student to support. A request followed again from the member's list ("resumed") is
// asked at once, and its window counts from when it was sent.
class PaymentVerificationScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;
    static constexpr int kPollMs = 5000;
    static constexpr int kTickMs = 1000;
    static constexpr int kFadeMs = 600;
    static constexpr int kRevealMs = 800;

    static inline const QString kWaitingTitle = QStringLiteral("جاري التحقق أمنياً من الدفعة...");
    static inline const QString kWaitingText =
        QStringLiteral("يقوم فريقنا المالي الآن بمراجعة إيصال الدفع أمنياً لإصدار البطاقة. يرجى الانتظار "
                       "قليلاً وعدم إغلاق هذه الصفحة.");
    static inline const QString kRemainingLabel = QStringLiteral("الوقت المتبقي للمراجعة");
    static inline const QString kTimeoutTitle = QStringLiteral("انتهاء الوقت");
    static inline const QString kTimeoutText = QStringLiteral(
        "يرجى العلم أن الوقت المتبقى للمراجعة التلقائية قد انتهى. يرجى التواصل مع الدعم الفني لمتابعة طلبك.");
    static inline const QString kRejectedTitle = QStringLiteral("عملية الدفع مرفوضة");
    static inline const QString kRejectedText =
        QStringLiteral("عذراً، تم مراجعة طلبك ورفضه للأسف. يرجى التأكد من بيانات التحويل وإعادة الطلب أو "
                       "التواصل مع الدعم الفني "
                       "للاستفسار.");
    static inline const QString kSuccessTitle = QStringLiteral("تم التحقق بنجاح!");
    static inline const QString kSuccessText = QStringLiteral(
        "تمت الموافقة على الدفعة وإصدار بطاقتك بنجاح. انسخ الكود أدناه للبدء في دورتك التعليمية فوراً.");
    static inline const QString kContactSupport = QStringLiteral("تواصل مع الدعم الفني");
    static inline const QString kMissingId = QStringLiteral("خطأ: لم يتم العثور على رقم الطلب");
    static inline const QString kCopied = QStringLiteral("تم نسخ كود الدورة المحمية بنجاح!");
    static inline const QString kGoToCourse = QStringLiteral("نسخ الكود والانتقال إلى الدورة");

    // The request was sent but could not be kept on this computer.
    static QString unsavedText(qint64 requestId);

    enum class State { Waiting, Timeout, Rejected, Success };

    explicit PaymentVerificationScreen(PurchaseRoute::Verification arguments, QWidget *parent = nullptr);

    std::optional<qint64> requestId() const { return m_requestId; }
    int remaining() const { return m_remaining; }
    bool isVerified() const { return m_verified; }
    bool isRejected() const { return m_rejected; }
    const std::optional<QString> &cardCode() const { return m_cardCode; }
    // The state shown: success, else rejected, else waiting while time is left, else time-out.
    State state() const;
    bool isCountingDown() const;
    bool isPolling() const;
    QString remainingText() const;
    DigitalCard *digitalCard() const { return m_card; }
    // The course the card was bought for, when known (from the remembered request).
    std::optional<qint64> courseId() const { return m_courseId; }
    CustomButton *contactButton() const;
    CustomButton *courseButton() const { return m_courseButton; }

    void copyCode();

Q_SIGNALS:
    // A status answer (or failure) has been handled.
    void polled();

private:
    void startPolling();
    void tick();
    QCoro::Task<> poll();
    void stopTimers();
    void refresh();
    void showState(State state, bool animate);
    void revealCard();
    void updateWidth();
    QWidget *buildWaiting();
    QWidget *buildMessage(State state);
    QWidget *buildSuccess();
    void remember(bool approved);

    std::optional<qint64> m_requestId;
    bool m_resumed = false;
    std::optional<qint64> m_courseId;
    int m_remaining = 0;
    bool m_verified = false;
    bool m_rejected = false;
    bool m_asking = false;
    std::optional<QString> m_cardCode;
    ReviewTimer *m_countdown = nullptr;
    ReviewTimer *m_poller = nullptr;
    std::optional<State> m_shown;

    SurfaceCard *m_stateCard = nullptr;
    QVBoxLayout *m_states = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_timeout = nullptr;
    QWidget *m_rejectedView = nullptr;
    QWidget *m_success = nullptr;
    QLabel *m_remainingLabel = nullptr;
    DigitalCard *m_card = nullptr;
    CustomButton *m_timeoutButton = nullptr;
    CustomButton *m_rejectedButton = nullptr;
    CustomButton *m_courseButton = nullptr;
    QPointer<QVariantAnimation> m_fade;
    QPointer<QVariantAnimation> m_reveal;
};
