/*
 * Builds one row for a past withdrawal: an icon tile, the method over the day, and the amount over
 * a status badge. The constructor copies the record's texts into labels and does not keep the
 * record, so a changed withdrawal needs a new row. Only the icon is redone by this class later:
 * restyle() renders it again each time the theme changes. The two static helpers turn the raw
 * status into the badge's text and colour.
 */
#include "features/captain/widgets/withdrawal_row.h"
#include "core/widgets/reading_start.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Compares the record's raw status and returns the label to show. An empty optional equals neither
// constant, so a missing status, like an unknown one, reads as refused.
QString WithdrawalRow::statusText(const std::optional<QString> &status) {
    if (status == WithdrawalRecord::kPending) return kPending;
    if (status == WithdrawalRecord::kCompleted) return kCompleted;
    return kRefused;
}

// Picks the badge's colour only: completed is green, while pending and refused share orange and
// differ by their text.
bool WithdrawalRow::isCompleted(const std::optional<QString> &status) {
    return status == WithdrawalRecord::kCompleted;
}

WithdrawalRow::WithdrawalRow(const WithdrawalRecord &withdrawal, QWidget *parent)
    : DashCard(parent, 14) {
    setObjectName(QStringLiteral("WithdrawalRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(44, 44);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(m_icon, "iconTile");
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A missing method leaves just the prefix.
    m_title = new QLabel(QStringLiteral("سحب أرباح - ") + withdrawal.method.value_or(QString()), this);
    m_title->setObjectName(QStringLiteral("WithdrawalTitle"));
    // The method comes from the record, so plain text makes any markup in it show as typed instead
    // of being interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h5, 15, 700));
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    alignToReadingStart(m_title);
    texts->addWidget(m_title);
    m_date = new QLabel(withdrawal.dayText(), this);
    m_date->setObjectName(QStringLiteral("WithdrawalDate"));
    m_date->setTextFormat(Qt::PlainText);
    AppStyle::setFont(m_date, AppTypography::styled(AppTypography::Style::bodySmall, 13));
    AppStyle::setVariant(m_date, "dashMuted");
    alignToReadingStart(m_date);
    texts->addWidget(m_date);
    row->addLayout(texts, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(6);
    // An amount of "50" becomes "50 د.أ-"; a missing one leaves only the suffix.
    m_amount = new QLabel(withdrawal.amount.value_or(QString()) + QStringLiteral(" د.أ-"), this);
    m_amount->setObjectName(QStringLiteral("WithdrawalAmount"));
    m_amount->setTextFormat(Qt::PlainText);
    m_amount->setAlignment(Qt::AlignCenter);
    AppStyle::setFont(m_amount, AppTypography::styled(AppTypography::Style::h5, 15, 800));
    AppStyle::setTone(m_amount, AppStyle::Tone::Main);
    end->addWidget(m_amount);
    m_status = new QLabel(statusText(withdrawal.status), this);
    m_status->setObjectName(QStringLiteral("WithdrawalStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    AppStyle::setVariant(m_status, isCompleted(withdrawal.status) ? "dashGreen" : "dashOrange");
    AppStyle::setFont(m_status, AppTypography::styled(AppTypography::Style::labelMedium, 12, 700));
    end->addWidget(m_status, 0, Qt::AlignHCenter);
    row->addLayout(end);

    // Built from the labels' own text, so it must come after they are created. The day is kept out
    // of the name and given as the description.
    setAccessibleName(m_title->text() + QStringLiteral("، ") + m_amount->text() + QStringLiteral("، ") +
                      m_status->text());
    setAccessibleDescription(m_date->text());
    connect(AppTheme::instance(), &AppTheme::changed, this, &WithdrawalRow::restyle);
    // The signal fires only on a later change, so the first icon has to be drawn by this direct
    // call.
    restyle();
}

// The colour is baked into the pixmap, so a new theme needs a new rendering.
void WithdrawalRow::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    m_icon->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/withdraw.svg"), 24,
                                      Contrast::readable(c.primary, c.surface, 3.0), devicePixelRatioF()));
}
