/*
 * Reports the push token of this installation to the server. updateToken asks the current provider
 * for a token, reads the member id after AuthHelper has been initialised, and sends the token
 * under that member's address. The platform's own provider throws, so without a replacement the
 * call ends in its console warning.
 */
#include "core/services/fcm_service.h"

#include "core/api/api_consumer.h"
#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"

#include <QUrl>
#include <QtDebug>

#include <stdexcept>

namespace {

class PlatformPushTokenProvider : public PushTokenProvider {
public:
    QCoro::Task<std::optional<QString>> getToken() override {
        throw std::runtime_error("push messaging is not supported on this platform");
        // Not reached, but its presence makes the function a coroutine: the throw above is kept in
        // the task and surfaces at the co_await, inside updateToken's try.
        co_return std::nullopt;
    }
};

std::shared_ptr<PushTokenProvider> &providerSlot() {
    static std::shared_ptr<PushTokenProvider> provider;
    return provider;
}

PushTokenProvider &provider() {
    // Fills an empty slot, so a null provider given to setTokenProvider means the platform's from
    // the next call on.
    if (!providerSlot()) providerSlot() = std::make_shared<PlatformPushTokenProvider>();
    return *providerSlot();
}

// Built outside the coroutine: g++ 12 mishandles string-builder temporaries in coroutine frames.
QString memberPath(const QString &memberId) {
    QString path = QStringLiteral("members/");
    // Encoded so that the id stays one path segment: "a/b" becomes "a%2Fb".
    path += QString::fromLatin1(QUrl::toPercentEncoding(memberId));
    path += QStringLiteral("/fcm-token");
    return path;
}

} // namespace

QCoro::Task<> FCMService::init() {
    qInfo().noquote() << QStringLiteral("FCM: Notifications skipped on this platform.");
    co_return;
}

QCoro::Task<> FCMService::updateToken() {
    try {
        const std::optional<QString> token = co_await provider().getToken();
        // No token is not a failure: nothing is sent and no line is written.
        if (!token || token->isEmpty()) co_return;
        // AuthHelper::getMemberId(), read as init() then the field: co_return of a field by
        // reference would let QCoro 0.8 move the field out.
        co_await AuthHelper::init();
        const std::optional<QString> memberId = AuthHelper::memberId();
        // Without a member there is no address to report to, so this also ends quietly.
        if (!memberId) co_return;
        const QString path = memberPath(*memberId);
        Json body = Json::object();
        body["fcm_token"] = json::toStd(*token);
        co_await sl().get<ApiConsumer>().patch(path, body);
        qInfo().noquote() << QStringLiteral("FCM Token updated on backend successfully");
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error updating FCM Token: ") +
                                    failureText(std::current_exception());
    }
}

void FCMService::setTokenProvider(std::shared_ptr<PushTokenProvider> provider) {
    providerSlot() = std::move(provider);
}
