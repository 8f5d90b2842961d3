#include "core/services/notification_service.h"

#include "core/utils/test_hooks.h"

#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/errors/failure_text.h"

#include <QNetworkAccessManager>
#include <QtDebug>

#include <algorithm>

namespace {

// The token held by the signed-in state, or nothing when nobody is signed in.
std::optional<QString> heldToken() {
    const auto &token = AuthHelper::token();
    if (!token || token->isEmpty()) return std::nullopt;
    return token;
}

// An id from the server stays one path segment, whatever it holds.
QString pathSegment(const QString &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void logFailure(const char *prefix, const QString &why) {
    qWarning().noquote() << QLatin1String(prefix) + why;
}

} // namespace

NotificationService &NotificationService::instance() {
    static NotificationService *service = new NotificationService; // lives as long as the process
    return *service;
}

NotificationService::NotificationService()
    : m_manager(new QNetworkAccessManager(this)) {}

NotificationService::~NotificationService() = default;

void NotificationService::install() {
    AuthHelper::addSignedInHook([] { NotificationService::instance().fetchNotifications(); });
}

int NotificationService::unreadCount() const {
    return int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                             [](const AppNotification &n) { return !n.isRead(); }));
}

QNetworkRequest NotificationService::request(const QString &path, const QString &token) const {
    QNetworkRequest request = HttpTransfer::sameOriginRequest(QUrl(ServerConfig::originPath(path)));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    return request;
}

void NotificationService::publish(QList<AppNotification> notifications) {
    m_notifications = std::move(notifications);
    Q_EMIT notificationsChanged(m_notifications);
}

QCoro::Task<> NotificationService::fetchNotifications() {
    const auto token = heldToken();
    if (!token) co_return;
    try {
        const HttpResult result =
            co_await HttpTransfer::send(*m_manager, request(QStringLiteral("/notifications"), *token), "GET",
                                        {}, nullptr, NetworkSettings::current().apiLimits());
        if (!result.hasResponse) throw std::runtime_error(result.failure.toStdString());
        if (result.status != 200) co_return;
        publish(AppNotification::listFromBody(result.body));
    } catch (...) {
        logFailure("Error fetching notifications: ", failureText(std::current_exception()));
    }
}

QCoro::Task<> NotificationService::markAsRead(QString id) {
    const auto token = heldToken();
    if (!token) co_return;
    try {
        const HttpResult result = co_await HttpTransfer::send(
            *m_manager, request(QStringLiteral("/notifications/%1/read").arg(pathSegment(id)), *token),
            "PATCH", {}, nullptr, NetworkSettings::current().apiLimits());
        if (!result.hasResponse) throw std::runtime_error(result.failure.toStdString());
        if (result.status != 200) co_return;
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
        publish(std::move(copy));
    } catch (...) {
        logFailure("Error marking all notifications as read: ", failureText(std::current_exception()));
    }
}

void NotificationService::resetForTests() {
    publish({});
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("NotificationService", [] { NotificationService::instance().resetForTests(); });
} // namespace
