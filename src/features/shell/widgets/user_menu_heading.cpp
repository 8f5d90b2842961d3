/*
 * Lays out a picture beside two lines of text and paints a rounded band behind them. The name,
 * phone and picture are read once, during construction, so the heading shows the user as of that
 * moment. The text colours are chosen to be read on the band's colour.
 */
#include "features/shell/widgets/user_menu_heading.h"

#include "core/cache/auth_helper.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/elided_label.h"
#include "features/shell/widgets/signed_in_user.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

UserMenuHeading::UserMenuHeading(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("UserMenuHeading"));
    // A heading, not an item: it takes neither clicks nor focus (disabling it would grey the avatar).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(SignedInUser::avatar(48, this));
    // Made without a parent; addLayout below hands it to the row.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *name = new ElidedLabel(SignedInUser::displayName(), 1, this);
    name->setObjectName(QStringLiteral("UserMenuName"));
    name->setFont(AppTypography::styled(AppTypography::Style::h6, 15, 700));
    name->setColour(colors.onPrimary);
    QColor faint = colors.onPrimary;
    // Softens the phone against the name while keeping the same base colour.
    faint.setAlphaF(0.8f);
    // An unknown phone gives an empty label, not a missing one.
    auto *phone = new ElidedLabel(AuthHelper::phone().value_or(QString()), 1, this);
    phone->setObjectName(QStringLiteral("UserMenuPhone"));
    phone->setFont(AppTypography::bodySmall());
    phone->setColour(faint);
    texts->addWidget(name);
    texts->addWidget(phone);
    // The stretch of 1 gives the texts all the width the picture leaves.
    row->addLayout(texts, 1);
}

void UserMenuHeading::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    // Inset by 6 at each side but not at top or bottom: in a 260 wide heading the band is 248
    // wide.
    band.addRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 10, 10);
    painter.fillPath(band, AppTheme::instance()->colors().primary);
}
