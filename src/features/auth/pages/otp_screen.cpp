/*
 * Builds the code page and runs its three requests: confirming the code, sending it again and
 * dropping a registration. One flag, m_isFromRegister, picks the repository call and the next
 * page: home after a registration, the new-password page with a reset token after a recovery
 * request. The requests are coroutines that share the verify button's loading state, so none of
 * them starts while another has set it. Each keeps a QPointer to the page, because the page can be
 * destroyed while an answer is awaited.
 */
#include "features/auth/pages/otp_screen.h"

#include "core/theme/app_style.h"

#include "core/cache/auth_helper.h"
#include "core/errors/server_exception.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/phone_number.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/auth/widgets/auth_dialogs.h"
#include "features/auth/widgets/auth_fields.h"
#include "features/auth/widgets/auth_form_frame.h"
#include "features/auth/widgets/otp_code_input.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

// Missing arguments fall back to an empty phone and two false flags. With an empty phone the page
// still opens, but the number line stays hidden and resend() and cancelRegistration() return at
// once.
OtpScreen *OtpScreen::fromArguments(const QVariantMap &arguments) {
    return new OtpScreen(RouteArguments::textOr(arguments, QStringLiteral("phone"), QString()),
                         RouteArguments::boolOr(arguments, QStringLiteral("isFromRegister"), false),
                         RouteArguments::boolOr(arguments, QStringLiteral("autoResend"), false));
}

// The flow is fixed here for the life of the page: the button for correcting the number is built
// only for a registration, and m_cancel stays null otherwise.
OtpScreen::OtpScreen(const QString &phone, bool isFromRegister, bool autoResend, QWidget *parent)
    : Page(parent)
    , m_phone(phone)
    , m_isFromRegister(isFromRegister)
    , m_autoResend(autoResend) {
    setWindowTitle(QStringLiteral("رمز التحقق"));
    setObjectName(QStringLiteral("OtpScreen"));
    auto *frame = AuthFormFrame::fill(this);
    QVBoxLayout *column = frame->column();

    column->addWidget(AuthFields::illustration(QStringLiteral("otp"), 200), 0, Qt::AlignHCenter);
    frame->addGap(24);
    column->addWidget(AuthFields::title(QStringLiteral("تأكيد الحساب")));
    frame->addGap(8);
    column->addWidget(AuthFields::subtitle(
        QStringLiteral("أدخل الرمز المكون من 6 أرقام الذي أرسلناه إلى رقم هاتفك عبر واتساب."), 16));
    // The number read left to right inside the Arabic line.
    m_sentTo = AuthFields::subtitle(
        QStringLiteral("الرقم: ") + QChar(0x2066) + PhoneNumber::masked(m_phone) + QChar(0x2069), 15);
    m_sentTo->setObjectName(QStringLiteral("OtpSentTo"));
    column->addWidget(m_sentTo);
    m_sentTo->setVisible(!m_phone.isEmpty()); // once in the page, or it would open as a window of its own
    frame->addGap(32);

    m_code = new OtpCodeInput;
    column->addWidget(m_code);
    frame->addGap(32);

    // The returned task is dropped on purpose: a QCoro task starts running when called and goes on
    // to its end without being kept. This is why verify() has to handle its own errors.
    m_verify = new CustomButton(QStringLiteral("تحقق"), [this] { verify(); });
    column->addWidget(m_verify);
    frame->addGap(16);

    m_resend = AuthFields::textButton(QStringLiteral("إعادة إرسال"));
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });
    column->addWidget(AuthFields::noteWithAction(QStringLiteral("لم تستلم الرمز؟"), m_resend));

    if (m_isFromRegister) {
        frame->addGap(8);
        m_cancel = AuthFields::textButton(QStringLiteral("هل كتبت رقم الهاتف بشكل خاطئ؟ تعديل الرقم"));
        m_cancel->setObjectName(QStringLiteral("cancelRegistration"));
        QFont underlined = m_cancel->font();
        underlined.setUnderline(true);
        m_cancel->setFont(underlined);
        AppStyle::setTone(m_cancel, AppStyle::Tone::Error);
        connect(m_cancel, &QPushButton::clicked, this, [this] { cancelRegistration(); });
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    }

    // Submitting from the code input goes through the button, so it takes the same path as a press
    // and does nothing while the button is disabled.
    connect(m_code, &OtpCodeInput::submitted, m_verify, &QAbstractButton::click);
}

bool OtpScreen::isLoading() const {
    return m_verify->isLoading();
}

