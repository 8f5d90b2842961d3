#pragma once

#include <QString>

// What "تذكرني" keeps on this computer: the phone and the flag in the preferences, the password
// in the encrypted store. Kept, or forgotten, together.
namespace RememberedSignIn {
inline const QString kPhone = QStringLiteral("saved_phone");
inline const QString kPassword = QStringLiteral("saved_password");
inline const QString kFlag = QStringLiteral("remember_me");
} // namespace RememberedSignIn
