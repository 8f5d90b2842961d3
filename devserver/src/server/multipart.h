#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace devserver {

struct MultipartPart {
    QString name;
    QString fileName; // null for plain fields
    QByteArray contentType;
    QByteArray data;

    bool isFile() const { return !fileName.isNull(); }
    QString text() const { return QString::fromUtf8(data); }
};

// Parses a multipart/form-data body. nullopt when the content type has no boundary or the body
// does not follow it.
std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentTypeHeader,
                                                   const QByteArray &body);

bool isMultipart(const QByteArray &contentTypeHeader);

} // namespace devserver
