/*
 * Splits a multipart/form-data body into its parts by searching for the boundary announced in the
 * content type. The whole body is in memory, and each part gets its headers read and its bytes cut
 * out. Malformed input gives nullopt instead of an exception, leaving the message to the caller.
 */
#include "multipart.h"

namespace devserver {

namespace {

QByteArray boundaryOf(const QByteArray &contentType) {
    const QList<QByteArray> params = contentType.split(';');
    for (const QByteArray &raw : params) {
        const QByteArray param = raw.trimmed();
        // Lower-casing serves only the test for the parameter name. The value keeps its case,
        // because boundaries are case-sensitive.
        if (param.toLower().startsWith("boundary=")) {
            QByteArray value = param.mid(9).trimmed();
            // boundary="abc" yields abc. The size test keeps a lone quote from counting as both
            // the opening and the closing one.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// Reads one parameter such as name="x" from a Content-Disposition value. Null when absent.
QString dispositionParam(const QByteArray &disposition, const QByteArray &key) {
    int from = 0;
    while (from < disposition.size()) {
        int at = disposition.indexOf(QByteArray(key + '='), from);
        if (at < 0) return {};
        // Must start a parameter: preceded by ';' or white space.
        const bool atParamStart = at > 0 && (disposition[at - 1] == ';' || disposition[at - 1] == ' ' ||
                                             disposition[at - 1] == '\t');
        // Looking for name= in form-data; filename="a"; name="b" first hits the tail of filename=.
        // The letter before it shows that no parameter starts there, so the search moves on.
        if (!atParamStart) {
            from = at + key.size();
            continue;
        }
        int pos = at + key.size() + 1;
        if (pos < disposition.size() && disposition[pos] == '"') {
            QByteArray value;
            ++pos;
            while (pos < disposition.size() && disposition[pos] != '"') {
                // A backslash is dropped and the character after it taken literally, so \" does
                // not end the value.
                if (disposition[pos] == '\\' && pos + 1 < disposition.size()) ++pos;
                value += disposition[pos];
                ++pos;
            }
            return QString::fromUtf8(value);
        }
        int end = disposition.indexOf(';', pos);
        if (end < 0) end = disposition.size();
        return QString::fromUtf8(disposition.mid(pos, end - pos).trimmed());
    }
    return {};
}

} // namespace

bool isMultipart(const QByteArray &contentTypeHeader) {
    return contentTypeHeader.trimmed().toLower().startsWith("multipart/form-data");
}

std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentTypeHeader,
                                                   const QByteArray &body) {
    if (!isMultipart(contentTypeHeader)) return std::nullopt;
    const QByteArray boundary = boundaryOf(contentTypeHeader);
    // An empty boundary would make the delimiter a bare "--", which ordinary data may contain.
    if (boundary.isEmpty() || boundary.size() > 200) return std::nullopt;

    const QByteArray delimiter = QByteArray("--" + boundary);
    QList<MultipartPart> parts;
    int pos = body.indexOf(delimiter);
    if (pos < 0) return std::nullopt;

    // At the top of each pass, pos stands on a delimiter. Anything before the first one is
    // ignored.
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;

        const int headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) return std::nullopt;
        MultipartPart part;
        const QList<QByteArray> headerLines = body.mid(pos, headersEnd - pos).split('\n');
        for (QByteArray line : headerLines) {
            // Splitting at \n leaves a \r on each line, which the trimming removes.
            line = line.trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionParam(value, "name");
                part.fileName = dispositionParam(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const int dataStart = headersEnd + 4;
        // The line break before the delimiter belongs to the delimiter, not to the data, so a
        // file's own final newline survives.
        const int next = body.indexOf(QByteArray("\r\n" + delimiter), dataStart);
        if (next < 0) return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        if (part.name.isNull()) return std::nullopt;
        parts.append(std::move(part));
        // Skips only the line break, putting pos back on the delimiter for the next pass.
        pos = next + 2;
        // The 101st part makes the whole body fail.
        if (parts.size() > 100) return std::nullopt;
    }
}

} // namespace devserver
