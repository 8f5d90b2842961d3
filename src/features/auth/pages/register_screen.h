#pragma once

#include "core/routes/page.h"

#include <QCoroTask>

class CustomButton;
class CustomTextField;

// Creates a student account from a user name, a phone number and a password, then hands over to
// the code page for the phone number's one-time code.
class RegisterScreen : public Page {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);

    CustomTextField *usernameField() const { return m_username; }
    CustomTextField *phoneField() const { return m_phone; }
    CustomTextField *passwordField() const { return m_password; }
    CustomTextField *confirmationField() const { return m_confirmation; }
    CustomButton *createButton() const { return m_create; }

private:
    QCoro::Task<> createAccount();

    CustomTextField *m_username = nullptr;
    CustomTextField *m_phone = nullptr;
    CustomTextField *m_password = nullptr;
    CustomTextField *m_confirmation = nullptr;
    CustomButton *m_create = nullptr;
};
