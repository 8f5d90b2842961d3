/*
 * Lays an icon and a fixed text between two stretches, so the row stays centred, and then lets two
 * signals drive it: a theme change repaints the icon, and the offline signal shows or hides the
 * whole band.
 */
#include "core/widgets/offline_band.h"

#include "core/api/connection_state.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>

OfflineBand::OfflineBand(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OfflineBand"));
    setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(this, "offline");
    setAccessibleName(kText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    row->addStretch(1);
    auto *icon = new QLabel(this);
    row->addWidget(icon);
    auto *text = new QLabel(kText, this);
    text->setObjectName(QStringLiteral("OfflineBandText"));
    text->setTextFormat(Qt::PlainText);
    AppStyle::setTone(text, AppStyle::Tone::Main);
    row->addWidget(text);
    row->addStretch(1);
    const auto paintIcon = [icon] {
        icon->setPixmap(
            AppIcon::pixmap(QStringLiteral("error_outline"), 18, AppTheme::instance()->colors().textMain));
    };
    // The icon label is the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(AppTheme::instance(), &AppTheme::changed, icon, paintIcon);
    paintIcon();
    ConnectionState *state = ConnectionState::instance();
    connect(state, &ConnectionState::offlineChanged, this, &QWidget::setVisible);
    // The connection acts on later signals only, so the starting state is read here.
    setVisible(state->isOffline());
}
