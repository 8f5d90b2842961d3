/*
 * Checks a chosen receipt picture before it can be sent. The private constructor leaves check() as
 * the way to make one from a path, and its tests run from cheap to costly: readable, size, first
 * bytes, then picture dimensions.
 */
#include "features/purchase/models/receipt_file.h"

#include "core/utils/picture_budget.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

std::optional<ReceiptFile::Kind> kindOf(const QByteArray &head) {
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.startsWith(png)) return ReceiptFile::Kind::Png;
    // A plain char may be signed, where 0xFF would read as -1, so the bytes are compared as uchar.
    if (head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF)
        return ReceiptFile::Kind::Jpeg;
    return std::nullopt;
}

} // namespace

ReceiptFile::ReceiptFile(QString path, qint64 size, Kind kind)
    : m_path(std::move(path))
    , m_size(size)
    , m_kind(kind) {}

ReceiptFile::Checked ReceiptFile::check(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {std::nullopt, kUnreadable};
    const qint64 size = file.size();
    // A file of exactly kMaxBytes passes.
    if (size > kMaxBytes) return {std::nullopt, kTooLarge};
    const auto kind = kindOf(file.read(8));
    if (!kind) return {std::nullopt, kNotAPicture};
    // Checked by its pixels too: a small file can announce a picture too large to decode.
    file.seek(0);
    // The reader starts from the rewound file and takes the format from the content, not from the
    // file's name.
    QImageReader reader(&file, *kind == Kind::Png ? "png" : "jpeg");
    if (!reader.size().isValid()) return {std::nullopt, kNotAPicture};
    if (!PictureBudget::allows(reader.size())) return {std::nullopt, PictureBudget::kTooManyPixels};
    return {ReceiptFile(path, size, *kind), QString()};
}

QString ReceiptFile::fileName() const {
    return QFileInfo(m_path).fileName();
}
