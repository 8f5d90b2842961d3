#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Checks and starts a downloaded installer. The platform's implementation verifies the
// installer's Authenticode signature on Windows and starts it as a detached process.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // Nothing when the installer may run, otherwise why not.
    virtual std::optional<QString> verify(const QString &path) = 0;

    // Starts the installer without waiting for it. False (and why in `error`) when it cannot start.
    virtual bool startDetached(const QString &program, const QStringList &arguments, QString *error) = 0;
};

class SystemInstallerLauncher : public InstallerLauncher {
public:
    std::optional<QString> verify(const QString &path) override;
    bool startDetached(const QString &program, const QStringList &arguments, QString *error) override;
};
