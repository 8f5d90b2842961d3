#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// This installation's push-messaging token. The desktop platform has none: asking fails.
class PushTokenProvider {
public:
    virtual ~PushTokenProvider() = default;
    virtual QCoro::Task<std::optional<QString>> getToken() = 0;
};

// The push-messaging side of notifications. Nothing is pushed to this platform; after a sign-in
// the installation's token is reported to the server through the backend client.
class FCMService {
public:
    // Writes "FCM: Notifications skipped on this platform.".
    static QCoro::Task<> init();

    // PATCH members/<id>/fcm-token {"fcm_token": token}. Never fails towards the caller: every
    // failure is written to the console. The token itself is never written anywhere.
    static QCoro::Task<> updateToken();

    // Tests: replace the platform's provider (null restores it).
    static void setTokenProvider(std::shared_ptr<PushTokenProvider> provider);
};
