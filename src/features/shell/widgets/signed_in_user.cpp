/*
 * Supplies the user's name and a round picture from the stored account fields. avatar() returns
 * either a network image or a label with a drawn icon, both of the same fixed size and owned by
 * the given parent, so callers need not know which they got.
 */
#include "features/shell/widgets/signed_in_user.h"

#include "core/cache/auth_helper.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

QString SignedInUser::displayName() {
    return AuthHelper::name().value_or(QStringLiteral("المستخدم"));
}

QWidget *SignedInUser::avatar(int size, QWidget *parent) {
    const auto &photo = AuthHelper::photo();
    // A photo address of blanks only counts as no photo.
    if (photo && !photo->trimmed().isEmpty()) {
        auto *image = new AppNetworkImage(*photo, parent);
        image->setShape(AppNetworkImage::Shape::Circle);
        image->setImageWidth(size);
        image->setImageHeight(size);
        image->setFixedSize(size, size);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        return image;
    }
    const ThemeColors &colors = AppTheme::instance()->colors();
    const qreal dpr = qGuiApp->devicePixelRatio();
    // The bitmap is sized in device pixels: 48 at a ratio of 2 gives 96 by 96. With the ratio set
    // on it, the drawing below still uses 0 to 48.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(QRectF(0, 0, size, size));
        // A size of 48 gives an icon of 32, inset by 8.
        const int icon = size * 2 / 3;
        painter.drawPixmap(QRect((size - icon) / 2, (size - icon) / 2, icon, icon),
                           AppIcon::pixmap(QStringLiteral("profile"), icon, colors.onPrimary));
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
