#pragma once

#include "core/updater/installer_download.h"
#include "core/updater/installer_trust.h"
#include "core/updater/update_check.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Records what would have been started. Every file it sees is signed by the test publisher
// unless `signer` says otherwise; it can also refuse the start.
class RecordingLauncher : public InstallerLauncher {
public:
    static inline const QString kPublisher = QStringLiteral("Tilvara Test Publisher");
    std::optional<QString> signer = kPublisher;
    bool refuseStart = false;
    QString program;
    QStringList arguments;
    QByteArray contentAtStart;
    int starts = 0;

    SignatureCheck signature(const QString &) override {
        return {signer, signer ? QString() : QStringLiteral("no signature")};
    }
    bool startDetached(const QString &path, const QStringList &args, QString *error) override {
        if (refuseStart) {
            *error = QStringLiteral("cannot start the installer: access denied");
            return false;
        }
        ++starts;
        program = path;
        arguments = args;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) contentAtStart = file.readAll();
        return true;
    }
};

// Where the updater downloads and what it starts, for a test: a throw-away folder, a recording
// launcher (fresh for each test function) whose files are signed by the publisher the policy
// asks for, and "1.0.0" as the installed version.
class InstallerTestBed {
public:
    bool isValid() const { return m_temp.isValid(); }
    RecordingLauncher &launcher() const { return *m_launcher; }
    QString filePath(const QString &name) const { return m_temp.filePath(name); }

    // Call from init(): a new launcher, so one test's starts never show in the next.
    void install() {
        m_launcher = std::make_shared<RecordingLauncher>();
        InstallerDownload::setLauncher(m_launcher);
        InstallerDownload::setTemporaryFolder(m_temp.path());
        UpdateCheck::setInstalledVersionForTests(QStringLiteral("1.0.0"));
        InstallerTrust::setPublisherForTests(RecordingLauncher::kPublisher);
    }

    // Call from cleanupTestCase(): the real launcher, folder and version again.
    static void uninstall() {
        InstallerDownload::setLauncher(nullptr);
        InstallerDownload::setTemporaryFolder({});
        UpdateCheck::setInstalledVersionForTests(std::nullopt);
        InstallerTrust::setPublisherForTests(std::nullopt);
    }

private:
    QTemporaryDir m_temp;
    std::shared_ptr<RecordingLauncher> m_launcher;
};
