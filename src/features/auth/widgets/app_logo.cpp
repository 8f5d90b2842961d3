/*
 * Draws the logo as a round picture with an optional white ring. The picture is rendered once for
 * each diameter and pixel ratio, cached, and then reused by every paint.
 */
#include "features/auth/widgets/app_logo.h"

#include "core/theme/app_colors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {
const QString kLogoPath = QStringLiteral(":/assets/images/app_logo.png");
}

// The ring adds to both sides: a diameter of 80 with a ring of 5 gives a fixed size of 90 by 90.
AppLogo::AppLogo(int diameter, int ring, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_ring(ring) {
    setObjectName(kTag);
    setFixedSize(diameter + 2 * ring, diameter + 2 * ring);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Tilvara"));
}

QRect AppLogo::pictureRect() const {
    return QRect(m_ring, m_ring, m_diameter, m_diameter);
}

QPixmap AppLogo::circularPixmap(int diameter, qreal devicePixelRatio) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1@%2").arg(diameter).arg(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    // Rendered in device pixels: 80 at a ratio of 1.5 gives 120. The minimum of 1 avoids a null
    // pixmap, which cannot be painted on.
    const int side = qMax(1, qRound(diameter * devicePixelRatio));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.fillRect(QRect(0, 0, side, side), QColor(AppColors::white));
    // Contained: the whole picture, centred, on white.
    const QImage logo(kLogoPath);
    if (!logo.isNull()) {
        // On a side of 120, a 200 by 100 picture becomes 120 by 60 and is placed at (0, 30).
        const QSize fitted = logo.size().scaled(side, side, Qt::KeepAspectRatio);
        const QRect target(QPoint((side - fitted.width()) / 2, (side - fitted.height()) / 2), fitted);
        painter.drawImage(target, logo);
    }
    painter.end();
    // Set after painting, so the drawing above works in device pixels while the result shows at
    // its logical size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

void AppLogo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_ring > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(AppColors::white));
        painter.drawEllipse(rect());
    }
    // The ratio is read at each paint, so a change of screen selects a matching picture.
    painter.drawPixmap(pictureRect(), circularPixmap(m_diameter, devicePixelRatioF()));
}
