/*
 * Builds the sign-in form, fills in remembered credentials and carries a sign-in through to the
 * next page. signIn() validates, stores or forgets the credentials, calls the repository and picks
 * the route from the resulting session state. A server refusal goes to explainRefusal(), which
 * shows a snackbar or a device dialog, and the dialog can lead on to requestNewDevice(). These
 * coroutines share the page's widgets and can outlive the page, so they check a QPointer after
 * waiting.
 */
#include "features/auth/pages/login_screen.h"

#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_store.h"
#include "core/errors/server_exception.h"
#include "core/routes/route_names.h"
#include "core/routes/session_guard.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/auth/widgets/app_logo.h"
#include "features/auth/widgets/auth_dialogs.h"
#include "features/auth/widgets/auth_fields.h"
#include "features/auth/widgets/auth_form_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString kRequiredPassword = QStringLiteral("يرجى إدخال كلمة المرور");

// What the device dialog shows for one kind of refusal; offerRequest is handed to the dialog to
// decide whether a new device can be requested from it.
struct DeviceRefusal {
    QString title;
    QString message; // empty: the server's own message
    bool offerRequest;
};

// Maps the server's error code to a dialog. A missing code equals none of the strings, so it ends
// in nullopt like an unknown one, and the caller falls back to a snackbar.
std::optional<DeviceRefusal> refusalFor(const std::optional<QString> &code) {
    if (code == QStringLiteral("DEVICE_MISMATCH"))
        return DeviceRefusal{QStringLiteral("🔒 جهاز غير معتمد"),
                             QStringLiteral("حسابك مرتبط بجهاز آخر.\n\nتواصل مع الإدارة لطلب تغيير الجهاز أو "
                                            "إضافة جهاز جديد."),
                             true};
    if (code == QStringLiteral("DEVICE_TYPE_MISMATCH"))
        return DeviceRefusal{QStringLiteral("🔒 نوع جهاز مختلف"), QString(), false};
    if (code == QStringLiteral("DEVICE_PENDING"))
        return DeviceRefusal{QStringLiteral("⏳ جهازك قيد المراجعة"),
                             QStringLiteral("تم إرسال طلب ربط جهازك.\nيرجى انتظار موافقة المدير للاستمرار."),
                             false};
    return std::nullopt;
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent)
    : Page(parent) {
    setWindowTitle(QStringLiteral("تسجيل الدخول"));
    setObjectName(QStringLiteral("LoginScreen"));
    auto *frame = AuthFormFrame::fill(this);
    QVBoxLayout *column = frame->column();

    column->addWidget(new AppLogo(100), 0, Qt::AlignHCenter);
    frame->addGap(24);
    column->addWidget(AuthFields::title(QStringLiteral("مرحباً بك مجدداً!")));
    frame->addGap(8);
    column->addWidget(AuthFields::subtitle(QStringLiteral("قم بتسجيل الدخول للاستمرار"), 16));
    frame->addGap(32);

    m_phone = AuthFields::phoneField();
    column->addWidget(m_phone);
    frame->addGap(16);
    m_password = AuthFields::passwordField(QStringLiteral("كلمة المرور"), QStringLiteral("أدخل كلمة المرور"),
                                           [](const QString &text) -> std::optional<QString> {
                                               // Only an empty field is rejected here; nullopt
                                               // means the text is valid.
                                               if (text.isEmpty()) return kRequiredPassword;
                                               return std::nullopt;
                                           });
    m_password->setObjectName(QStringLiteral("passwordField"));
    column->addWidget(m_password);
    frame->addGap(8);

    auto *options = new QHBoxLayout;
    m_remember = new QCheckBox(QStringLiteral("تذكرني"));
    m_remember->setFont(AppTypography::bodyMedium());
    m_remember->setCursor(Qt::PointingHandCursor);
    options->addWidget(m_remember);
    options->addStretch(1);
    auto *forgot = AuthFields::textButton(QStringLiteral("نسيت كلمة المرور؟"));
    // The page stays on the stack below the pushed one, so what was typed is still there on
    // return.
    connect(forgot, &QPushButton::clicked, this, [] {
        if (Navigator *navigator = Navigator::root()) navigator->push(Routes::forgotPassword);
    });
    options->addWidget(forgot);
    column->addLayout(options);
    frame->addGap(24);

    m_signIn = new CustomButton(QStringLiteral("تسجيل الدخول"), [this] { signIn(); });
    column->addWidget(m_signIn);
    frame->addGap(16);

    auto *create = AuthFields::textButton(QStringLiteral("إنشاء حساب"));
    connect(create, &QPushButton::clicked, this, [] {
        if (Navigator *navigator = Navigator::root()) navigator->push(Routes::registration);
    });
    column->addWidget(AuthFields::noteWithAction(QStringLiteral("ليس لديك حساب؟"), create));

    connect(m_phone, &CustomTextField::submitted, m_signIn, &QAbstractButton::click);
    connect(m_password, &CustomTextField::submitted, m_signIn, &QAbstractButton::click);
    // Qt can only order widgets that share a window, so both fields must already be in the page's
    // layout.
    setTabOrder(m_phone, m_password);

    // Needs the fields and the checkbox built above. The coroutine runs at once up to its first
    // wait, so the checkbox and phone are set before the constructor returns; the password may
    // follow later.
    restoreRemembered();
}

// The button holds the loading state, so there is no second flag to keep in step with it.
bool LoginScreen::isLoading() const {
    return m_signIn->isLoading();
}

void LoginScreen::setLoading(bool loading) {
    m_signIn->setLoading(loading);
}

