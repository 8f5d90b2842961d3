/*
 * Keeps the signed-in member's state in one in-memory record, filled from the preferences and the
 * encrypted token store. init() loads it once; login(), logout() and the update methods then
 * change the stores and the record, and set the notifiers that other code follows. The plain
 * accessors read only the record, so until init() or login() has filled it they show a signed-out
 * state. Sign-in hooks run last, when the record and the notifiers are already set.
 */
#include "core/cache/auth_helper.h"

#include "core/utils/test_hooks.h"

#include "core/api/session_expiry.h"
#include "core/cache/preferences.h"
#include "core/cache/remembered_sign_in.h"
#include "core/cache/secure_cache_helper.h"
#include "core/cache/secure_store.h"
#include "core/utils/in_flight.h"

#include <functional>
#include <vector>

namespace Keys {
const QString isLoggedIn = QStringLiteral("is_logged_in");
const QString userId = QStringLiteral("user_id");
const QString userRole = QStringLiteral("user_role");
const QString userName = QStringLiteral("user_name");
const QString userPhone = QStringLiteral("user_phone");
const QString userPhoto = QStringLiteral("user_photo");
const QString userBio = QStringLiteral("user_bio");
const QString userEmail = QStringLiteral("user_email");
const QString userSpecialty = QStringLiteral("user_specialty");
const QString userStatus = QStringLiteral("user_status");
const QString profileComplete = QStringLiteral("is_profile_complete");
} // namespace Keys

bool Roles::isInstructor(const std::optional<QString> &role) {
    return role && (*role == captain || *role == teacher);
}

namespace {

// A default-made record means signed out with nothing loaded; `initialised` tells that apart from
// a finished load that found nobody signed in.
struct Fields {
    bool initialised = false;
    bool loggedIn = false;
    std::optional<QString> memberId, role, name, phone, photo, bio, specialty, status, token;
};

Fields &fields() {
    static Fields f;
    return f;
}

// The load of the stored state: callers that overlap it wait for its end instead of reading the
// stores again.
InFlight &loading() {
    static InFlight load;
    return load;
}

// Built on first use, so a hook can be added even from another file's static initialiser.
std::vector<std::function<void()>> &signedInHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// A hook must not add or clear hooks while this runs: either would invalidate the loop's
// iterators.
void notifySignedIn() {
    for (const auto &hook : signedInHooks())
        hook();
}

void storeIfPresent(const QString &key, const std::optional<QString> &value) {
    if (value) Preferences::setText(key, *value);
}

} // namespace

// Bio and specialty are trimmed before the test, so a bio of three spaces counts as missing; the
// photo only has to be non-empty.
bool AuthHelper::isProfileComplete(const std::optional<QString> &photo, const std::optional<QString> &bio,
                                   const std::optional<QString> &specialty) {
    return photo && !photo->isEmpty() && bio && !bio->trimmed().isEmpty() && specialty &&
           !specialty->trimmed().isEmpty();
}

QCoro::Task<> AuthHelper::init() {
    if (fields().initialised) co_return;
    if (loading().isRunning()) {
        co_await loading().join();
        co_return;
    }
    // Must be held across the co_await below: that suspension is where a second caller can enter
    // and has to find the load running.
    const InFlight::Scope running(loading());
    // Collected in a local record, so nobody sees a half-filled state while the token read is
    // suspended.
    Fields loaded;
    loaded.loggedIn = Preferences::flag(Keys::isLoggedIn);
    loaded.role = Preferences::text(Keys::userRole);
    loaded.memberId = Preferences::text(Keys::userId);
    loaded.name = Preferences::text(Keys::userName);
    loaded.phone = Preferences::text(Keys::userPhone);
    loaded.photo = Preferences::text(Keys::userPhoto);
    loaded.bio = Preferences::text(Keys::userBio);
    loaded.specialty = Preferences::text(Keys::userSpecialty);
    loaded.status = Preferences::text(Keys::userStatus);
    loaded.token = co_await SecureCacheHelper().getData();
    if (fields().initialised) // signed in (or reset) meanwhile: that state wins
        co_return;

    // Works the flag out only when a signed-in instructor's preferences lack it; a stored value is
    // left alone.
    if (loaded.loggedIn && Roles::isInstructor(loaded.role) && !Preferences::contains(Keys::profileComplete))
        Preferences::setFlag(Keys::profileComplete,
                             isProfileComplete(loaded.photo, loaded.bio, loaded.specialty));

    loaded.initialised = true;
    // The record is replaced before the notifiers are set, so code reacting to them reads the new
    // state through the accessors.
    fields() = loaded;
    roleNotifier()->setValue(loaded.role);
    photoNotifier()->setValue(loaded.photo);
    nameNotifier()->setValue(loaded.name);
    if (loaded.loggedIn) notifySignedIn();
}

