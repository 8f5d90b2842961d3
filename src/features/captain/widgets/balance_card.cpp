/*
 * Shows the wallet figures as light text over a gradient that the widget paints itself. The labels
 * are built once; later figures arrive as ready-made text through setFigures(), which touches only
 * the balance and the withdrawn total. A theme change renders the icons again and schedules a
 * repaint, and painting reads the theme colours afresh each time.
 */
#include "features/captain/widgets/balance_card.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Uses the OnColor tone because the text lies on the painted gradient, not on an ordinary surface.
// The parent owns the label.
QLabel *whiteLabel(const QString &text, int size, int weight, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::bodyLarge, size, weight));
    AppStyle::setTone(label, AppStyle::Tone::OnColor);
    return label;
}

// Stays blank until restyle() sets a pixmap; the fixed 20 by 20 matches the size rendered there,
// so the rows do not shift.
QLabel *iconLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(20, 20);
    return label;
}

} // namespace

BalanceCard::BalanceCard(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addWidget(whiteLabel(kTotal, 16, 600, this));
    top->addStretch(1);
    m_shield = new QLabel(this);
    m_shield->setFixedSize(16, 16);
    top->addWidget(m_shield);
    auto *badge = new QLabel(kSafe, this);
    badge->setObjectName(QStringLiteral("BalanceSafeBadge"));
    AppStyle::setVariant(badge, "bannerPill");
    AppStyle::setFont(badge, AppTypography::styled(AppTypography::Style::labelMedium, 12, 700));
    top->addWidget(badge);
    column->addLayout(top);

    m_balance = whiteLabel(QString(), 36, 800, this);
    m_balance->setObjectName(QStringLiteral("BalanceValue"));
    column->addWidget(m_balance);
    column->addSpacing(8);

    // The icon and value labels are made by the caller, which keeps pointers to them for later
    // updates; only the caption is created here. The stretch pushes the value to the opposite end
    // of the row.
    const auto figureRow = [this, column](QLabel *icon, const QString &caption, QLabel *value) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(icon);
        row->addWidget(whiteLabel(caption, 14, 500, this));
        row->addStretch(1);
        row->addWidget(value);
        column->addLayout(row);
    };
    m_pendingIcon = iconLabel(this);
    m_pending = whiteLabel(kPendingValue, 14, 700, this);
    m_pending->setObjectName(QStringLiteral("PendingValue"));
    m_pending->setToolTip(kPendingTip);
    // Puts the tip into the accessible name as well, so the explanation does not depend on
    // hovering.
    m_pending->setAccessibleName(kPending + QStringLiteral(": ") + kPendingTip);
    figureRow(m_pendingIcon, kPending, m_pending);
    m_doneIcon = iconLabel(this);
    m_withdrawn = whiteLabel(QString(), 14, 700, this);
    m_withdrawn->setObjectName(QStringLiteral("WithdrawnValue"));
    figureRow(m_doneIcon, kWithdrawn, m_withdrawn);
    // Absorbs extra height below the rows, keeping them together at the top when the card is
    // stretched.
    column->addStretch(1);

    // Gives the two empty labels a value before real figures arrive. This and restyle() come last
    // because they use labels created above.
    setFigures(QStringLiteral("0.00"), QStringLiteral("0.00"));
    connect(AppTheme::instance(), &AppTheme::changed, this, &BalanceCard::restyle);
    restyle();
}

// Expects numbers without a currency, since the suffix is added here: "50.00" becomes "50.00"
// followed by kCurrency. The accessible name is read back from the labels, so both texts have to
// be set first.
void BalanceCard::setFigures(const QString &balance, const QString &withdrawn) {
    m_balance->setText(balance + kCurrency);
    m_withdrawn->setText(withdrawn + kCurrency);
    setAccessibleName(kTotal + QStringLiteral(": ") + m_balance->text() + QStringLiteral("، ") + kWithdrawn +
                      QStringLiteral(": ") + m_withdrawn->text());
}

void BalanceCard::restyle() {
    const QColor white(Qt::white);
    const qreal ratio = devicePixelRatioF();
    m_shield->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/shield.svg"), 16, white, ratio));
    m_pendingIcon->setPixmap(
        AppIcon::pixmap(QStringLiteral(":/assets/icons/hourglass_top.svg"), 20, white, ratio));
    m_doneIcon->setPixmap(AppIcon::pixmap(QStringLiteral("check_circle_outline"), 20, white, ratio));
    // The icons are white in every theme, but the gradient is not, so the card itself has to be
    // repainted.
    update();
}

void BalanceCard::paintEvent(QPaintEvent *) {
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 22, 22);
    // The primary blue, darker toward the far corner: white text reads on both ends.
    QLinearGradient gradient(rect().topRight(), rect().bottomLeft());
    // darker(150) divides the colour's brightness by 1.5, so a value of 240 drops to 160 at the
    // bottom left.
    gradient.setColorAt(0, c.primary);
    gradient.setColorAt(1, c.primary.darker(150));
    painter.fillPath(shape, gradient);
    // Clips the wallet picture, which overhangs the card, to the rounded corners. The opacity is
    // lowered only after the gradient is filled, so it fades the picture alone.
    painter.setClipPath(shape);
    painter.setOpacity(0.10);
    const int side = std::min(height(), 200);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Lets a fifth of the picture run past the bottom and the trailing edge. On a 400 by 200 card
    // the side is 200, so y is 200 - 160 = 40 and x is 400 - 160 = 240, or -40 when the layout
    // runs right to left.
    const QRect wallet(rightToLeft ? -side / 5 : width() - side * 4 / 5, height() - side * 4 / 5, side, side);
    painter.drawPixmap(wallet, AppIcon::pixmap(QStringLiteral(":/assets/icons/withdraw.svg"), side, Qt::white,
                                               devicePixelRatioF()));
}
