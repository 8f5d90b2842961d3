/*
 * Shows the registration form and turns a valid one into a new account. A press of the button, or
 * submitting any of the four fields, leads to createAccount(), which validates the form, sends it
 * and then replaces this page with the code page. The phone number travels on as a route argument,
 * since the code page needs it for its own requests. The page stays open with its contents after a
 * failed request, so the user can correct it and try again.
 */
#include "features/auth/pages/register_screen.h"

#include "core/errors/server_exception.h"
#include "core/routes/route_names.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/auth/widgets/app_logo.h"
#include "features/auth/widgets/auth_fields.h"
#include "features/auth/widgets/auth_form_frame.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
using Check = std::optional<QString>;
} // namespace

// The order of creation matters for the two password fields: the confirmation is built from
// m_password, which therefore has to exist first.
RegisterScreen::RegisterScreen(QWidget *parent)
    : Page(parent) {
    setWindowTitle(QStringLiteral("إنشاء حساب"));
    setObjectName(QStringLiteral("RegisterScreen"));
    auto *frame = AuthFormFrame::fill(this);
    QVBoxLayout *column = frame->column();

    column->addWidget(new AppLogo(80, 5), 0, Qt::AlignHCenter);
    frame->addGap(20);
    column->addWidget(AuthFields::title(QStringLiteral("إنشاء حساب جديد")));
    frame->addGap(8);
    column->addWidget(AuthFields::subtitle(QStringLiteral("يرجى ملء البيانات التالية لإكمال التسجيل"), 16));
    frame->addGap(28);

    m_username = new CustomTextField(QStringLiteral("اسم المستخدم"), QStringLiteral("أدخل اسمك الكامل"));
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setLeadingIcon(QStringLiteral("person"));
    // The validator returns the error text to show, or nullopt when the field is acceptable.
    m_username->setValidator([](const QString &text) -> Check {
        if (text.isEmpty()) return QStringLiteral("يرجى إدخال اسم المستخدم");
        return std::nullopt;
    });
    column->addWidget(m_username);
    frame->addGap(16);

    m_phone = AuthFields::phoneField();
    column->addWidget(m_phone);
    frame->addGap(16);

    m_password =
        AuthFields::newPasswordField(QStringLiteral("كلمة المرور"), QStringLiteral("أدخل كلمة المرور"),
                                     QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));
    column->addWidget(m_password);
    frame->addGap(16);

    m_confirmation = AuthFields::confirmationField(m_password, QStringLiteral("أعد إدخال كلمة المرور"));
    column->addWidget(m_confirmation);
    // Each field gets a filter object of its own, and both take the same kind, so that whatever
    // can be typed in one can be repeated in the other.
    for (CustomTextField *field : {m_password, m_confirmation})
        field->setInputFilters({new PasswordCharacterFilter});
    frame->addGap(28);

    m_create = new CustomButton(QStringLiteral("إنشاء الحساب"), [this] { createAccount(); });
    column->addWidget(m_create);
    frame->addGap(16);

    auto *signIn = AuthFields::textButton(QStringLiteral("تسجيل الدخول"));
    connect(signIn, &QPushButton::clicked, this, [this] { AuthPages::closeOrSignIn(this); });
    column->addWidget(AuthFields::noteWithAction(QStringLiteral("لديك حساب بالفعل؟"), signIn));

    // Clicking the button instead of calling createAccount() directly means a disabled button also
    // blocks submission from the keyboard.
    for (CustomTextField *field : {m_username, m_phone, m_password, m_confirmation})
        connect(field, &CustomTextField::submitted, m_create, &QAbstractButton::click);
}

QCoro::Task<> RegisterScreen::createAccount() {
    // The loading test comes first, so a second submission during a request does not run the
    // validators again.
    if (m_create->isLoading() || !CustomTextField::validateAll(this)) co_return;
    QPointer<Page> self(this);
    m_create->setLoading(true);
    // Read once before the await: the number registered and the number given to the code page stay
    // the same even if the field is edited meanwhile.
    const QString phone = AuthFields::phoneOf(m_phone);
    try {
        // Outer spaces are dropped from the name and the password: "  Sara Ali " is sent as "Sara
        // Ali".
        const QString message = co_await AuthPages::repository().register_(
            m_username->text().trimmed(), phone, m_password->text().trimmed());
        if (!stillShown(self)) co_return;
        AppSnackbar::showSuccess(this, message);
        // "autoResend" is left out, so the code page reads it as false and does not ask for
        // another code when it opens.
        Navigator::root()->replace(Routes::otp, AuthPages::arguments("isFromRegister", true, "phone", phone));
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Register: failed:" << e.what();
        if (stillShown(self)) AppSnackbar::showError(this, AuthPages::kUnexpectedError);
    }
    // The page may have been destroyed during the request or by the replacement, hence the test
    // before using m_create.
    if (self) m_create->setLoading(false);
}