void OtpScreen::setLoading(bool loading) {
    m_verify->setLoading(loading);
    m_resend->setEnabled(!loading);
    // Null in the recovery flow, where the button was never made.
    if (m_cancel) m_cancel->setEnabled(!loading);
}

void OtpScreen::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    m_code->setFocus();
    // Once per page, after the first frame has been drawn.
    if (m_autoResend && !m_autoResendDone) {
        // Set before the timer is started, so hiding and showing the page again cannot ask for a
        // second code.
        m_autoResendDone = true;
        // With the page as its context the timer is dropped if the page is destroyed first. The
        // zero delay lets showEvent() return before the request starts.
        QTimer::singleShot(0, this, [this] { resend(); });
    }
}

// The code is checked for length before anything is sent. The two flows then differ in what the
// server's answer yields: a registration leaves the user signed in by the repository, while
// recovery yields only a token that the next page needs.
QCoro::Task<> OtpScreen::verify() {
    if (isLoading()) co_return;
    const QString code = m_code->code();
    if (code.size() != OtpCodeInput::kLength) {
        AppSnackbar::showError(this, QStringLiteral("يرجى إدخال الحقل كاملًا ومحاولة التأكيد"));
        co_return;
    }
    // Taken before the first await. After an await, this may point to a destroyed page, so self
    // has to be tested before a member is touched.
    QPointer<Page> self(this);
    setLoading(true);
    try {
        if (m_isFromRegister) {
            // Returns nothing to read here: the repository has already stored the signed-in user
            // when this line completes.
            co_await AuthPages::repository().verifyRegisterOtp(m_phone, code);
            if (!stillShown(self)) co_return;
            AppSnackbar::showSuccess(this, QStringLiteral("تم تفعيل الحساب بنجاح"));
            // Every role starts at home here; an instructor reaches the dashboard from there.
            Navigator::root()->pushAndRemoveAll(Routes::home);
        } else {
            const QString resetToken = co_await AuthPages::repository().verifyOtp(m_phone, code);
            if (!stillShown(self)) co_return;
            AppSnackbar::showSuccess(this, QStringLiteral("تم التحقق بنجاح"));
            // Replaces only this page and hands the token on under "resetToken", the key that
            // ResetPasswordScreen::fromArguments() reads.
            Navigator::root()->replace(Routes::resetPassword, AuthPages::arguments("resetToken", resetToken));
        }
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Code: verification failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    // Reached after a caught error and also after navigation, which may already have destroyed the
    // page; self is null in that case.
    if (self) setLoading(false);
}

// Used by the resend button and by the automatic first request from showEvent(). It is skipped
// without a message when there is no number or a request is running.
QCoro::Task<> OtpScreen::resend() {
    if (m_phone.isEmpty() || isLoading()) co_return;
    QPointer<Page> self(this);
    setLoading(true);
    try {
        QString message;
        // Recovery has no resend endpoint of its own here: asking for the code again repeats the
        // forgot-password request. Both calls return the text to show.
        if (m_isFromRegister)
            message = co_await AuthPages::repository().resendRegisterOtp(m_phone);
        else
            message = co_await AuthPages::repository().forgotPassword(m_phone);
        if (stillShown(self)) AppSnackbar::showSuccess(this, message);
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Code: resend failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    if (self) setLoading(false);
}

// Asks first, then cancels on the server, clears the local sign-in and returns to an empty
// registration page. The loading state starts only after the user agrees, so leaving at the dialog
// has nothing to reset.
QCoro::Task<> OtpScreen::cancelRegistration() {
    if (!m_isFromRegister || m_phone.isEmpty() || isLoading()) co_return;
    QPointer<Page> self(this);
    try {
        const std::optional<bool> confirmed =
            co_await OverlayHost::of(this)->showDialog<bool>(new CancelRegistrationDialog(m_phone));
        // An empty optional, meaning no answer was given, counts as a refusal.
        if (!stillShown(self) || !confirmed.value_or(false)) co_return;
        setLoading(true);
        // The server comes first: if this call throws, logout() is not reached and the local state
        // stays as it was.
        co_await AuthPages::repository().cancelRegisterAccount(m_phone);
        co_await AuthHelper::logout();
        if (stillShown(self)) {
            AppSnackbar::showSuccess(this, QStringLiteral("تمت إعادة ضبط التسجيل بنجاح"));
            Navigator::root()->pushAndRemoveAll(Routes::registration);
        }
    } catch (const std::exception &e) {
        // The details go to the log, and the user sees the general text instead of the exception's
        // own.
        qWarning().noquote() << "Code: cancelling the registration failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    if (self) setLoading(false);
}
