/*
 * Builds a fixed-width column of flat buttons on a painted card. Each button added by addItem
 * closes the overlay with its own key when clicked, so the card itself handles no choice.
 * Subclasses add other widgets between the rows through column().
 */
#include "features/shell/widgets/menu_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/overlay_host.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

MenuCard::MenuCard(int width, QWidget *parent)
    : QWidget(parent) {
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
}

QVBoxLayout *MenuCard::column() const {
    // The cast relies on the constructor having installed a QVBoxLayout; giving the card another
    // kind of layout would break it.
    return static_cast<QVBoxLayout *>(layout());
}

QPushButton *MenuCard::addItem(const QString &key, const QString &text, const QString &icon,
                               const QColor &iconColour, AppStyle::Tone textTone) {
    auto *item = new QPushButton(AppIcon::icon(icon, iconColour, 22), text, this);
    item->setObjectName(QStringLiteral("MenuItem_") + key);
    item->setFlat(true);
    item->setCursor(Qt::PointingHandCursor);
    item->setIconSize(QSize(22, 22));
    item->setFont(AppTypography::labelLarge());
    // The sheet's "text-align: left" is mirrored in right to left: the text sits at the line's start.
    AppStyle::setVariant(item, "menuItem");
    if (textTone == AppStyle::Tone::Error) AppStyle::setTone(item, textTone);
    item->setLayoutDirection(Qt::RightToLeft);
    // The lambda holds its own copy of the key, and with the button as context the connection ends
    // when the button is destroyed.
    connect(item, &QPushButton::clicked, item, [item, key] { OverlayHost::close(item, key); });
    column()->addWidget(item);
    return item;
}

void MenuCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 12);
}
