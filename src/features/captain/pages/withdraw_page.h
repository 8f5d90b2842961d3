#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/models/captain_stats.h"
#include "features/captain/pages/dashboard_page.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

class BalanceCard;
class BusyButton;
class PageHeading;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class LoadStateView;

// The instructor's wallet: the balance and what was withdrawn, a withdrawal request (method,
// amount, account), and the past requests with their state.
//
// A failed fetch keeps the previous figures and says above them that they could not be loaded,
// with a button that asks again (F5, Ctrl+R and pulling past the top ask too).
class WithdrawPage : public DashboardPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;
    static constexpr int kMaxWidth = 1200;
    static inline const QString kTitle = QStringLiteral("المحفظة المالية");
    static inline const QString kSubtitle =
        QStringLiteral("تتبع أرباحك، وقم بإدارة عمليات السحب الخاصة بك بكل سهولة.");
    static inline const QString kOther = QStringLiteral("أخرى");
    static inline const QString kFormTitle = QStringLiteral("طلب سحب أرباح");
    static inline const QString kMethodLabel = QStringLiteral("وسيلة السحب المرفقة");
    static inline const QString kMethodHint = QStringLiteral("اختر وسيلة السحب المفضلة");
    static inline const QString kDescriptionLabel = QStringLiteral("وصف طريقة السحب");
    static inline const QString kDescriptionHint = QStringLiteral("مثال: ويسترن يونيون، أو وسيلة أخرى...");
    static inline const QString kAmountLabel = QStringLiteral("القيمة المراد سحبها (د.أ)");
    static inline const QString kAmountHint = QStringLiteral("مثال: 50.00");
    static inline const QString kAccountLabel = QStringLiteral("رقم الحساب / المحفظة");
    static inline const QString kAccountHint = QStringLiteral("أدخل الرقم أو الآيبان هنا...");
    static inline const QString kSubmit = QStringLiteral("تأكيد طلب السحب");
    static inline const QString kMissing = QStringLiteral("يرجى ملء جميع الحقول المطلوبة!");
    static inline const QString kBadAmount = QStringLiteral("يرجى إدخال مبلغ صحيح!");
    static inline const QString kOverBalance = QStringLiteral("عذراً، المبلغ يتجاوز رصيدك الحالي!");
    static inline const QString kFailed = QStringLiteral("فشل في إرسال الطلب: ");
    static inline const QString kSentTitle = QStringLiteral("تم إرسال الطلب بنجاح");
    static inline const QString kSentText =
        QStringLiteral("سيتم مراجعة طلبك وإتمام عملية التحويل خلال 24-48 ساعة عمل.");
    static inline const QString kUnderstood = QStringLiteral("فهمت ذلك");
    static inline const QString kHistory = QStringLiteral("سجل المعاملات الأخيرة");
    static inline const QString kNoHistory = QStringLiteral("لا توجد معاملات سابقة");

    explicit WithdrawPage(QWidget *parent = nullptr);

    // The methods offered: the active ones' names in the server's order, then "أخرى" unless the
    // server sent a method of that name.
    static QStringList methodNames(const std::vector<PayoutMethod> &methods);
    // The amount typed, as a number; none when it is not a finite number. Arabic-Indic digits and
    // the Arabic decimal separator are read as well.
    static std::optional<double> amountOf(const QString &typed);

    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isStale() const { return m_stale; }
    const CaptainStats &stats() const { return m_stats; }
    const QStringList &methods() const { return m_methods; }
    const std::optional<QString> &selectedMethod() const { return m_selected; }
    const std::vector<WithdrawalRecord> &history() const { return m_history; }

    QComboBox *methodBox() const { return m_method; }
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *accountField() const { return m_account; }
    BusyButton *submitButton() const { return m_submit; }
    BalanceCard *balanceCard() const { return m_balance; }
    LoadStateView *staleBand() const { return m_staleBand; }
    QLabel *noHistoryLabel() const { return m_noHistory; }

    // Chooses a method by name (what picking it in the drop-down does); none clears the choice.
    void selectMethod(const std::optional<QString> &name);

    void refresh() override;
    QCoro::Task<> submit();

Q_SIGNALS:
    void dataLoaded();
    void submitFinished();

protected:
    void themeChanged() override { restyle(); }

private:
    QCoro::Task<> fetch();
    void showState();
    void showData();
    void fillMethods();
    void fillHistory();
    void applyWidth();
    void restyle();
    void clearForm();

    CaptainStats m_stats;
    std::vector<WithdrawalRecord> m_history;
    QStringList m_methods{kOther};
    std::optional<QString> m_selected;
    bool m_loading = true;
    bool m_submitting = false;
    bool m_stale = false;
    quint64 m_generation = 0;

    QWidget *m_progress = nullptr;
    QWidget *m_body = nullptr;
    PageHeading *m_heading = nullptr;
    LoadStateView *m_staleBand = nullptr;
    QBoxLayout *m_cards = nullptr;
    QWidget *m_form = nullptr;
    BalanceCard *m_balance = nullptr;
    QComboBox *m_method = nullptr;
    QWidget *m_descriptionBox = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_account = nullptr;
    BusyButton *m_submit = nullptr;
    QLabel *m_noHistory = nullptr;
    QVBoxLayout *m_historyList = nullptr;
};
