/*
 * Keeps each member's sent requests in a JSON file and tells listeners when they change. Reads go
 * through load(), which takes a document from LocalStore and turns it into entries. Writes go
 * through update(), which lets the caller edit the decoded list, then sorts, trims and encodes it
 * again. The class holds no list in memory, so the file is the shared state, and changed is
 * emitted after the write attempt so that listeners can read again.
 */
#include "features/purchase/services/purchase_request_store.h"

#include "core/api/server_config.h"
#include "core/cache/local_store.h"
#include "core/json/json.h"
#include "core/utils/test_hooks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

namespace {

// The folder set by setFolder(); empty means none was chosen. As a function-local static it is
// ready even when first used during static initialisation.
QString &chosenFolder() {
    static QString folder;
    return folder;
}

// The constant exists so that the registration runs at program start. The reset clears the chosen
// folder first, so folder() then names this process's own test folder and a folder picked by a
// test is not deleted.
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("PurchaseRequestStore", [] {
    chosenFolder().clear();
    // Each test starts without remembered requests (only the test location is ever emptied).
    if (QStandardPaths::isTestModeEnabled()) QDir(PurchaseRequestStore::folder()).removeRecursively();
});

// 4 MiB, about 20 KB for each of the 200 entries kept.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// These keys are the file format and must match fromJson(). Milliseconds are kept so that requests
// sent within the same second still sort correctly.
Json toJson(const PurchaseRequestStore::Entry &e) {
    Json json = Json::object();
    json["id"] = e.id;
    json["submitted_at"] = json::toStd(e.submittedAt.toUTC().toString(Qt::ISODateWithMs));
    json["state"] = json::toStd(PurchaseRequestStore::stateKey(e.state));
    json["coupon_type"] = json::toStd(e.couponType);
    json["amount"] = json::toStd(e.amount);
    json["method"] = json::toStd(e.methodName);
    if (e.courseId) json["course_id"] = *e.courseId;
    return json;
}

// Id, time and state are required, the rest falls back to empty. A refused entry is skipped alone
// while the others survive, but the next update writes the file without it.
std::optional<PurchaseRequestStore::Entry> fromJson(const Json &json) {
    if (!json.is_object()) return std::nullopt;
    const auto id = json::optInt(json, "id");
    const auto at = json::optString(json, "submitted_at");
    const auto state = PurchaseRequestStore::stateFromKey(json::optString(json, "state").value_or(QString()));
    if (!id || *id <= 0 || !at || !state) return std::nullopt;
    PurchaseRequestStore::Entry e;
    e.id = *id;
    // The text may carry any UTC offset, so the time is brought back to UTC, as Entry expects.
    // Text that is no date gives an invalid time and is refused below.
    e.submittedAt = QDateTime::fromString(*at, Qt::ISODateWithMs).toUTC();
    if (!e.submittedAt.isValid()) return std::nullopt;
    e.state = *state;
    e.couponType = json::optString(json, "coupon_type").value_or(QString());
    e.amount = json::optString(json, "amount").value_or(QString());
    e.methodName = json::optString(json, "method").value_or(QString());
    e.courseId = json::optInt(json, "course_id");
    return e;
}

} // namespace

PurchaseRequestStore::PurchaseRequestStore(QObject *parent)
    : QObject(parent) {}

// Created on first use and never deleted, so the pointer stays valid while the program shuts down.
PurchaseRequestStore *PurchaseRequestStore::instance() {
    static auto *store = new PurchaseRequestStore;
    return store;
}

// A chosen folder wins over the test folder, which wins over the user's data folder. The answer is
// worked out at each call, so setFolder() takes effect at the next access; it moves no files.
QString PurchaseRequestStore::folder() {
    if (!chosenFolder().isEmpty()) return chosenFolder();
    if (QStandardPaths::isTestModeEnabled()) {
        // Test processes run side by side and share the test location: each keeps its own
        // folder, gone when the process ends.
        static const QString testFolder = [] {
            // Runs once per process because testFolder is static, so the clean-up is registered
            // only once too.
            const QString dir = QDir::temp().filePath(
                QStringLiteral("tilvara-purchase-requests-%1").arg(QCoreApplication::applicationPid()));
            // qAddPostRoutine() takes a plain function pointer, so this lambda cannot capture dir
            // and builds the same path again from the process id.
            qAddPostRoutine([] {
                QDir(QDir::temp().filePath(QStringLiteral("tilvara-purchase-requests-%1")
                                               .arg(QCoreApplication::applicationPid())))
                    .removeRecursively();
            });
            return dir;
        }();
        return testFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/purchase-requests");
}

void PurchaseRequestStore::setFolder(const QString &folder) {
    chosenFolder() = folder;
}

// These texts are stored in files. If one changes, entries saved with the old text no longer match
// in stateFromKey() and are dropped on reading.
QString PurchaseRequestStore::stateKey(State state) {
    switch (state) {
    case State::UnderReview:
        return QStringLiteral("under_review");
    case State::Approved:
        return QStringLiteral("approved");
    case State::Rejected:
        return QStringLiteral("rejected");
    }
    return QString();
}

// Searches through stateKey(), so the texts stand in one place. A new State must also join this
// list, or its entries cannot be read back.
std::optional<PurchaseRequestStore::State> PurchaseRequestStore::stateFromKey(const QString &key) {
    for (const State state : {State::UnderReview, State::Approved, State::Rejected}) {
        if (stateKey(state) == key) return state;
    }
    return std::nullopt;
}

QString PurchaseRequestStore::fileOf(const QString &memberId) const {
    // A member's requests belong to the server's host (not its port: the demo server takes a new
    // port at every start). The member id and host come from outside: they only ever name a file
    // through a digest, never as a path of their own.
    const QByteArray owner = ServerConfig::baseUrl().host().toUtf8() + '\n' + memberId.toUtf8();
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(owner, QCryptographicHash::Sha256).toHex());
    // 40 hex digits keep 160 of the digest's 256 bits. Changing the length or the owner text would
    // leave existing files unfound.
    return QDir(folder()).filePath(name.left(40) + QStringLiteral(".json"));
}

