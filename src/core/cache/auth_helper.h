#pragma once

#include "core/utils/text_notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace Roles {
inline const QString captain = QStringLiteral("كابتن");
inline const QString teacher = QStringLiteral("معلم");
inline const QString student = QStringLiteral("طالب");
bool isInstructor(const std::optional<QString> &role);
} // namespace Roles

namespace Statuses {
inline const QString pending = QStringLiteral("معلق");
inline const QString active = QStringLiteral("نشط");
} // namespace Statuses

// Who is signed in: process-wide fields mirrored in the preferences store, with the bearer token
// in the encrypted store. Also owns the three shared handles (role, current route, page stack).
class AuthHelper {
public:
    struct SignIn {
        QString id;
        QString name;
        QString phone;
        QString role;
        std::optional<QString> token;
        std::optional<QString> photo;
        std::optional<QString> bio;
        std::optional<QString> email;
        std::optional<QString> specialty;
        std::optional<QString> status;
    };

    static QCoro::Task<> init();
    static QCoro::Task<> login(SignIn data);
    static QCoro::Task<> logout();
    static QCoro::Task<bool> isLoggedIn();
    static QCoro::Task<std::optional<QString>> getMemberId();
    static bool isPendingOtp();
    static void updatePhoto(const std::optional<QString> &photo);
    // The signed-in user changed their own record: the present values replace the stored ones
    // (an empty text included), and an instructor's "is_profile_complete" is worked out again.
    struct ProfileEdit {
        std::optional<QString> name, bio, specialty;
    };
    static void updateProfile(const ProfileEdit &edit);

    static bool isProfileComplete(const std::optional<QString> &photo, const std::optional<QString> &bio,
                                  const std::optional<QString> &specialty);

    // Fields (read-only outside the operations above).
    static bool initialised();
    static bool loggedIn();
    static const std::optional<QString> &memberId();
    static const std::optional<QString> &role();
    static const std::optional<QString> &name();
    static const std::optional<QString> &phone();
    static const std::optional<QString> &photo();
    static const std::optional<QString> &bio();
    static const std::optional<QString> &specialty();
    static const std::optional<QString> &status();
    static const std::optional<QString> &token();

    static TextNotifier *roleNotifier();
    // The signed-in user's picture: the header redraws the user's avatar when it changes.
    static TextNotifier *photoNotifier();
    // The signed-in user's name: the dashboard frame's user block follows it.
    static TextNotifier *nameNotifier();
    static TextNotifier *currentRouteNotifier();
    // The root's page stack (a Navigator); reachable from anywhere without a page context.
    static QObject *navigatorKey();
    static void setNavigatorKey(QObject *navigator);

    // Called after the fields are loaded for a signed-in user and after every sign-in, in the
    // order added. The notification service and the lesson progress queue install themselves
    // here; nothing is waited for.
    static void addSignedInHook(std::function<void()> hook);
    // Tests: no hook any more.
    static void clearSignedInHooks();

    // Tests: forget everything held in memory (not the stores).
    static void resetForTests();
};
