/*
 * Turns an SVG into a pixmap of one flat colour and keeps the result in a cache shared by the
 * whole process. pixmap() looks there first and renders, tints and stores on a miss; icon() wraps
 * one such pixmap.
 */
#include "core/widgets/app_icon.h"

#include <QCache>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString pathOf(const QString &name) {
    if (name.startsWith(u':') || name.contains(u'/')) return name;
    return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

QCache<QString, QPixmap> &cache() {
    // A 24-pixel icon at ratio 2 costs 48 * 48 * 4 = 9216 bytes, so about 910 of them fit.
    static QCache<QString, QPixmap> pixmaps(8 * 1024 * 1024); // cost in bytes
    return pixmaps;
}

} // namespace

namespace AppIcon {

bool exists(const QString &name) {
    return QFile::exists(pathOf(name));
}

QPixmap pixmap(const QString &name, int size, const QColor &colour, qreal devicePixelRatio) {
    if (size <= 0) return {};
    if (devicePixelRatio <= 0) devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name).arg(size).arg(colour.rgba()).arg(devicePixelRatio);
    if (const QPixmap *hit = cache().object(key)) return *hit;

    QSvgRenderer renderer(pathOf(name));
    if (!renderer.isValid()) {
        qWarning("AppIcon: no icon %s", qPrintable(name));
        return {};
    }
    const int side = qRound(size * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // SourceIn keeps the coverage already drawn and replaces its colour, so the SVG's own
        // colours do not show.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    auto *result = new QPixmap(QPixmap::fromImage(std::move(image)));
    result->setDevicePixelRatio(devicePixelRatio);
    // Copied before the insert: QCache owns the pointer from then on and may delete it at once if
    // it costs too much.
    const QPixmap copy = *result;
    cache().insert(key, result, side * side * 4);
    return copy;
}

QIcon icon(const QString &name, const QColor &colour, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, size, colour));
    return icon;
}

} // namespace AppIcon
