#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the platform says about a file's Authenticode signature.
struct SignatureCheck {
    // The signer's name when the signature is valid, otherwise absent.
    std::optional<QString> signer;
    // Why there is no signer, for the log.
    QString detail;
};

// Reads a downloaded installer's signature and starts the installer. Whether it may start is
// decided by InstallerTrust from what this reports.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    virtual SignatureCheck signature(const QString &path) = 0;

    // Starts the installer without waiting for it. False (and why in `error`) when it cannot start.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QString *error) = 0;
};

// WinVerifyTrust on Windows; elsewhere no file is ever signed.
class SystemInstallerLauncher : public InstallerLauncher {
public:
    SignatureCheck signature(const QString &path) override;
    bool startDetached(const QString &program, const QStringList &arguments, QString *error) override;
};
