#pragma once

#include "core/routes/page.h"

#include <QCoroTask>

class CustomButton;
class CustomTextField;

// The last step of password recovery: the new password, set with the reset token the code page
// obtained, ending on the success page with sign-in as the only page behind it.
class ResetPasswordScreen : public Page {
    Q_OBJECT
public:
    explicit ResetPasswordScreen(const QString &resetToken, QWidget *parent = nullptr);

    // The route's arguments: "resetToken" (text; empty when missing).
    static ResetPasswordScreen *fromArguments(const QVariantMap &arguments);

    CustomTextField *passwordField() const { return m_password; }
    CustomTextField *confirmationField() const { return m_confirmation; }
    CustomButton *saveButton() const { return m_save; }

private:
    QCoro::Task<> save();

    QString m_resetToken;
    CustomTextField *m_password = nullptr;
    CustomTextField *m_confirmation = nullptr;
    CustomButton *m_save = nullptr;
};
