#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's SVG icons (assets/icons), drawn tinted in one colour at any size. A name is the
// file's base name ("error_outline") or a resource path (":/assets/icons/x.svg"). Rendered pixmaps
// are cached.
namespace AppIcon {

// `size` is in device-independent pixels; the pixmap is rendered for `devicePixelRatio`
// (the application's when 0).
QPixmap pixmap(const QString &name, int size, const QColor &colour, qreal devicePixelRatio = 0);
QIcon icon(const QString &name, const QColor &colour, int size = 24);
bool exists(const QString &name);

} // namespace AppIcon
