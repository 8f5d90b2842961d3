/*
 * Collects named texts and files and turns them into a Qt multipart body. Entries are only stored
 * as they are added; toMultiPart() later walks them in order, opens the files given by path and
 * attaches them to the body it returns. A missing or locked file therefore shows up there, not
 * when it is added.
 */
#include "core/api/form_data.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

#include <algorithm>

namespace {

// A name inside a quoted Content-Disposition parameter: quotes and line breaks are escaped
// the way browsers do, so a file name cannot end the header early.
QByteArray quotedParameter(const QString &text) {
    // Replacing single bytes after the UTF-8 conversion cannot damage other characters, since
    // multi-byte sequences contain none of these three. A name a"b becomes "a%22b" with its outer
    // quotes.
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

QHttpPart fieldPart(const QString &name, const QString &value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(name));
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

FormFile FormFile::fromPath(const QString &path, const QString &fileName) {
    FormFile file;
    file.m_path = path;
    file.m_fileName = fileName.isEmpty() ? QFileInfo(path).fileName() : fileName;
    return file;
}

FormFile FormFile::fromBytes(const QByteArray &bytes, const QString &fileName) {
    FormFile file;
    file.m_bytes = bytes;
    file.m_fileName = fileName;
    return file;
}

QString FormFile::contentType() const {
    static const QString fallback = QStringLiteral("application/octet-stream");
    // Names without an extension stop here, so a name the database knows as a whole, such as
    // Makefile, also gets the fallback.
    if (QFileInfo(m_fileName).suffix().isEmpty()) return fallback;
    // MatchExtension looks at the name alone, so this works for files given as bytes and never
    // reads the content: photo.png gives image/png.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(m_fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : fallback;
}

FormData::FormData(std::initializer_list<std::pair<QString, Value>> entries) {
    // A name that occurs twice gives two entries; nothing is merged or replaced.
    for (const auto &[name, value] : entries)
        m_entries.append(Entry{name, value});
}

FormData FormData::fromJson(const Json &object) {
    FormData form;
    if (!object.is_object()) throw FormDataError("Form data needs a map of fields");
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A null is left out altogether, not sent as an empty text: {"name": "Sara", "age": null}
        // gives the single field name.
        if (it->is_null()) continue;
        form.addField(json::toQString(it.key()), json::textOf(*it));
    }
    return form;
}

FormData &FormData::addField(const QString &name, const QString &value) {
    m_entries.append(Entry{name, value});
    return *this;
}

FormData &FormData::addFile(const QString &name, const FormFile &file) {
    m_entries.append(Entry{name, file});
    return *this;
}

bool FormData::hasFiles() const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const Entry &e) { return std::holds_alternative<FormFile>(e.value); });
}

// The caller owns the returned body. Each call opens the files anew.
QHttpMultiPart *FormData::toMultiPart() const {
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const Entry &entry : m_entries) {
        if (const auto *text = std::get_if<QString>(&entry.value)) {
            multiPart->append(fieldPart(entry.name, *text));
            continue;
        }
        const auto &file = std::get<FormFile>(entry.value);
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedParameter(entry.name) +
                                                     "; filename=" + quotedParameter(file.fileName()));
        part.setRawHeader("Content-Type", file.contentType().toUtf8());
        if (file.isPath()) {
            // The part does not own its device. As a child of the multipart, the file stays open
            // for as long as the body may be read and is deleted with it.
            auto *device = new QFile(file.path(), multiPart);
            if (!device->open(QIODevice::ReadOnly)) {
                // The message is built first, because deleting multiPart also deletes device and
                // its error text.
                const std::string why =
                    QString("Cannot read the file " + file.path() + ": " + device->errorString())
                        .toStdString();
                delete multiPart;
                throw FormDataError(why);
            }
            part.setBodyDevice(device);
        } else {
            part.setBody(file.bytes());
        }
        multiPart->append(part);
    }
    return multiPart;
}
