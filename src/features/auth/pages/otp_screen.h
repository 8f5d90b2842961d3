#pragma once

#include "core/routes/page.h"

#include <QCoroTask>

class CustomButton;
class OtpCodeInput;
class QPushButton;

// Confirms the six-digit code sent to a phone number. In the registration flow a correct code
// activates the account and signs the user in; in the recovery flow it gives the reset token for
// the new-password page. The code can be asked for again, and a registration can be cancelled to
// correct the number.
class QLabel;

class OtpScreen : public Page {
    Q_OBJECT
public:
    OtpScreen(const QString &phone, bool isFromRegister, bool autoResend, QWidget *parent = nullptr);

    // The route's arguments: "phone" (text), "isFromRegister" and "autoResend" (yes/no).
    static OtpScreen *fromArguments(const QVariantMap &arguments);

    OtpCodeInput *codeInput() const { return m_code; }
    // Which number the code went to, all but its last three digits hidden (none without a number).
    QLabel *sentToLabel() const { return m_sentTo; }
    CustomButton *verifyButton() const { return m_verify; }
    QPushButton *resendButton() const { return m_resend; }
    // Null in the recovery flow.
    QPushButton *cancelButton() const { return m_cancel; }
    bool isLoading() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> verify();
    QCoro::Task<> resend();
    QCoro::Task<> cancelRegistration();
    void setLoading(bool loading);

    QString m_phone;
    bool m_isFromRegister;
    bool m_autoResend;
    bool m_autoResendDone = false;
    OtpCodeInput *m_code = nullptr;
    QLabel *m_sentTo = nullptr;
    CustomButton *m_verify = nullptr;
    QPushButton *m_resend = nullptr;
    QPushButton *m_cancel = nullptr;
};