// Writes the stores first and the record after. While the token write is suspended, the accessors
// still report the state from before this sign-in.
QCoro::Task<> AuthHelper::login(SignIn data) {
    Preferences::setFlag(Keys::isLoggedIn, true);
    Preferences::setText(Keys::userId, data.id);
    Preferences::setText(Keys::userRole, data.role);
    Preferences::setText(Keys::userName, data.name);
    Preferences::setText(Keys::userPhone, data.phone);
    if (data.token) co_await SecureCacheHelper().saveData(*data.token);
    storeIfPresent(Keys::userPhoto, data.photo);
    storeIfPresent(Keys::userBio, data.bio);
    storeIfPresent(Keys::userEmail, data.email);
    storeIfPresent(Keys::userSpecialty, data.specialty);
    if (data.status) {
        Preferences::setText(Keys::userStatus, *data.status);
        fields().status = data.status;
    }
    // Anyone but an instructor counts as complete: without a photo, a student gets true and an
    // instructor false.
    const bool instructor = Roles::isInstructor(data.role);
    Preferences::setFlag(Keys::profileComplete,
                         !instructor || isProfileComplete(data.photo, data.bio, data.specialty));
    Preferences::store().sync();

    Fields &f = fields();
    f.loggedIn = true;
    f.memberId = data.id;
    f.role = data.role;
    f.name = data.name;
    f.phone = data.phone;
    f.token = data.token;
    f.photo = data.photo;
    f.bio = data.bio;
    f.specialty = data.specialty;
    roleNotifier()->setValue(data.role);
    photoNotifier()->setValue(data.photo);
    nameNotifier()->setValue(data.name);
    // Rearmed before the hooks run, so a refused request that a hook started can end this new
    // session.
    SessionExpiry::instance()->rearm();
    notifySignedIn();
}

// The record and notifiers are cleared before the first suspension, so the member appears signed
// out at once, however long the secure stores take.
QCoro::Task<> AuthHelper::logout() {
    Preferences::clear();
    // Carried over the wipe: otherwise the next init() would load the stores again, perhaps while
    // the token is still being removed.
    const bool initialised = fields().initialised;
    fields() = Fields{};
    fields().initialised = initialised;
    roleNotifier()->setValue(std::nullopt);
    photoNotifier()->setValue(std::nullopt);
    nameNotifier()->setValue(std::nullopt);
    co_await SecureCacheHelper().removeData();
    // The remembered phone and flag went with the preferences: the password goes with them.
    co_await SecureStore::remove(RememberedSignIn::kPassword);
}

// Waits for the load first, so unlike loggedIn() the answer does not depend on an earlier init().
QCoro::Task<bool> AuthHelper::isLoggedIn() {
    co_await init();
    co_return fields().loggedIn;
}

QCoro::Task<std::optional<QString>> AuthHelper::getMemberId() {
    co_await init();
    co_return std::optional<QString>(fields().memberId); // a copy: the field must stay
}

// An absent status equals no text, so this is false until a status is known.
bool AuthHelper::isPendingOtp() {
    return fields().status == Statuses::pending;
}

