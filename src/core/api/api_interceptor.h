#pragma once

#include "core/api/http_transfer.h"

#include <QNetworkRequest>

#include <QCoroTask>

// Adds the signed-in user's bearer token to every request and drops the stored token when the
// server refuses it (401) or reports the account banned (403 with "is_banned": true). Dropping
// the token is all it does: the signed-in state stays as it is.
class ApiInterceptor {
public:
    virtual ~ApiInterceptor() = default;

    // Sets "Content-Type: application/json" unless the body is a multipart form (the client sets
    // that content type with its boundary), and "Authorization: Bearer <token>" when a token is
    // stored and not empty. The token is read from the encrypted store for every request.
    virtual QCoro::Task<QNetworkRequest> onRequest(QNetworkRequest request, bool multipartBody);

    // Called with every failed exchange before it is turned into an exception.
    virtual QCoro::Task<> onError(HttpResult failure);

    static bool isTokenRefused(const HttpResult &failure);
};
