#pragma once

#include "core/routes/page.h"

#include <QCoroTask>

class CustomButton;
class CustomTextField;

// The first step of password recovery: asks for the phone number and requests a code for it.
class ForgotPasswordScreen : public Page {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget *parent = nullptr);

    CustomTextField *phoneField() const { return m_phone; }
    CustomButton *sendButton() const { return m_send; }

private:
    QCoro::Task<> requestCode();

    CustomTextField *m_phone = nullptr;
    CustomButton *m_send = nullptr;
};
