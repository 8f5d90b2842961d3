/*
 * Declares the checkout page that offers the payment methods and keeps the one chosen. The order
 * is taken by value and held in m_order, so the page does not lean on the caller's copy. The
 * getters read the members directly, apart from chosenMethodId(), which is worked out from
 * m_chosen.
 */
#pragma once

#include "features/catalogue/models/payment_method_model.h"
#include "features/purchase/models/card_order.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class CustomButton;
class PaymentMethodCard;
class QLabel;
class QVBoxLayout;
class LoadStateView;

// "/checkout-methods": the platform's active payment methods, the account of the chosen one with
// a copy button, and the way on to the receipt upload once a method is chosen.
class CheckoutPaymentMethodsScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;
    static constexpr int kFadeStepMs = 200;
    static constexpr int kFadeMs = 800;

    static inline const QString kTitle = QStringLiteral("اختر وسيلة الدفع المناسبة لإنهاء طلبك");
    static inline const QString kInstruction =
        QStringLiteral("يرجى تحويل قيمة البطاقة المطلوبة إلى أحد الحسابات التالية، ثم قم بإرفاق إيصال "
                       "التحويل في الخطوة القادمة.");
    static inline const QString kNoMethods = QStringLiteral("لا توجد طرق دفع متاحة حالياً");
    static inline const QString kContinue = QStringLiteral("متابعة وإرفاق إيصال الدفع");
    static inline const QString kCopied = QStringLiteral("تم نسخ البيانات بنجاح!");

    explicit CheckoutPaymentMethodsScreen(CardOrder order, QWidget *parent = nullptr);

    const CardOrder &order() const { return m_order; }
    bool isLoading() const { return m_loading; }
    LoadStateView *loadState() const { return m_state; }
    // The methods shown, in the server's order (the active ones).
    const QList<PaymentMethodModel> &methods() const { return m_methods; }
    QList<PaymentMethodCard *> cards() const { return m_cards; }
    // Empty while m_chosen holds nothing. There is no separate id field to keep in step with the
    // model.
    std::optional<qint64> chosenMethodId() const {
        return m_chosen ? std::optional(m_chosen->id()) : std::nullopt;
    }
    QString summaryText() const;
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *noMethodsLabel() const { return m_noMethods; }
    CustomButton *continueButton() const { return m_continue; }

    void choose(qint64 methodId);
    void copyDetails();
    // What the continue button does.
    void goOn();

Q_SIGNALS:
    void loaded();

private:
    // A coroutine does not keep the page alive: after a wait, members may be touched only once the
    // page is known to exist still.
    QCoro::Task<> load();
    void build();
    void showMethods();
    void fadeIn(QWidget *card, int index);
    void updateContinue();

    CardOrder m_order;
    // Starts true, so isLoading() answers true from construction on.
    bool m_loading = true;
    QList<PaymentMethodModel> m_methods;
    // A copy, not a pointer into m_methods: changing that list cannot leave it dangling, but does
    // not clear it either.
    std::optional<PaymentMethodModel> m_chosen;
    // The widget pointers start null, and the getters above hand them out unchecked.
    LoadStateView *m_state = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_noMethods = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<PaymentMethodCard *> m_cards;
    CustomButton *m_continue = nullptr;
};
