#pragma once

#include "core/cache/remembered_sign_in.h"
#include "core/errors/server_exception.h"
#include "core/routes/page.h"

#include <QCoroTask>

class CustomButton;
class CustomTextField;
class QCheckBox;
class QPushButton;

// The sign-in page: phone number and password, remembered on request; device-binding refusals
// explained in a dialog that can ask for this device to be added; then home or the dashboard by
// role, or the code page for an account that still awaits its code.
class LoginScreen : public Page {
    Q_OBJECT
public:
    static inline const QString kSavedPhone = RememberedSignIn::kPhone;
    static inline const QString kSavedPassword = RememberedSignIn::kPassword;
    static inline const QString kRememberMe = RememberedSignIn::kFlag;

    explicit LoginScreen(QWidget *parent = nullptr);

    CustomTextField *phoneField() const { return m_phone; }
    CustomTextField *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    CustomButton *signInButton() const { return m_signIn; }
    bool isLoading() const;

private:
    QCoro::Task<> restoreRemembered();
    QCoro::Task<> signIn();
    QCoro::Task<> rememberCredentials(QString phone, QString password, bool remember);
    QCoro::Task<> explainRefusal(ServerException refusal);
    QCoro::Task<> requestNewDevice();
    void setLoading(bool loading);

    CustomTextField *m_phone = nullptr;
    CustomTextField *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    CustomButton *m_signIn = nullptr;
};
