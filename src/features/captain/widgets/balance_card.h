#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The wallet's card: a blue gradient with a large faint wallet, "الرصيد الكلي" with a "آمن"
// badge, the balance, and rows for what is waiting and what was withdrawn.
class BalanceCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTotal = QStringLiteral("الرصيد الكلي");
    static inline const QString kSafe = QStringLiteral("آمن");
    static inline const QString kPending = QStringLiteral("قيد الانتظار");
    // The server gives no amount for what waits: a dash, and a tooltip saying why.
    static inline const QString kPendingValue = QStringLiteral("—");
    static inline const QString kPendingTip = QStringLiteral("قيد المراجعة");
    static inline const QString kWithdrawn = QStringLiteral("تم سحبه");
    static inline const QString kCurrency = QStringLiteral(" د.أ");

    explicit BalanceCard(QWidget *parent = nullptr);

    // The balance and the withdrawn amount in text form, as the server gave them.
    void setFigures(const QString &balance, const QString &withdrawn);
    QLabel *balanceLabel() const { return m_balance; }
    QLabel *withdrawnLabel() const { return m_withdrawn; }
    QLabel *pendingLabel() const { return m_pending; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QLabel *m_shield = nullptr;
    QLabel *m_balance = nullptr;
    QLabel *m_withdrawn = nullptr;
    QLabel *m_pending = nullptr;
    QLabel *m_pendingIcon = nullptr;
    QLabel *m_doneIcon = nullptr;
};
