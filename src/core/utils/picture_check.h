#pragma once

#include <QByteArray>
#include <QString>

// What is checked before a chosen picture is sent: that it is a picture the server takes (PNG,
// JPEG, GIF or WebP, by its content, not its name) and that it is within the server's size limit.
// The bytes checked are the bytes sent, so the file cannot change in between.
namespace PictureCheck {

inline constexpr qint64 kMaxBytes = 5 * 1024 * 1024; // the server refuses larger pictures

inline const QString kTooLarge = QStringLiteral("حجم الصورة يتجاوز 5 ميجابايت، يرجى اختيار صورة أصغر");
inline const QString kNotAPicture = QStringLiteral("الملف المختار ليس صورة (JPG أو PNG أو GIF أو WebP)");
inline const QString kUnreadable = QStringLiteral("تعذر قراءة الملف المختار");

struct Result {
    QByteArray bytes;
    QString error; // empty when the picture may be sent
    bool ok() const { return error.isEmpty(); }
};

Result load(const QString &path);
// The same checks on bytes already read.
QString check(const QByteArray &bytes);

} // namespace PictureCheck
