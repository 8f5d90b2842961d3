#pragma once

#include "core/routes/navigator.h"
#include "core/routes/page.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class AuthRepository;

namespace AuthPages {

// What a page shows when a request fails without the server's own words (a malformed answer,
// an unexpected failure): the user learns that it failed and keeps everything typed.
inline const QString kUnexpectedError = QStringLiteral("حدث خطأ غير متوقع، حاول مجدداً");

// A route's argument map: arguments("phone", phone, "isFromRegister", true). (Braced lists
// inside coroutines trip g++ 12, hence the variadic form.)
inline void addArguments(QVariantMap &) {}
template <typename Value, typename... Rest>
void addArguments(QVariantMap &map, const char *key, const Value &value, const Rest &...rest) {
    map.insert(QString::fromLatin1(key), QVariant::fromValue(value));
    addArguments(map, rest...);
}
template <typename... Args> QVariantMap arguments(const Args &...args) {
    QVariantMap map;
    addArguments(map, args...);
    return map;
}

// The repository of the account endpoints, from the service container.
AuthRepository &repository();

// Closes the page; when it is the only one, sign-in takes its place so the window never empties.
void closeOrSignIn(Page *page);

} // namespace AuthPages
