#include "core/utils/picture_check.h"

#include "core/utils/picture_budget.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace PictureCheck {

namespace {

// The kind of picture the first bytes announce, as the server tells them apart; null for none.
const char *pictureKind(const QByteArray &bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (bytes.startsWith("\xFF\xD8\xFF")) return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return "gif";
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "webp";
    return nullptr;
}

} // namespace

QString check(const QByteArray &bytes) {
    if (bytes.size() > kMaxBytes) return kTooLarge;
    const char *kind = pictureKind(bytes);
    if (!kind) return kNotAPicture;
    // Where this machine can read the kind, the header must hold a real size too (a file that only
    // starts like a picture is refused here rather than by the server).
    if (QImageReader::supportedImageFormats().contains(kind)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, kind);
        if (!reader.canRead() || !reader.size().isValid()) return kNotAPicture;
        // A few bytes can announce a picture nobody can decode in reasonable time and memory.
        if (!PictureBudget::allows(reader.size())) return PictureBudget::kTooManyPixels;
    }
    return {};
}

Result load(const QString &path) {
    const QFileInfo info(path);
    // Refused before reading: a huge file is never read into memory.
    if (info.exists() && info.size() > kMaxBytes) return {{}, kTooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, kUnreadable};
    QByteArray bytes = file.read(kMaxBytes + 1);
    const QString error = check(bytes);
    if (!error.isEmpty()) return {{}, error};
    return {std::move(bytes), {}};
}

} // namespace PictureCheck
