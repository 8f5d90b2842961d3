#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// How large a picture the program decodes at all. A small file can announce an enormous picture
// (a 5600×5600 PNG of 122 KB takes 120 MB and over a second to decode), so the size in the
// header is checked before a pixel is decoded: above the budget the picture is refused (pages
// show the broken-picture placeholder, uploads are refused with a message).
namespace PictureBudget {

// 24 million pixels: a 6000×4000 photo.
inline constexpr qint64 kMaxPixels = 24'000'000;

inline const QString kTooManyPixels =
    QStringLiteral("أبعاد الصورة كبيرة جداً (أكثر من 24 مليون بكسل)، يرجى اختيار صورة أصغر");

// Whether a picture of `size` may be decoded (an unknown or empty size may not).
bool allows(QSize size);

// Decodes the reader's picture so that its shorter side is at least `side` pixels (never
// enlarged; formats that cannot scale while decoding are scaled after), or a null image when the
// picture is over the budget or cannot be read. `reader` has its device or file set.
QImage decodeCovering(QImageReader &reader, int side);

} // namespace PictureBudget
