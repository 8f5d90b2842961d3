/*
 * Fetches the signed-in user's notifications a page at a time, and marks them read one by one or
 * all together. The request coroutines need a held token and do nothing without one; on success
 * they build a new list and pass it to publish(), which stores it and tells the listeners.
 * fetchNotifications() replaces the list and raises m_generation, which fetchMore() compares after
 * its wait, so that a page asked for an older list is thrown away. Unread entries in the list are
 * counted afresh on demand, while m_unreadOutside carries the count for pages not read yet.
 */
#include "core/services/notification_service.h"

#include "core/api/network_access.h"
#include "core/utils/test_hooks.h"

#include "core/api/connection_state.h"
#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/errors/failure_text.h"
#include "core/errors/server_exception.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace {

// The token held by the signed-in state, or nothing when nobody is signed in.
std::optional<QString> heldToken() {
    // An empty token counts as signed out, so no request leaves with a bare "Bearer " header.
    const auto &token = AuthHelper::token();
    if (!token || token->isEmpty()) return std::nullopt;
    return token;
}

// An id from the server stays one path segment, whatever it holds.
QString pathSegment(const QString &id) {
    // Slashes and question marks are encoded too: the id "a/b" becomes "a%2Fb" and cannot add a
    // segment or start a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// noquote() keeps qWarning from wrapping the text in quotation marks and escaping its characters.
void logFailure(const char *prefix, const QString &why) {
    qWarning().noquote() << QLatin1String(prefix) + why;
}

// A request that got no answer: the panel shows the Arabic message it carries, while the console
// keeps the transfer's own cause ("Connection refused", a time-out) for whoever reads the log.
class Unanswered : public ServerException {
public:
    Unanswered(ErrorModel model, QString cause)
        : ServerException(std::move(model))
        , m_cause(std::move(cause)) {}
    const QString &cause() const { return m_cause; }

private:
    QString m_cause;
};

// What the console says about a failure: the transfer's cause when no answer came.
QString consoleText(const std::exception_ptr &failure) {
    // An exception_ptr shows its type only when rethrown. An Unanswered with an empty cause falls
    // out of its handler and gets failureText() like any other failure.
    try {
        std::rethrow_exception(failure);
    } catch (const Unanswered &e) {
        if (!e.cause().isEmpty()) return e.cause();
    } catch (...) {
    }
    return failureText(failure);
}

} // namespace

NotificationService &NotificationService::instance() {
    static NotificationService *service = new NotificationService; // lives as long as the process
    return *service;
}

NotificationService::NotificationService()
    : m_manager(&NetworkAccess::manager()) {}

NotificationService::~NotificationService() = default;

void NotificationService::install() {
    // Nobody awaits the returned task: a QCoro task starts at once and runs on after its handle is
    // gone, and fetchNotifications() catches its own failures.
    AuthHelper::addSignedInHook([] { NotificationService::instance().fetchNotifications(); });
}

int NotificationService::unreadCount() const {
    // With 3 unread entries in the list and m_unreadOutside at 4, the result is 7.
    return int(m_unreadOutside + std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                                               [](const AppNotification &n) { return !n.isRead(); }));
}

QNetworkRequest NotificationService::request(const QString &path, const QString &token) const {
    QNetworkRequest request = HttpTransfer::sameOriginRequest(QUrl(ServerConfig::originPath(path)));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    return request;
}

// Stores the list before emitting, so that a slot calling notifications() sees the new one.
// Callers set m_total and m_unreadOutside first, because slots may also ask for hasMore() or
// unreadCount().
void NotificationService::publish(QList<AppNotification> notifications) {
    m_notifications = std::move(notifications);
    Q_EMIT notificationsChanged(m_notifications);
}

// Gives nothing when no token is held, throws Unanswered when no answer came and a plain
// ServerException for any status but 200. Both callers catch these.
QCoro::Task<std::optional<NotificationService::Page>> NotificationService::fetchPage(int page) {
    const auto token = heldToken();
    if (!token) co_return std::nullopt;
    const QString path = QStringLiteral("/notifications?page=%1&limit=%2").arg(page).arg(kPageSize);
    const HttpResult result = co_await HttpTransfer::send(*m_manager, request(path, *token), "GET", {},
                                                          nullptr, NetworkSettings::current().apiLimits());
    // A cancelled transfer is kept out of the connection report, yet still ends as a failure below
    // when it brought no answer.
    if (result.error != TransferError::Cancelled) ConnectionState::instance()->report(result);
    if (!result.hasResponse)
        throw Unanswered(ErrorModel(0, TransferMessages::forUser(result.error, result.status)),
                         result.failure);
    if (result.status != 200)
        throw ServerException(
            ErrorModel(0, TransferMessages::forUser(TransferError::BadStatus, result.status)), result.status);

    Page read;
    bool paged = false;
    read.total = result.header("X-Total-Count").toLongLong(&paged);
    bool counted = false;
    const qint64 unread = result.header("X-Unread-Count").toLongLong(&counted);
    // The unread header counts only beside a valid total: "120" with "7" gives 120 and 7, while a
    // missing total leaves both at -1 whatever the other header says.
    if (!paged || read.total < 0)
        read.total = -1;
    else if (counted && unread >= 0)
        read.unread = unread;
    read.items = AppNotification::listFromBody(result.body);
    co_return read;
}