QCoro::Task<> LoginScreen::restoreRemembered() {
    QPointer self(this);
    m_remember->setChecked(Preferences::flag(kRememberMe, false));
    m_phone->setText(Preferences::text(kSavedPhone).value_or(QString()));
    // Nobody awaits this task, so a failure has to be handled here. The field then simply stays as
    // it is and the user types the password.
    try {
        const std::optional<QString> password = co_await SecureStore::read(kSavedPassword);
        // Whatever the user typed meanwhile stays.
        if (self && password && self->m_password->text().isEmpty()) self->m_password->setText(*password);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Login: remembered password not available:" << e.what();
    }
}

// The texts are taken by value, so the coroutine owns its copies across the wait.
QCoro::Task<> LoginScreen::rememberCredentials(QString phone, QString password, bool remember) {
    if (remember) {
        Preferences::setText(kSavedPhone, phone);
        Preferences::setFlag(kRememberMe, true);
        // The password goes to SecureStore, apart from the phone and the flag, which are kept in
        // Preferences. The key must match the one restoreRemembered() reads.
        co_await SecureStore::write(kSavedPassword, password);
    } else {
        // Signing in with the box unticked also clears what an earlier sign-in stored.
        Preferences::remove(kSavedPhone);
        Preferences::setFlag(kRememberMe, false);
        co_await SecureStore::remove(kSavedPassword);
    }
}

QCoro::Task<> LoginScreen::signIn() {
    // Enter in either field and the button all arrive here, so a running sign-in must turn further
    // calls away before validation.
    if (isLoading() || !CustomTextField::validateAll(this)) co_return;
    QPointer<Page> self(this);
    setLoading(true);
    // All three values are read before the first wait, so later edits cannot make the stored and
    // the sent credentials differ.
    const QString phone = m_phone->text();
    const QString password = m_password->text();
    const QString number = AuthFields::phoneOf(m_phone); // remembered as typed, sent in one form
    try {
        // This happens before the server has answered, so the credentials are remembered even when
        // the login is then refused. An exception from the store ends in the general handler
        // below, and no login request is sent.
        co_await rememberCredentials(phone, password, m_remember->isChecked());
        if (!stillShown(self)) co_return;
        const AuthRepository::LoginResult result =
            co_await AuthPages::repository().login(number, password.trimmed());
        // Asked again after the second wait: the user may have left in the meantime, and a late
        // answer must not navigate away from another page.
        if (!stillShown(self)) co_return;
        Navigator *navigator = Navigator::root();
        // The order of the cases matters. An outstanding code check comes first, so the return
        // route is not taken before the account is confirmed; a return route in turn wins over the
        // start page for the role.
        if (AuthHelper::isPendingOtp()) {
            // Pushed, not replaced, so the sign-in page remains underneath while the code is
            // entered.
            navigator->push(Routes::otp, AuthPages::arguments("phone", number, "isFromRegister", true,
                                                              "autoResend", true));
        } else if (const auto back = SignInReturn::take(AuthHelper::memberId())) {
            // Leads back to the stored route with its own arguments, looked up for the member who
            // has just signed in.
            navigator->replace(back->route, back->arguments);
        } else if (Roles::isInstructor(result.role)) {
            navigator->replace(Routes::captainDashboard);
        } else {
            navigator->replace(Routes::home);
        }
    } catch (const ServerException &refusal) {
        // Not awaited, so the loading state below ends while the dialog is open. The exception is
        // passed by value because the caught object does not outlive this handler.
        if (stillShown(self)) explainRefusal(refusal);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Login: sign-in failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    // Success and failure both come through here. Navigation may have destroyed the page, so self
    // is tested before the button is touched.
    if (self) setLoading(false);
}

// Runs on its own while the page goes on (the loading state ends as the dialog opens).
QCoro::Task<> LoginScreen::explainRefusal(ServerException refusal) {
    const std::optional<DeviceRefusal> device = refusalFor(refusal.errorCode());
    // Refusals unrelated to the device, such as one without an error code, need no decision from
    // the user, so the server's message in a snackbar is enough.
    if (!device) {
        AppSnackbar::showError(this, refusal.message());
        co_return;
    }
    QPointer self(this);
    try {
        // DEVICE_TYPE_MISMATCH has an empty text of its own, so its dialog shows the server's
        // message; the other two codes show their fixed text.
        const QString message = device->message.isEmpty() ? refusal.message() : device->message;
        DialogOptions options;
        options.dismissable = false; // a click beside it does not close it; Escape and "حسناً" do
        // The coroutine waits here until the dialog closes. The optional is empty when it closes
        // without a result, which value_or(false) below treats as a no.
        const std::optional<bool> wantsRequest = co_await OverlayHost::of(this)->showDialog<bool>(
            new DeviceRefusalDialog(device->title, message, device->offerRequest), options);
        // The page can disappear while the dialog is open, so self is tested before a member
        // function is called on it.
        if (self && wantsRequest.value_or(false)) co_await self->requestNewDevice();
    } catch (const std::exception &e) {
        // signIn() does not wait for this task, so an exception that left it would reach no
        // handler there.
        qWarning().noquote() << "Login: device dialog failed:" << e.what();
    }
}

// Sends the request for the new device and reports the outcome in a snackbar. Both failure paths
// end here, so the awaiting explainRefusal() gets no exception from a failed request.
QCoro::Task<> LoginScreen::requestNewDevice() {
    QPointer<Page> self(this);
    try {
        co_await AuthPages::repository().requestNewDevice();
        // If the user has moved on, the result is dropped silently; the request itself has already
        // been made.
        if (stillShown(self))
            AppSnackbar::showSuccess(this,
                                     QStringLiteral("تم إرسال طلب إضافة الجهاز، يرجى انتظار موافقة المدير"));
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &) {
        if (stillShown(self)) AppSnackbar::showError(this, QStringLiteral("حدث خطأ، يرجى المحاولة مجدداً"));
    }
}