namespace {
// An instructor's flag follows their record; a student's stays as sign-in set it.
void refreshProfileComplete() {
    // Judges the record, not the stores, so callers must update their fields before calling this.
    const Fields &f = fields();
    if (!f.loggedIn || !Roles::isInstructor(f.role)) return;
    Preferences::setFlag(Keys::profileComplete, AuthHelper::isProfileComplete(f.photo, f.bio, f.specialty));
}
} // namespace

// An absent photo changes nothing, but an empty one is stored and makes an instructor's profile
// incomplete.
void AuthHelper::updatePhoto(const std::optional<QString> &photo) {
    if (!photo) return;
    Preferences::setText(Keys::userPhoto, *photo);
    fields().photo = photo;
    refreshProfileComplete();
    photoNotifier()->setValue(photo);
}

void AuthHelper::updateProfile(const ProfileEdit &edit) {
    Fields &f = fields();
    if (edit.name) {
        Preferences::setText(Keys::userName, *edit.name);
        f.name = edit.name;
    }
    if (edit.bio) {
        Preferences::setText(Keys::userBio, *edit.bio);
        f.bio = edit.bio;
    }
    if (edit.specialty) {
        Preferences::setText(Keys::userSpecialty, *edit.specialty);
        f.specialty = edit.specialty;
    }
    // Runs once, after every present value is in the record: an instructor who edits bio and
    // specialty together is judged on both new texts.
    refreshProfileComplete();
    if (edit.name) nameNotifier()->setValue(edit.name);
}

bool AuthHelper::initialised() {
    return fields().initialised;
}
bool AuthHelper::loggedIn() {
    return fields().loggedIn;
}
// This and the accessors below return references into the record itself, which a load, sign-in or
// logout overwrites. Copy the value before suspending if it must stay the same.
const std::optional<QString> &AuthHelper::memberId() {
    return fields().memberId;
}
const std::optional<QString> &AuthHelper::role() {
    return fields().role;
}
const std::optional<QString> &AuthHelper::name() {
    return fields().name;
}
const std::optional<QString> &AuthHelper::phone() {
    return fields().phone;
}
const std::optional<QString> &AuthHelper::photo() {
    return fields().photo;
}
const std::optional<QString> &AuthHelper::bio() {
    return fields().bio;
}
const std::optional<QString> &AuthHelper::specialty() {
    return fields().specialty;
}
const std::optional<QString> &AuthHelper::status() {
    return fields().status;
}
const std::optional<QString> &AuthHelper::token() {
    return fields().token;
}

TextNotifier *AuthHelper::roleNotifier() {
    static TextNotifier notifier;
    return &notifier;
}

TextNotifier *AuthHelper::photoNotifier() {
    static TextNotifier notifier;
    return &notifier;
}

TextNotifier *AuthHelper::nameNotifier() {
    static TextNotifier notifier;
    return &notifier;
}

TextNotifier *AuthHelper::currentRouteNotifier() {
    static TextNotifier notifier;
    return &notifier;
}

namespace {
// The QPointer turns null when the navigator is destroyed, so navigatorKey() then returns null
// instead of a dangling pointer.
QPointer<QObject> &navigatorSlot() {
    static QPointer<QObject> navigator;
    return navigator;
}
} // namespace

QObject *AuthHelper::navigatorKey() {
    return navigatorSlot();
}
void AuthHelper::setNavigatorKey(QObject *navigator) {
    navigatorSlot() = navigator;
}

// Adding a hook does not call it, even if someone is already signed in; it first runs at the next
// sign-in or completed load.
void AuthHelper::addSignedInHook(std::function<void()> hook) {
    signedInHooks().push_back(std::move(hook));
}

void AuthHelper::clearSignedInHooks() {
    signedInHooks().clear();
}

// Unlike logout(), this drops `initialised` too, so the next init() reads the stores again. The
// hooks and the navigator stay in place.
void AuthHelper::resetForTests() {
    fields() = Fields{};
    loading().resetForTests();
    roleNotifier()->setValue(std::nullopt);
    photoNotifier()->setValue(std::nullopt);
    nameNotifier()->setValue(std::nullopt);
    currentRouteNotifier()->setValue(std::nullopt);
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("AuthHelper", [] { AuthHelper::resetForTests(); });
} // namespace
