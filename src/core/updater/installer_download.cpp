/*
 * Fetches an update's installer, has it judged by the trust policy and starts it, reporting
 * progress and failures through one state and the changed() signal. start() drives the sequence:
 * download() writes and hashes the file, checkTrust() weighs the signature and hash, and only then
 * does the launcher run it. Errors travel as exceptions up to start(), which turns them into a
 * status text. Both coroutines can outlive the object, so after each wait they check a guarded
 * pointer and m_closing before touching members.
 */
#include "core/updater/installer_download.h"

#include "core/api/http_transfer.h"
#include "core/api/network_access.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/errors/failure_text.h"
#include "core/updater/installer_trust.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QtDebug>

#include <stdexcept>

namespace {

// One slot for the whole process, empty until setLauncher() fills it; an empty slot means the
// system launcher.
std::shared_ptr<InstallerLauncher> &launcherSlot() {
    static std::shared_ptr<InstallerLauncher> launcher;
    return launcher;
}

QString &temporaryFolderSlot() {
    static QString folder;
    return folder;
}

[[noreturn]] void fail(const QString &why) {
    throw std::runtime_error(why.toStdString());
}

// A refusal by the trust policy: the user reads why in Arabic.
class Untrusted : public std::runtime_error {
public:
    // The detail becomes what() and goes to the log, while userText is what the user sees.
    explicit Untrusted(const TrustVerdict &verdict)
        : std::runtime_error(verdict.detail.toStdString())
        , userText(verdict.userText) {}
    QString userText;
};

// Fills in the scheme's usual port, so that an https address without a port and the same one with
// :443 compare as equal.
int defaultPort(const QUrl &url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isServerOrigin(const QUrl &url) {
    const QUrl server = ServerConfig::baseUrl();
    return url.scheme() == server.scheme() && url.host().compare(server.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(url) == defaultPort(server);
}

// The installer is only taken over https, or from the server the program already talks to.
QUrl checkedAddress(const QString &text) {
    // Strict parsing refuses a malformed address instead of repairing it into a different one.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) fail(QStringLiteral("the installer address is not valid"));
    const bool https = url.scheme() == QLatin1String("https");
    if (!https && !isServerOrigin(url))
        fail(QStringLiteral("the installer address must use https or the server's own address"));
    return url;
}

} // namespace

const QStringList &InstallerDownload::installerArguments() {
    // Inno Setup switches: no wizard, message boxes or opening prompt, no restart of the machine,
    // and running applications that hold the files are closed and started again afterwards.
    static const QStringList arguments{
        QStringLiteral("/VERYSILENT"),          QStringLiteral("/SUPPRESSMSGBOXES"),
        QStringLiteral("/NORESTART"),           QStringLiteral("/CLOSEAPPLICATIONS"),
        QStringLiteral("/RESTARTAPPLICATIONS"), QStringLiteral("/SP-")};
    return arguments;
}

// The launcher is picked up here once, so a later setLauncher() affects only objects created after
// it. The temporary folder, in contrast, is read each time a target path is built.
InstallerDownload::InstallerDownload(UpdateOffer offer, QObject *parent)
    : QObject(parent)
    , m_offer(std::move(offer))
    , m_launcher(launcherSlot() ? launcherSlot() : std::make_shared<SystemInstallerLauncher>())
    , m_manager(&NetworkAccess::manager()) {}

InstallerDownload::~InstallerDownload() {
    // The download's coroutine resumes inside abort(), sees m_closing and leaves without
    // touching anything else; its partial file is discarded.
    m_closing = true;
    if (m_reply) m_reply->abort();
}

// Makes the version usable inside a file name: characters outside the allowed set become
// underscores and repeated dots collapse, so "1.2/../3" becomes "1.2_._3" and no path separator
// survives.
QString InstallerDownload::fileNameSafeVersion(const QString &version) {
    QString safe;
    safe.reserve(version.size());
    for (const QChar c : version) {
        const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                             (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-' || c == u'_';
        if (!allowed)
            safe += u'_';
        else if (c == u'.' && safe.endsWith(u'.'))
            continue; // no ".." anywhere
        else
            safe += c;
    }
    if (safe.isEmpty() || safe == QLatin1String(".")) safe = UpdateCheck::kUnknownVersion;
    return safe;
}

QString InstallerDownload::targetPath(const QString &version) {
    const QString folder = temporaryFolderSlot().isEmpty() ? QDir::tempPath() : temporaryFolderSlot();
    return QDir::toNativeSeparators(QDir(folder).filePath(
        QStringLiteral("Tilvara_Update_") + fileNameSafeVersion(version) + QStringLiteral(".exe")));
}

// The total must be above zero, which onProgress() makes sure of. 1536 of 4096 bytes gives
// "37.5%".
QString InstallerDownload::progressText(qint64 received, qint64 total) {
    return QString::number(double(received) / double(total) * 100.0, 'f', 1) + u'%';
}

void InstallerDownload::setLauncher(std::shared_ptr<InstallerLauncher> launcher) {
    launcherSlot() = std::move(launcher);
}

void InstallerDownload::setTemporaryFolder(const QString &folder) {
    temporaryFolderSlot() = folder;
}

// Failure is derived, not passed in: a status text while no download is running means the last
// attempt failed. All fields are set before the signal, so listeners read a consistent state.
void InstallerDownload::setState(bool downloading, double progress, const QString &statusText) {
    m_downloading = downloading;
    m_failed = !downloading && !statusText.isEmpty();
    m_progress = progress;
    m_statusText = statusText;
    Q_EMIT changed();
}

void InstallerDownload::onProgress(qint64 received, qint64 total) {
    // A size of -1 means the server did not announce one: the bar and the text stay as they are.
    // (Qt reports the received size as the total once such a download ends; that is no size either.)
    const bool announced = m_reply && m_reply->header(QNetworkRequest::ContentLengthHeader).isValid();
    if (total <= 0 || !announced || m_closing) return;
    setState(m_downloading, qBound(0.0, double(received) / double(total), 1.0),
             progressText(received, total));
}

QCoro::Task<> InstallerDownload::start() {
    // A second call during a run does nothing. The flag also stays set after the installer has
    // started, so it cannot be launched twice.
    if (m_downloading) co_return;
    QPointer<InstallerDownload> self(this);
    // Drops the hash of an earlier attempt, so it cannot be taken for that of the new file.
    m_sha256.clear();
    setState(true, 0, kDownloading);

    const QString target = targetPath(m_offer.latestVersion);
    try {
        co_await download(target);
        // The object may have been destroyed during the wait, so this test comes before any use of
        // a member. The handlers below repeat it because an exception can also arrive after the
        // wait.
        if (!self || self->m_closing) co_return;
        checkTrust(target);
        setState(true, m_progress, kInstalling);
        QString error;
        if (!m_launcher->startDetached(target, installerArguments(), &error))
            fail(error.isEmpty() ? QStringLiteral("cannot start the installer") : error);
        co_return; // the installer closes the program
    } catch (const Untrusted &untrusted) {
        if (!self || self->m_closing) co_return;
        qWarning().noquote() << QStringLiteral("Download error: ") + QString::fromStdString(untrusted.what());
        setState(false, m_progress, untrusted.userText);
        co_return;
    } catch (...) {
        if (!self || self->m_closing) co_return;
        qWarning().noquote() << QStringLiteral("Download error: ") + failureText(std::current_exception());
    }
    // Reached only from the catch-all handler; the other paths have already returned.
    setState(false, m_progress, kFailed);
}

// Combines the signature found on the file, the hash computed while downloading and the hash
// published with the offer, and leaves the verdict to the policy.
void InstallerDownload::checkTrust(const QString &target) {
    const SignatureCheck signature = m_launcher->signature(target);
    InstallerEvidence evidence;
    evidence.signer = signature.signer;
    evidence.signatureDetail = signature.detail;
    evidence.sha256 = m_sha256;
    evidence.publishedSha256 = m_offer.sha256;
    const TrustVerdict verdict = InstallerTrust::decide(InstallerTrust::publisher(), evidence);
    if (verdict.trusted) return;
    // Removed before throwing, so a refused installer does not stay in the temporary folder under
    // its final name.
    QFile::remove(target);
    throw Untrusted(verdict);
}

// The target is taken by value so that the coroutine holds its own copy across the wait.
QCoro::Task<> InstallerDownload::download(QString target) {
    QPointer<InstallerDownload> self(this);
    const QUrl url = checkedAddress(m_offer.installerUrl);

    // The data goes to a temporary file that takes the target's name only on commit(). Every
    // earlier exit, by return or exception, leaves the target as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Write errors are only noted while data arrives and raised after the wait, since an exception
    // must not leave a slot through Qt's event loop.
    bool writeFailed = false;

    QNetworkRequest request(url);
    // Over https any https address may serve the file; from the server's own origin only that origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         url.scheme() == QLatin1String("https") ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                : QNetworkRequest::SameOriginRedirectPolicy);
    // Written to its own file, never to the shared manager's picture cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = m_manager->get(request);
    // Kept as a member so that the destructor can abort the transfer and onProgress() can look at
    // its headers.
    m_reply = reply;
    // No deadline for a download of this size: it ends after a long enough silence instead.
    TransferLimits limits;
    limits.connectTimeout = NetworkSettings::current().downloadIdleTimeout;
    limits.receiveTimeout = NetworkSettings::current().downloadIdleTimeout;
    HttpTransfer::watch(reply, limits);

    // Hashes and writes the same chunk, so the digest covers the file's bytes in order without
    // reading it back.
    const auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        hash.addData(chunk);
        if (file.write(chunk) != chunk.size()) writeFailed = true;
    };
    const auto readConnection = QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QObject::connect(reply, &QNetworkReply::downloadProgress, this, &InstallerDownload::onProgress);

    co_await reply;
    // The lambda refers to locals of this coroutine, so it must not be called once they are gone.
    QObject::disconnect(readConnection);
    // Deletion waits for the event loop, so the reply can still be read below as long as no
    // further wait is added in between.
    reply->deleteLater();
    if (!self || self->m_closing) co_return; // the QSaveFile discards what was written

    // Collects what arrived after the last readyRead, before the hash is finished.
    if (reply->isOpen()) drain(); // an aborted reply (a time-out) is closed already
    if (const QString failure = HttpTransfer::failureOf(reply); !failure.isEmpty()) fail(failure);
    if (writeFailed) fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    m_sha256 = QString::fromLatin1(hash.result().toHex());
    // Comes last: only a transfer with neither a network nor a write failure gets the target's
    // name.
    if (!file.commit()) fail(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
}
