#pragma once

#include <QWidget>

class QPushButton;

// "تنبيه": a visitor who is not signed in is asked to sign in first. Answers true for
// "تسجيل الدخول", false for "إلغاء"; closed any other way it answers nothing.
class SignInPrompt : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCancel = QStringLiteral("إلغاء");
    static inline const QString kSignIn = QStringLiteral("تسجيل الدخول");

    SignInPrompt(const QString &title, const QString &text, QWidget *parent = nullptr);

    QPushButton *signInButton() const { return m_signIn; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_signIn = nullptr;
    QPushButton *m_cancel = nullptr;
};
