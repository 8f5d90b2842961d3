/*
 * Stores uploaded pictures and serves files from the uploads folder, the downloads folder and the
 * resources built into the program. Serving runs through one chain: the name is checked and the
 * file opened, then fileResponse() answers 304 if the client's tag still matches, and otherwise
 * fileBody() sends the whole file or the requested range. A file that cannot be served gives an
 * ordinary 404 response, whereas storing reports its problems by exception.
 */
#include "file_store.h"

#include "auth.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace devserver::FileStore {

namespace {

// Judges a picture by its leading bytes, not by the name or type the client sent. The result
// becomes the stored extension, from which mimeTypeOf() later derives the content type, so a
// format added here needs an entry there too.
const char *pictureExtension(const QByteArray &data) {
    if (data.startsWith("\x89PNG\r\n\x1a\n")) return "png";
    if (data.startsWith("\xFF\xD8\xFF")) return "jpg";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) return "gif";
    // RIFF is a container shared with formats such as WAV and AVI. Bytes 4 to 7 hold a length, so
    // the format's own mark is read from byte 8, which needs at least 12 bytes.
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") return "webp";
    return nullptr;
}

QByteArray mimeTypeOf(const QString &name) {
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext == u"png") return "image/png";
    if (ext == u"jpg" || ext == u"jpeg") return "image/jpeg";
    if (ext == u"gif") return "image/gif";
    if (ext == u"webp") return "image/webp";
    if (ext == u"mp4") return "video/mp4";
    if (ext == u"webm") return "video/webm";
    if (ext == u"pdf") return "application/pdf";
    // Browsers generally download this type instead of displaying it, which suits files of unknown
    // kind.
    return "application/octet-stream";
}

HttpResponse notFound() {
    return HttpResponse::error(404, QStringLiteral("الملف المطلوب غير موجود"), "FILE_NOT_FOUND");
}

// Answers with the whole file, or with one byte range when asked (players seek with ranges).
HttpResponse fileBody(const HttpRequest &request, QFile &file, const QByteArray &mimeType) {
    const qint64 size = file.size();
    qint64 first = 0;
    qint64 last = size - 1;
    bool partial = false;
    const QByteArray range = request.header("range").trimmed();
    // Other units and lists of several ranges are not handled; such a header is ignored and the
    // whole file is sent with 200.
    if (range.startsWith("bytes=") && !range.contains(',')) {
        const QByteArray rangeText = range.mid(6);
        const int dash = rangeText.indexOf('-');
        bool okFirst = false, okLast = false;
        const QByteArray a = rangeText.left(dash).trimmed();
        const QByteArray b = rangeText.mid(dash + 1).trimmed();
        // Three forms, for a file of 1000 bytes: "bytes=0-99" gives 0 to 99, "bytes=900-" gives
        // 900 to 999, and "bytes=-200" means the last 200 bytes, 800 to 999. A suffix longer than
        // the file starts at 0.
        if (dash >= 0 && a.isEmpty()) {
            const qint64 suffix = b.toLongLong(&okLast);
            if (okLast && suffix > 0) {
                first = qMax<qint64>(0, size - suffix);
                partial = true;
            }
        } else if (dash >= 0) {
            first = a.toLongLong(&okFirst);
            if (okFirst) {
                if (!b.isEmpty()) {
                    // An end beyond the file is cut to its last byte, so 900-5000 of 1000 bytes
                    // becomes 900 to 999. An end that is not a number is treated as if it were
                    // left open.
                    last = qMin(b.toLongLong(&okLast), size - 1);
                    if (!okLast) last = size - 1;
                }
                partial = true;
            }
        }
        if (partial && (first >= size || first > last || first < 0)) {
            HttpResponse refused = HttpResponse::raw(416, "text/plain", {});
            refused.addHeader("Content-Range", QByteArray("bytes */" + QByteArray::number(size)));
            return refused;
        }
    }
    file.seek(first);
    // Both ends are inclusive, hence the + 1: 0 to 99 is 100 bytes. The requested part is read
    // into memory as a whole. For an empty file without a range, last is -1 and the length comes
    // to 0.
    HttpResponse response = HttpResponse::raw(partial ? 206 : 200, mimeType, file.read(last - first + 1));
    response.addHeader("Accept-Ranges", "bytes");
    if (partial) {
        const QByteArray contentRange = "bytes " + QByteArray::number(first) + '-' +
                                        QByteArray::number(last) + '/' + QByteArray::number(size);
        response.addHeader("Content-Range", contentRange);
    }
    return response;
}

// Files never change under one name and size; the tag lets a client that kept a copy ask again
// and get an empty 304 answer.
QByteArray entityTag(const QFile &file) {
    // The content itself is not read, which keeps the tag cheap for large videos. The modification
    // time is included, so a file replaced under the same name and size gets a new tag as long as
    // that time differs.
    const QByteArray identity = file.fileName().toUtf8() + '|' + QByteArray::number(file.size()) + '|' +
                                QByteArray::number(QFileInfo(file).lastModified().toMSecsSinceEpoch());
    return '"' + QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(20) + '"';
}