// Built anew for each call, so it follows the current host and folder. The check describes an
// acceptable document: an object whose "requests" is an array.
LocalStore PurchaseRequestStore::storeOf(const QString &memberId) const {
    return LocalStore(fileOf(memberId), kMaxFileBytes, [](const Json &document) {
        return document.is_object() && document.contains("requests") && document["requests"].is_array();
    });
}

namespace {

QList<PurchaseRequestStore::Entry> entriesOf(const Json &document) {
    QList<PurchaseRequestStore::Entry> entries;
    if (!document.is_object() || !document.contains("requests")) return entries;
    for (const Json &item : document["requests"]) {
        if (auto entry = fromJson(item)) entries.append(*entry);
    }
    return entries;
}

// The list is taken by value, so the caller's copy keeps its order. Sorting must come before the
// cut: with 201 entries the oldest stands last and is the one dropped.
Json documentOf(QList<PurchaseRequestStore::Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.submittedAt > b.submittedAt; });
    if (entries.size() > PurchaseRequestStore::kMaxEntries) entries.resize(PurchaseRequestStore::kMaxEntries);
    Json list = Json::array();
    for (const PurchaseRequestStore::Entry &e : entries)
        list.push_back(toJson(e));
    return Json{{"version", 1}, {"requests", list}};
}

} // namespace

// fileOf() would produce a file name even for an empty member id, so the guard keeps requests from
// being looked up under no member.
QList<PurchaseRequestStore::Entry> PurchaseRequestStore::load(const QString &memberId) const {
    if (memberId.isEmpty()) return {};
    // A file that cannot be read is set aside, never overwritten by the next request.
    const LocalStore::Read read = storeOf(memberId).read();
    return entriesOf(read.document);
}

// When change returns false the document is left as it was and LocalStore is told so. The member
// id is not checked here; callers must refuse an empty one first.
bool PurchaseRequestStore::update(const QString &memberId,
                                  const std::function<bool(QList<Entry> &)> &change) {
    return storeOf(memberId).update([&](Json &document) {
        QList<Entry> entries = entriesOf(document);
        if (!change(entries)) return false;
        document = documentOf(std::move(entries));
        return true;
    });
}

std::optional<QString> PurchaseRequestStore::setAsideCopy(const QString &memberId) const {
    if (memberId.isEmpty()) return std::nullopt;
    return LocalStore::setAsideCopy(fileOf(memberId));
}

// Sorts again after reading, so the result is newest first even if the file's entries lie in
// another order.
QList<PurchaseRequestStore::Entry> PurchaseRequestStore::requests(const QString &memberId) const {
    QList<Entry> entries = load(memberId);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.submittedAt > b.submittedAt; });
    return entries;
}

std::optional<PurchaseRequestStore::Entry> PurchaseRequestStore::find(const QString &memberId,
                                                                      qint64 id) const {
    for (const Entry &e : load(memberId)) {
        if (e.id == id) return e;
    }
    return std::nullopt;
}

// Ids below 1 are refused because fromJson() would drop them on the next read. Replacing means
// removing the old entry and appending the new one; its place at the end does not matter, as
// documentOf() sorts before writing.
bool PurchaseRequestStore::remember(const QString &memberId, const Entry &entry) {
    if (memberId.isEmpty() || entry.id <= 0) return false;
    const bool written = update(memberId, [&](QList<Entry> &entries) {
        entries.removeIf([&](const Entry &e) { return e.id == entry.id; });
        entries.append(entry);
        return true;
    });
    // Also when not written: a page showing the list learns of a set-aside file.
    Q_EMIT changed(memberId);
    return written;
}

void PurchaseRequestStore::setState(const QString &memberId, qint64 id, State state) {
    if (memberId.isEmpty()) return;
    bool changedState = false;
    update(memberId, [&](QList<Entry> &entries) {
        for (Entry &e : entries) {
            // Skipping an equal state means that repeated answers from the server cause neither a
            // change to the document nor a signal.
            if (e.id != id || e.state == state) continue;
            e.state = state;
            changedState = true;
        }
        return changedState;
    });
    // Emitted after update() has returned, because a listener such as the requests page reads the
    // file again at once.
    if (changedState) Q_EMIT changed(memberId);
}
