/*
 * Takes a new password twice and sends it with the reset token received from the code page. On
 * success the whole page stack gives way to the success page, whose button leads to sign-in. On a
 * caught failure the page keeps its token and fields, so the user can try again without leaving
 * it.
 */
#include "features/auth/pages/reset_password_screen.h"

#include "core/errors/server_exception.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/success_screen.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/auth/widgets/auth_fields.h"
#include "features/auth/widgets/auth_form_frame.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

// A missing token becomes an empty string: the page opens all the same, and save() sends that
// empty text to the server.
ResetPasswordScreen *ResetPasswordScreen::fromArguments(const QVariantMap &arguments) {
    return new ResetPasswordScreen(
        RouteArguments::textOr(arguments, QStringLiteral("resetToken"), QString()));
}

// The token is only stored here; it is neither shown nor checked. The confirmation field is built
// from m_password, so the password field must be created before it.
ResetPasswordScreen::ResetPasswordScreen(const QString &resetToken, QWidget *parent)
    : Page(parent)
    , m_resetToken(resetToken) {
    setWindowTitle(QStringLiteral("كلمة مرور جديدة"));
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    auto *frame = AuthFormFrame::fill(this);
    QVBoxLayout *column = frame->column();

    column->addWidget(AuthFields::illustration(QStringLiteral("forgot_password"), 200), 0, Qt::AlignHCenter);
    frame->addGap(24);
    column->addWidget(AuthFields::title(QStringLiteral("كلمة مرور جديدة")));
    frame->addGap(8);
    column->addWidget(
        AuthFields::subtitle(QStringLiteral("الرجاء إدخال كلمة المرور الجديدة وتأكيدها لحماية حسابك."), 16));
    frame->addGap(32);

    m_password = AuthFields::newPasswordField(QStringLiteral("كلمة المرور الجديدة"),
                                              QStringLiteral("أدخل كلمة المرور الجديدة"),
                                              QStringLiteral("يجب أن لا تقل عن 6 أحرف"));
    column->addWidget(m_password);
    frame->addGap(16);

    m_confirmation =
        AuthFields::confirmationField(m_password, QStringLiteral("أعد إدخال كلمة المرور للتأكيد"));
    column->addWidget(m_confirmation);
    frame->addGap(28);

    m_save = new CustomButton(QStringLiteral("حفظ كلمة المرور"), [this] { save(); });
    column->addWidget(m_save);

    // Submitting either field presses the button, which keeps a single way into save().
    for (CustomTextField *field : {m_password, m_confirmation})
        connect(field, &CustomTextField::submitted, m_save, &QAbstractButton::click);
}

QCoro::Task<> ResetPasswordScreen::save() {
    // Stops when a request is already running or a field fails its validator; only then is the
    // loading state set.
    if (m_save->isLoading() || !CustomTextField::validateAll(this)) co_return;
    // The page can be closed while the answer is awaited, so self is tested before the page is
    // used again.
    QPointer<Page> self(this);
    m_save->setLoading(true);
    try {
        // The new password goes exactly as typed.
        const QString message =
            co_await AuthPages::repository().resetPassword(m_resetToken, m_password->text());
        if (!stillShown(self)) co_return;
        // Captures nothing, because it runs when this page is already gone. The navigator is
        // looked up at the moment of the press and may be null by then.
        const SuccessAction backToSignIn = [](QWidget *) {
            if (Navigator *navigator = Navigator::root()) navigator->pushAndRemoveAll(Routes::login);
        };
        // The arguments are key and value pairs. "message" carries the server's text or the
        // repository's own, and "onPressed" carries the action for the button.
        Navigator::root()->pushAndRemoveAll(Routes::success,
                                            AuthPages::arguments("title", QStringLiteral("تم التحديث بنجاح!"),
                                                                 "message", message, "buttonText",
                                                                 QStringLiteral("العودة لتسجيل الدخول"),
                                                                 "onPressed", backToSignIn));
        co_return; // this page has left the stack
    } catch (const ServerException &e) {
        // The server's own explanation is shown for its refusals; other errors are logged and get
        // the general text.
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Recovery: saving the password failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    // Only a caught failure gets here, since both ways out of a successful request return earlier.
    // It makes the button usable for another attempt.
    if (self) m_save->setLoading(false);
}
