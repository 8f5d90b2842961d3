/*
 * Judges a picture by its announced size before decoding, then decodes it no larger than its use
 * needs.
 */
#include "core/utils/picture_budget.h"

#include <QImageReader>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace PictureBudget {

bool allows(QSize size) {
    // Widened to 64 bits before multiplying, as the product of two large sides would overflow an
    // int.
    return size.isValid() && !size.isEmpty() && qint64(size.width()) * size.height() <= kMaxPixels;
}

QImage decodeCovering(QImageReader &reader, int side) {
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!allows(full)) {
        qWarning().noquote() << "Picture refused: announces" << full.width() << "x" << full.height()
                             << "pixels, over the budget of" << kMaxPixels;
        return {};
    }
    // A 6000×4000 picture with side 500 gives 0.125 and so 750×500. Rounding up keeps the shorter
    // side from falling below side, and a rotation from the metadata does not change which length
    // is shorter.
    const qreal scale = qreal(side) / std::min(full.width(), full.height());
    if (scale < 1.0)
        reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * scale))),
                                   std::max(1, int(std::ceil(full.height() * scale)))));
    QImage image = reader.read();
    if (image.isNull()) return image;
    const int shorter = std::min(image.width(), image.height());
    // Up to twice the wanted side is left as it is.
    if (shorter > side * 2) // the format could not scale while decoding
        image = image.scaled(image.size() * (qreal(side) / shorter), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace PictureBudget
