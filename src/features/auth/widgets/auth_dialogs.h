#pragma once

#include <QWidget>

class QPushButton;

// The rounded card that holds an account dialog, in the theme's surface colour, at most 400 wide.
// Escape answers "no" (false) even where a click outside the dialog is ignored.
class AuthDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit AuthDialogCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A refused sign-in because of the device binding: title, message and "حسناً", with
// "طلب إضافة جهاز" when a request makes sense. Answers true for the request, false otherwise.
class DeviceRefusalDialog : public AuthDialogCard {
    Q_OBJECT
public:
    DeviceRefusalDialog(const QString &title, const QString &message, bool offerRequest,
                        QWidget *parent = nullptr);

    QPushButton *requestButton() const { return m_request; }
    QPushButton *okButton() const { return m_ok; }

private:
    QPushButton *m_request = nullptr;
    QPushButton *m_ok = nullptr;
};

// Asks before a registration is thrown away to correct the phone number. Answers true for
// "تأكيد وحذف", false for "تراجع".
class CancelRegistrationDialog : public AuthDialogCard {
    Q_OBJECT
public:
    explicit CancelRegistrationDialog(const QString &phone, QWidget *parent = nullptr);

    static QString messageFor(const QString &phone);
};
