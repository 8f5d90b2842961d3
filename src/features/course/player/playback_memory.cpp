#include "features/course/player/playback_memory.h"

#include "core/cache/auth_helper.h"
#include "core/cache/local_store.h"
#include "core/json/json.h"
#include "core/utils/private_files.h"
#include "core/utils/test_hooks.h"
#include "features/course/player/playback_math.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

namespace {

// 500 places take some 30 KB.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

const QString kSpeedKey = QStringLiteral("speed");
const QString kVolumeKey = QStringLiteral("volume");

[[maybe_unused]] const bool kHookRegistered =
    TestHooks::add("PlaybackMemory", [] { PlaybackMemory::instance().resetForTests(); });

QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/playback");
}

QString keyOf(qint64 courseId, qint64 lessonId) {
    return QString::number(courseId) + QLatin1Char('/') + QString::number(lessonId);
}

std::optional<QString> signedInMember() {
    if (!AuthHelper::loggedIn()) return std::nullopt;
    const std::optional<QString> &member = AuthHelper::memberId();
    if (!member || member->isEmpty()) return std::nullopt;
    return member;
}

} // namespace

PlaybackMemory &PlaybackMemory::instance() {
    static PlaybackMemory memory;
    return memory;
}

PlaybackMemory::PlaybackMemory()
    : m_folder(defaultFolder()) {}

void PlaybackMemory::setFolder(const QString &folder) {
    m_folder = folder.isEmpty() ? defaultFolder() : folder;
    m_member.reset();
    m_entries.clear();
}

void PlaybackMemory::resetForTests() {
    m_device.reset();
    setFolder(QString());
    QDir(m_folder).removeRecursively();
}

// The member id names the file only through its hash, so no id can reach outside the folder.
QString PlaybackMemory::fileFor(const QString &member) const {
    const QByteArray hash = QCryptographicHash::hash(member.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.left(32)) + QStringLiteral(".json");
}

bool PlaybackMemory::loadFor(const QString &member) {
    if (m_member == member) return true;
    m_member = member;
    m_entries.clear();
    m_clock = 0;
    // A damaged file is set aside (kept, never written over); the places start again empty.
    const LocalStore::Read read = storeFor(member).read();
    if (read.outcome != LocalStore::Read::Outcome::Read) return true;
    const Json &document = read.document;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::optional<qint64> ms = json::optInt(it.value(), "ms");
        if (!ms) continue;
        const Entry entry{*ms, json::optInt(it.value(), "at").value_or(0)};
        m_entries.insert(json::toQString(it.key()), entry);
        m_clock = std::max(m_clock, entry.at);
    }
    return true;
}

LocalStore PlaybackMemory::storeFor(const QString &member) const {
    return LocalStore(fileFor(member), kMaxFileBytes,
                      [](const Json &document) { return document.is_object(); });
}

void PlaybackMemory::save() const {
    if (!m_member) return;
    Json places = Json::object();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        places[json::toStd(it.key())] = Json{{"ms", it->ms}, {"at", it->at}};
    // The places in memory are the member's: the file is replaced by them, unless it became
    // unreadable meanwhile, in which case it is set aside first.
    storeFor(*m_member).update([&](Json &document) {
        document = std::move(places);
        return true;
    });
}

std::optional<qint64> PlaybackMemory::position(qint64 courseId, qint64 lessonId) {
    const std::optional<QString> member = signedInMember();
    if (!member || !loadFor(*member)) return std::nullopt;
    const auto it = m_entries.constFind(keyOf(courseId, lessonId));
    if (it == m_entries.cend()) return std::nullopt;
    return it->ms;
}

void PlaybackMemory::setPosition(qint64 courseId, qint64 lessonId, qint64 ms) {
    const std::optional<QString> member = signedInMember();
    if (!member || !loadFor(*member)) return;
    const QString key = keyOf(courseId, lessonId);
    const auto it = m_entries.constFind(key);
    if (it != m_entries.cend() && it->ms == ms) return; // paused: nothing new to write
    m_entries.insert(key, Entry{std::max<qint64>(0, ms), ++m_clock});
    while (m_entries.size() > kMaxLessons) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Entry &a, const Entry &b) { return a.at < b.at; });
        m_entries.erase(oldest);
    }
    save();
}

void PlaybackMemory::forget(qint64 courseId, qint64 lessonId) {
    const std::optional<QString> member = signedInMember();
    if (!member || !loadFor(*member)) return;
    if (m_entries.remove(keyOf(courseId, lessonId))) save();
}

std::optional<qint64> PlaybackMemory::lastLesson(qint64 courseId) {
    const std::optional<QString> member = signedInMember();
    if (!member || !loadFor(*member)) return std::nullopt;
    const QString prefix = QString::number(courseId) + QLatin1Char('/');
    std::optional<qint64> lesson;
    qint64 latest = -1;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it.key().startsWith(prefix) || it->at <= latest) continue;
        bool ok = false;
        const qint64 id = it.key().mid(prefix.size()).toLongLong(&ok);
        if (!ok) continue;
        latest = it->at;
        lesson = id;
    }
    return lesson;
}

double PlaybackMemory::speed() const {
    bool ok = false;
    const double speed = deviceSettings().value(kSpeedKey).toDouble(&ok);
    if (!ok) return 1.0;
    const QList<double> &speeds = PlaybackMath::speeds();
    return std::any_of(speeds.cbegin(), speeds.cend(), [&](double s) { return qFuzzyCompare(s, speed); })
               ? speed
               : 1.0;
}

void PlaybackMemory::setSpeed(double speed) {
    QSettings &settings = deviceSettings();
    settings.setValue(kSpeedKey, speed);
    settings.sync();
}

double PlaybackMemory::volume() const {
    bool ok = false;
    const double volume = deviceSettings().value(kVolumeKey).toDouble(&ok);
    return ok ? std::clamp(volume, 0.0, 1.0) : 1.0;
}

void PlaybackMemory::setVolume(double volume) {
    QSettings &settings = deviceSettings();
    settings.setValue(kVolumeKey, std::clamp(volume, 0.0, 1.0));
    settings.sync();
}

QSettings &PlaybackMemory::deviceSettings() const {
    // Speed and volume belong to this computer, not to a member, so they live beside the
    // members' files rather than in the preferences store, which signing out wipes.
    const QString file = m_folder + QStringLiteral("/device.ini");
    if (!m_device || m_device->fileName() != file) {
        // The folder may not be there yet (no lesson left so far): without it every write is
        // lost at the next sync, which reads the missing file back as empty.
        PrivateFiles::prepareFile(file);
        m_device = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return *m_device;
}
