/*
 * Builds the recovery form and runs its single request. The button and the phone field's submit
 * signal both lead to requestCode(), which validates, shows the loading state, awaits the
 * repository and then moves on to the code page or reports the error. The page can be destroyed
 * while the request runs, so the coroutine checks a QPointer before it touches members again.
 */
#include "features/auth/pages/forgot_password_screen.h"

#include "core/errors/server_exception.h"
#include "core/routes/route_names.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/auth/widgets/auth_fields.h"
#include "features/auth/widgets/auth_form_frame.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

ForgotPasswordScreen::ForgotPasswordScreen(QWidget *parent)
    : Page(parent) {
    setWindowTitle(QStringLiteral("نسيت كلمة المرور"));
    setObjectName(QStringLiteral("ForgotPasswordScreen"));
    auto *frame = AuthFormFrame::fill(this);
    QVBoxLayout *column = frame->column();

    column->addWidget(AuthFields::illustration(QStringLiteral("forgot_password"), 200), 0, Qt::AlignHCenter);
    frame->addGap(24);
    column->addWidget(AuthFields::title(QStringLiteral("نسيت كلمة المرور؟")));
    frame->addGap(8);
    column->addWidget(AuthFields::subtitle(
        QStringLiteral("أدخل رقم هاتفك المسجل لدينا وسنقوم بإرسال رمز لاستعادة كلمة المرور الخاصة بك."), 15));
    frame->addGap(32);

    m_phone = AuthFields::phoneField();
    column->addWidget(m_phone);
    frame->addGap(28);

    m_send = new CustomButton(QStringLiteral("إرسال الرمز"), [this] { requestCode(); });
    column->addWidget(m_send);
    frame->addGap(12);

    auto *back = AuthFields::textButton(QStringLiteral("العودة إلى تسجيل الدخول"));
    connect(back, &QPushButton::clicked, this, [this] { AuthPages::closeOrSignIn(this); });
    column->addWidget(back, 0, Qt::AlignHCenter);

    // Submitting goes through the button's click, so both ways share the same handler.
    connect(m_phone, &CustomTextField::submitted, m_send, &QAbstractButton::click);
}

QCoro::Task<> ForgotPasswordScreen::requestCode() {
    // The loading state doubles as the guard against a second request while one is running.
    if (m_send->isLoading() || !m_phone->validate()) co_return;
    QPointer<Page> self(this);
    m_send->setLoading(true);
    // Read before the wait, so the code page gets the number the code was requested for even if
    // the field is edited meanwhile.
    const QString phone = AuthFields::phoneOf(m_phone);
    try {
        const QString message = co_await AuthPages::repository().forgotPassword(phone);
        if (!stillShown(self)) co_return;
        AppSnackbar::showSuccess(this, message);
        // Replacing takes this form off the stack, so going back from the code page does not
        // return to it. "isFromRegister" is false because the code serves recovery here.
        Navigator::root()->replace(Routes::otp,
                                   AuthPages::arguments("isFromRegister", false, "phone", phone));
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &e) {
        // The technical reason goes to the log only; the user sees the general text.
        qWarning().noquote() << "Recovery: code request failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    // This is also reached after the replacement above, when the page may already be gone, hence
    // the check on self.
    if (self) m_send->setLoading(false);
}
