#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <variant>

class QHttpMultiPart;

// One file part of a multipart form: read from a path when the request is sent, or given as
// bytes. The part carries the file name and a content type that follows its extension.
class FormFile {
public:
    // fileName defaults to the last component of the path.
    static FormFile fromPath(const QString &path, const QString &fileName = {});
    static FormFile fromBytes(const QByteArray &bytes, const QString &fileName);

    bool isPath() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }
    const QString &fileName() const { return m_fileName; }
    // From the file name's extension; "application/octet-stream" when it is not recognised.
    QString contentType() const;

private:
    QString m_path;
    QByteArray m_bytes;
    QString m_fileName;
};

// A file part that cannot be read. Not a failure of the exchange: it reaches the caller as it is.
class FormDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A multipart form: text fields and file parts, sent in the order they were added.
class FormData {
public:
    using Value = std::variant<QString, FormFile>;
    struct Entry {
        QString name;
        Value value;
    };

    FormData() = default;
    // A map from part names to texts or files: {{"name", "Sara"}, {"avatar", FormFile::fromPath(p)}}.
    FormData(std::initializer_list<std::pair<QString, Value>> entries);

    // Each entry of a JSON object becomes a text field holding the value's text form.
    static FormData fromJson(const Json &object);

    FormData &addField(const QString &name, const QString &value);
    FormData &addFile(const QString &name, const FormFile &file);

    const QList<Entry> &entries() const { return m_entries; }
    bool hasFiles() const;

    // Builds the multipart body. Throws FormDataError when a file cannot be opened.
    QHttpMultiPart *toMultiPart() const;

private:
    QList<Entry> m_entries;
};
