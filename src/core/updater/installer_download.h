#pragma once

#include "core/updater/installer_launcher.h"
#include "core/updater/update_check.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads an offered installer into the temporary folder and starts it silently. The state
// (downloading, progress, status text) is what the update dialog shows. Destroying the object
// stops a download in progress; nothing is started then.
//
// Before the installer starts: its address must be https or the server's own origin, and the
// trust policy (InstallerTrust) must accept its signer and its SHA-256. An installer that fails
// a check is deleted.
class InstallerDownload : public QObject {
    Q_OBJECT
public:
    static inline const QString kDownloading = QStringLiteral("جاري التنزيل...");
    static inline const QString kInstalling = QStringLiteral("جاري التثبيت...");
    static inline const QString kFailed = QStringLiteral("حدث خطأ أثناء التنزيل");
    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");
    static inline const QString kQuit = QStringLiteral("إغلاق البرنامج");

    // Inno Setup: no wizard, no message boxes, no reboot, close and restart the running program.
    static const QStringList &installerArguments();

    explicit InstallerDownload(UpdateOffer offer, QObject *parent = nullptr);
    ~InstallerDownload() override;

    const UpdateOffer &offer() const { return m_offer; }
    bool downloading() const { return m_downloading; }
    // 0 to 1.
    double progress() const { return m_progress; }
    const QString &statusText() const { return m_statusText; }
    // The last attempt failed (the status text says why).
    bool failed() const { return m_failed; }

    // Downloads, checks and starts the installer. Never fails: a failure sets the status text
    // to kFailed, ends the downloading state and writes "Download error: ..." to the console.
    // Does nothing while a download is already running.
    QCoro::Task<> start();

    // <temporary folder>/Tilvara_Update_<version>.exe, the version reduced to characters that
    // are safe in a file name.
    static QString targetPath(const QString &version);
    static QString fileNameSafeVersion(const QString &version);
    // "42.5%".
    static QString progressText(qint64 received, qint64 total);

    // The launcher every new download uses (null: the platform's). Tests use a recording fake.
    static void setLauncher(std::shared_ptr<InstallerLauncher> launcher);
    // Tests: a temporary folder of their own (empty: the system's).
    static void setTemporaryFolder(const QString &folder);

Q_SIGNALS:
    void changed();

private:
    void setState(bool downloading, double progress, const QString &statusText);
    void onProgress(qint64 received, qint64 total);
    QCoro::Task<> download(QString target);
    void checkTrust(const QString &target);

    UpdateOffer m_offer;
    std::shared_ptr<InstallerLauncher> m_launcher;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_closing = false;
    bool m_downloading = false;
    bool m_failed = false;
    QString m_sha256;
    double m_progress = 0;
    QString m_statusText;
};
