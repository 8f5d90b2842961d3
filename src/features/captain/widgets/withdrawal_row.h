#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/widgets/dash_card.h"

class QLabel;

// One past withdrawal request: the wallet icon, "سحب أرباح - " and the method, its day, the amount
// (as taken: followed by " د.أ-") and its state ("قيد المعالجة", "مكتمل" in green, "مرفوض").
class WithdrawalRow : public DashCard {
    Q_OBJECT
public:
    static inline const QString kPending = QStringLiteral("قيد المعالجة");
    static inline const QString kCompleted = QStringLiteral("مكتمل");
    static inline const QString kRefused = QStringLiteral("مرفوض");

    explicit WithdrawalRow(const WithdrawalRecord &withdrawal, QWidget *parent = nullptr);

    static QString statusText(const std::optional<QString> &status);
    static bool isCompleted(const std::optional<QString> &status);

    QLabel *titleLabel() const { return m_title; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *statusBadge() const { return m_status; }

private:
    void restyle();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_status = nullptr;
};