HttpResponse fileResponse(const HttpRequest &request, QFile &file, const QByteArray &mimeType) {
    const QByteArray tag = entityTag(file);
    // Compared as one exact string, quotes included. A header with several tags or a weak W/ tag
    // does not match and simply gets the file again.
    if (request.header("if-none-match").trimmed() == tag) {
        HttpResponse unchanged = HttpResponse::raw(304, mimeType, {});
        unchanged.addHeader("ETag", tag);
        return unchanged;
    }
    HttpResponse response = fileBody(request, file, mimeType);
    response.addHeader("ETag", tag);
    return response;
}

// Opens <folder>/<name> only when the name is plain and the resolved file lies inside the folder.
HttpResponse serveFromFolder(const HttpRequest &request, const QString &folder, const QString &name) {
    if (!isSafeFileName(name)) return notFound();
    // Canonical paths have symbolic links resolved and are empty when the target does not exist.
    // The slash added in the comparison keeps a sibling such as "uploads-old" from passing as part
    // of "uploads".
    const QString root = QDir(folder).canonicalPath();
    const QString canonical = QFileInfo(QDir(folder).filePath(name)).canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !canonical.startsWith(root + u'/')) return notFound();
    QFile file(canonical);
    if (!QFileInfo(canonical).isFile() || !file.open(QIODevice::ReadOnly)) return notFound();
    // The content type follows the requested name, not the name a link may have resolved to.
    return fileResponse(request, file, mimeTypeOf(name));
}

} // namespace

// The name must begin with a letter or digit and may hold one dot, before an extension of up to 8
// characters. So "lesson_1.mp4" passes, while "../a.png", ".hidden" and "a.tar.gz" do not. Files
// meant to be served must be named to fit.
bool isSafeFileName(const QString &name) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,99}(\\.[A-Za-z0-9]{1,8})?$"));
    return pattern.match(name).hasMatch();
}

QString storePicture(ServerContext &ctx, const MultipartPart &part) {
    // Size and type are checked before the disk is touched, so a refused upload leaves nothing
    // behind.
    if (part.data.size() > maxPictureBytes)
        throw ApiError(413, QStringLiteral("حجم الصورة يتجاوز 5 ميجابايت"), "FILE_TOO_LARGE");
    const char *extension = pictureExtension(part.data);
    if (!extension)
        throw ApiError(415, QStringLiteral("الملف المرفوع ليس صورة (JPG أو PNG)"), "NOT_AN_IMAGE");
    QDir().mkpath(ctx.uploadsDir);
    const QString name = randomHex(16) + u'.' + QString::fromLatin1(extension);
    QFile file(QDir(ctx.uploadsDir).filePath(name));
    // NewOnly makes opening fail if the name is already taken, so an existing picture is never
    // overwritten. A short write, as on a full disk, counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(part.data) != part.data.size())
        throw std::runtime_error("cannot store an uploaded file");
    return QStringLiteral("/uploads/") + name;
}

HttpResponse serveUpload(ServerContext &ctx, const HttpRequest &request, const QString &name) {
    return serveFromFolder(request, ctx.uploadsDir, name);
}

HttpResponse serveDownload(ServerContext &ctx, const HttpRequest &request, const QString &name) {
    return serveFromFolder(request, ctx.downloadsDir, name);
}

// Reads from the Qt resources compiled into the program, so there is no folder or link to resolve.
// Unlike the other two routes it lets clients reuse a copy for a day (86400 seconds) without
// asking, and the header is added to a 304 answer as well.
HttpResponse serveSeedMedia(const HttpRequest &request, const QString &name) {
    if (!isSafeFileName(name)) return notFound();
    QFile file(QStringLiteral(":/devserver/seed/") + name);
    if (!file.open(QIODevice::ReadOnly)) return notFound();
    HttpResponse response = fileResponse(request, file, mimeTypeOf(name));
    response.addHeader("Cache-Control", "public, max-age=86400");
    return response;
}

QString ensureSampleInstaller(ServerContext &ctx) {
    const QString name = QStringLiteral("Tilvara_Setup.exe");
    QDir().mkpath(ctx.downloadsDir);
    QFile file(QDir(ctx.downloadsDir).filePath(name));
    // An existing file is left as it is, so one placed there by hand survives a restart. The name
    // is returned even when the file could not be created.
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        // Not a real installer: a stand-in payload so that downloads and checksums can be tried.
        QByteArray payload = "MZ tilvara stand-in installer\n";
        payload += QByteArray(256 * 1024, '\0');
        file.write(payload);
    }
    return name;
}

// Gives lowercase hex, or an empty string when the name is refused or the file cannot be opened.
QString sha256OfDownload(ServerContext &ctx, const QString &name) {
    if (!isSafeFileName(name)) return {};
    QFile file(QDir(ctx.downloadsDir).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing from the open file reads it in pieces, so a large download need not fit in memory.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace devserver::FileStore
