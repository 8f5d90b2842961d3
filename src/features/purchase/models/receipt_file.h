#pragma once

#include <QString>

#include <optional>

// A receipt picture chosen on this computer, checked before anything is sent: at most 5 MB, and a
// JPEG or PNG by its content (its first bytes), whatever its name says.
class ReceiptFile {
public:
    static constexpr qint64 kMaxBytes = 5LL * 1024 * 1024;

    static inline const QString kTooLarge =
        QStringLiteral("حجم صورة الإيصال يتجاوز 5 ميجابايت، يرجى اختيار صورة أصغر.");
    static inline const QString kNotAPicture =
        QStringLiteral("الملف المختار ليس صورة JPG أو PNG، يرجى اختيار صورة الإيصال.");
    static inline const QString kUnreadable =
        QStringLiteral("تعذر قراءة الملف المختار، يرجى اختيار صورة أخرى.");

    enum class Kind { Jpeg, Png };

    // The file at `path`, or the Arabic reason it cannot be sent.
    struct Checked;
    static Checked check(const QString &path);

    const QString &path() const { return m_path; }
    // The name shown to the student: the last component of the path.
    QString fileName() const;
    qint64 size() const { return m_size; }
    Kind kind() const { return m_kind; }

private:
    ReceiptFile(QString path, qint64 size, Kind kind);

    QString m_path;
    qint64 m_size = 0;
    Kind m_kind = Kind::Png;
};

struct ReceiptFile::Checked {
    std::optional<ReceiptFile> file;
    QString problem;
};
