#pragma once

#include <QString>

#include <optional>

// What is known about a downloaded installer when the time comes to start it.
struct InstallerEvidence {
    // The signer's name when the file carries a valid Authenticode signature; absent when it is
    // unsigned or its signature does not hold (a changed byte breaks it).
    std::optional<QString> signer;
    // Why there is no signer, for the log (e.g. WinVerifyTrust's status).
    QString signatureDetail;
    // The downloaded file's SHA-256 (hex) and the one the version feed published, if any.
    QString sha256;
    std::optional<QString> publishedSha256;
};

struct TrustVerdict {
    bool trusted = false;
    // Why not, in Arabic for the dialog, and in English for the log. Empty when trusted.
    QString userText;
    QString detail;
};

// Whether a downloaded installer may start. It may when
//  - a publisher is configured: its signature is valid and its signer's name equals that
//    publisher exactly;
//  - no publisher is configured: the feed published a SHA-256 and the file matches it.
// A published SHA-256 that the file does not match refuses it in either case.
namespace InstallerTrust {

inline const QString kNotOurs = QStringLiteral("لم يُثبَّت التحديث: الملف ليس موقّعاً من ناشر البرنامج.");
inline const QString kChanged = QStringLiteral("لم يُثبَّت التحديث: الملف الذي نُزِّل لا يطابق التحديث المنشور.");
inline const QString kUnverifiable = QStringLiteral("لم يُثبَّت التحديث: تعذّر التحقق من مصدره.");

TrustVerdict decide(const QString &publisher, const InstallerEvidence &evidence);

// The publisher set when the program was built (TILVARA_INSTALLER_PUBLISHER; empty: none).
QString publisher();
// Tests: another publisher (nullopt: the built-in one again).
void setPublisherForTests(std::optional<QString> publisher);

} // namespace InstallerTrust
