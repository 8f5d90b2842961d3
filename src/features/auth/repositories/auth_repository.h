#pragma once

#include "core/json/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class ApiConsumer;

// The account endpoints: sign-in, registration and its one-time code, password recovery and the
// account's devices. Holds no state; every failure of the exchange reaches the caller as the
// backend client's ServerException, and an answer that cannot be read as a DecodeError.
class AuthRepository {
public:
    struct LoginResult {
        QString role;   // "طالب" when the server gives none
        QString status; // "نشط" when the server gives none
    };

    static inline const QString kRegisteredMessage = QStringLiteral("تم إنشاء الحساب بنجاح");
    static inline const QString kResentMessage = QStringLiteral("تم إعادة إرسال الرمز بنجاح");
    static inline const QString kCodeSentMessage = QStringLiteral("تم إرسال رمز التحقق");
    static inline const QString kPasswordChangedMessage = QStringLiteral("تم تغيير كلمة المرور بنجاح");
    static inline const QString kDefaultName = QStringLiteral("مستخدم");

    explicit AuthRepository(std::shared_ptr<ApiConsumer> api);

    // Signs in with this machine's identity, stores the signed-in user and reports the push token.
    QCoro::Task<LoginResult> login(QString identity, QString password);
    QCoro::Task<QString> register_(QString username, QString phone, QString password);
    // A confirmed code leaves the user signed in, as login() does.
    QCoro::Task<> verifyRegisterOtp(QString phone, QString code);
    QCoro::Task<QString> resendRegisterOtp(QString phone);
    QCoro::Task<> cancelRegisterAccount(QString phone);

    QCoro::Task<QString> forgotPassword(QString identity);
    // The reset token for resetPassword().
    QCoro::Task<QString> verifyOtp(QString identity, QString code);
    QCoro::Task<QString> resetPassword(QString resetToken, QString newPassword);

    // The device objects; an empty list when the answer is not a list.
    QCoro::Task<Json> getMyDevices();
    QCoro::Task<> deleteMyDevice(QString id);
    QCoro::Task<> requestNewDevice();

private:
    // Reads the token and member of a sign-in answer, stores them in the signed-in state and
    // reports the push token. Returns the member's raw role and status.
    QCoro::Task<LoginResult> signInWith(Json answer);

    std::shared_ptr<ApiConsumer> m_api;
};