QCoro::Task<> NotificationService::fetchNotifications() {
    try {
        std::optional<Page> first = co_await fetchPage(1);
        // Without a token the old list stays and neither signal goes out.
        if (!first) co_return;
        const qint64 unreadRead = std::count_if(first->items.cbegin(), first->items.cend(),
                                                [](const AppNotification &n) { return !n.isRead(); });
        // The total is never taken as less than what arrived. An unpaged answer makes it the
        // list's own size, so hasMore() is false.
        m_total =
            first->total >= 0 ? std::max<qint64>(first->total, first->items.size()) : first->items.size();
        // With 120 in total, 50 on this page, 9 unread on the server and 6 of them here, 3 remain
        // outside. The floor at 0 covers a header smaller than the page's own count.
        m_unreadOutside = first->unread >= 0 && m_total > first->items.size()
                              ? std::max<qint64>(0, first->unread - unreadRead)
                              : 0;
        m_pagesRead = 1;
        ++m_generation;
        m_hasList = true;
        m_lastFailure = nullptr;
        // The items are moved away here, so every figure drawn from them has to be worked out
        // above.
        publish(std::move(first->items));
    } catch (...) {
        logFailure("Error fetching notifications: ", consoleText(std::current_exception()));
        // Set before the signal, so that a slot of fetchFailed() can read the reason. The list and
        // its totals stay as they were.
        m_lastFailure = std::current_exception();
        Q_EMIT fetchFailed();
    }
}

QCoro::Task<> NotificationService::fetchMore() {
    if (!hasMore() || m_fetchingMore) co_return;
    m_fetchingMore = true;
    const quint64 generation = m_generation;
    try {
        std::optional<Page> next = co_await fetchPage(m_pagesRead + 1);
        // Cleared before the early return, which would otherwise block every later call, and
        // before publish(), so that a slot may ask for the next page straight away.
        m_fetchingMore = false;
        if (!next || generation != m_generation) co_return;
        ++m_pagesRead;
        // Newer notifications push older ones onto later pages: skip what the list already holds.
        QSet<QString> known;
        known.reserve(m_notifications.size());
        for (const AppNotification &n : std::as_const(m_notifications))
            known.insert(n.id());
        QList<AppNotification> list = m_notifications;
        for (AppNotification &n : next->items) {
            if (known.contains(n.id())) continue;
            // An unread entry moves from the outside count into the list, where unreadCount()
            // finds it, so the sum stays the same.
            if (!n.isRead()) m_unreadOutside = std::max<qint64>(0, m_unreadOutside - 1);
            list.append(std::move(n));
        }
        if (next->total >= 0) m_total = std::max<qint64>(next->total, list.size());
        // A short page or an unpaged answer: nothing beyond it.
        if (next->items.size() < kPageSize || next->total < 0) m_total = list.size();
        // With nothing left to load, a remainder here would count notifications that no page can
        // show.
        if (!hasMore()) m_unreadOutside = 0;
        publish(std::move(list));
    } catch (...) {
        m_fetchingMore = false;
        // m_pagesRead has not moved, so the next call asks for the same page again. lastFailure()
        // and fetchFailed() concern the first page only and are left alone.
        logFailure("Error fetching notifications: ", consoleText(std::current_exception()));
    }
}

// The id is taken by value because the coroutine still reads it after its wait, when a caller's
// reference could have ended.
QCoro::Task<> NotificationService::markAsRead(QString id) {
    const auto token = heldToken();
    if (!token) co_return;
    try {
        const HttpResult result = co_await HttpTransfer::send(
            *m_manager, request(QStringLiteral("/notifications/%1/read").arg(pathSegment(id)), *token),
            "PATCH", {}, nullptr, NetworkSettings::current().apiLimits());
        if (!result.hasResponse) throw std::runtime_error(result.failure.toStdString());
        if (result.status != 200) co_return;
        // Copied after the wait, so that pages or changes that arrived meanwhile are kept.
        QList<AppNotification> copy = m_notifications;
        const auto it =
            std::find_if(copy.begin(), copy.end(), [&](const AppNotification &n) { return n.id() == id; });
        if (it == copy.end()) co_return;
        it->setRead(true);
        publish(std::move(copy));
    } catch (...) {
        logFailure("Error marking notification as read: ", failureText(std::current_exception()));
    }
}

QCoro::Task<> NotificationService::markAllAsRead() {
    const auto token = heldToken();
    if (!token) co_return;
    try {
        const HttpResult result = co_await HttpTransfer::send(
            *m_manager, request(QStringLiteral("/notifications/read-all"), *token), "POST", {}, nullptr,
            NetworkSettings::current().apiLimits());
        if (!result.hasResponse) throw std::runtime_error(result.failure.toStdString());
        if (result.status != 200) co_return;
        QList<AppNotification> copy = m_notifications;
        for (AppNotification &n : copy)
            n.setRead(true);
        // The server's read-all also covers the pages not read yet, so their share of the unread
        // count goes too.
        m_unreadOutside = 0;
        publish(std::move(copy));
    } catch (...) {
        logFailure("Error marking all notifications as read: ", failureText(std::current_exception()));
    }
}

void NotificationService::resetForTests() {
    m_total = 0;
    m_unreadOutside = 0;
    m_pagesRead = 0;
    // Makes fetchMore() drop a page still on its way for the old list.
    ++m_generation;
    m_fetchingMore = false;
    publish({});
    m_hasList = false;
    m_lastFailure = nullptr;
}

namespace {
// The constant exists for its initialiser, which registers the reset when the program's statics
// are set up.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("NotificationService", [] { NotificationService::instance().resetForTests(); });
} // namespace
