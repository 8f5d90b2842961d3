/*
 * Assembles a button from child widgets in a row and paints only the highlight behind them. The
 * children let the mouse through, so hover and clicks belong to the button as a whole. The name
 * and picture are read once, in the constructor; a change of user needs a new button.
 */
#include "features/shell/widgets/user_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/focus_indicator.h"
#include "features/shell/widgets/signed_in_user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

UserButton::UserButton(bool showName, QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("HeaderUserButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QString name = SignedInUser::displayName();
    setAccessibleName(QStringLiteral("قائمة المستخدم: ") + name);
    // The tooltip carries the full name, which helps when the label is left out or cut short.
    setToolTip(name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(SignedInUser::avatar(38, this));
    if (showName) {
        auto *label = new ElidedLabel(name, 1, this);
        label->setObjectName(QStringLiteral("HeaderUserName"));
        label->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 14, 600));
        label->setColour(AppTheme::instance()->colors().textMain);
        // Caps the label so that a long name cannot stretch the header.
        label->setMaximumWidth(150);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    auto *arrow = new QLabel(this);
    arrow->setPixmap(AppIcon::pixmap(QStringLiteral("keyboard_arrow_down"), 20,
                                     AppTheme::instance()->colors().textSecondary));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow);
}

QSize UserButton::sizeHint() const {
    // QAbstractButton has no content size of its own, so the layout's is used; this needs the
    // layout made in the constructor.
    return layout()->sizeHint();
}

void UserButton::paintEvent(QPaintEvent *) {
    // At rest nothing is painted here; the children draw themselves.
    if (!underMouse() && !hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor hover = AppTheme::instance()->colors().primary;
    hover.setAlphaF(0.07f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    if (hasFocus())
        FocusIndicator::paint(painter, QRectF(rect()), height() / 2.0,
                              AppTheme::instance()->colors().surface);
}

void UserButton::enterEvent(QEnterEvent *event) {
    // paintEvent reads underMouse(), so entering needs a repaint for the pill to appear, and
    // leaving needs one for it to go.
    update();
    QAbstractButton::enterEvent(event);
}

void UserButton::leaveEvent(QEvent *event) {
    update();
    QAbstractButton::leaveEvent(event);
}
