/*
 * Adds the stored token to outgoing requests and removes it after an answer that isTokenRefused()
 * counts as a refusal.
 */
#include "core/api/api_interceptor.h"

#include "core/cache/secure_cache_helper.h"
#include "core/json/json.h"

QCoro::Task<QNetworkRequest> ApiInterceptor::onRequest(QNetworkRequest request, bool multipartBody) {
    if (!multipartBody) request.setRawHeader("Content-Type", "application/json");
    const std::optional<QString> token = co_await SecureCacheHelper().getData();
    if (token && !token->isEmpty()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    co_return request;
}

QCoro::Task<> ApiInterceptor::onError(HttpResult failure) {
    if (isTokenRefused(failure)) co_await SecureCacheHelper().removeData();
}

bool ApiInterceptor::isTokenRefused(const HttpResult &failure) {
    // Without an answer the server has refused nothing, so a lost connection keeps the token.
    if (!failure.hasResponse) return false;
    if (failure.status == 401) return true;
    if (failure.status != 403) return false;
    const auto body = json::parse(failure.body);
    if (!body || !body->is_object()) return false;
    const auto banned = body->find("is_banned");
    // Only a JSON true counts; 1, "true" or a missing key keeps the token.
    return banned != body->end() && banned->is_boolean() && banned->get<bool>();
}
