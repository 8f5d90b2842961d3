#pragma once

#include <QWidget>

#include <QCoroTask>

class QBoxLayout;
class QLineEdit;
class HoverScaleHandler;
class SpinnerRing;

// The form's send button: a primary pill with "إرسال", grey with a small white spinner while
// sending.
class SendButton : public QWidget {
    Q_OBJECT
public:
    explicit SendButton(QWidget *parent = nullptr);
    void setSending(bool sending);
    bool isSending() const { return m_sending; }
    QSize sizeHint() const override { return {110, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_sending = false;
    SpinnerRing *m_spinner = nullptr;
};

// "شاركنا رأيك": the sender's name (prefilled for a signed-in user) and the message, sent as a
// public comment. Both are required; a guest's name is cleared after sending, a signed-in user's
// is kept. On failure both texts stay.
class FeedbackForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEmptyError = QStringLiteral("يرجى ملء الاسم ورأيك");
    static inline const QString kSent = QStringLiteral("تم إرسال رأيك بنجاح، شكراً لك!");
    static inline const QString kFailed = QStringLiteral("حدث خطأ أثناء إرسال رأيك، حاول مرة أخرى");

    explicit FeedbackForm(bool wide, QWidget *parent = nullptr);

    void setWide(bool wide);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *messageField() const { return m_message; }
    HoverScaleHandler *sendButton() const { return m_send; }
    bool isSending() const { return m_button->isSending(); }

public Q_SLOTS:
    void send();

private:
    QCoro::Task<> submit(QString message, QString name);
    void setSending(bool sending);
    void arrange();

    bool m_wide = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_message = nullptr;
    SendButton *m_button = nullptr;
    HoverScaleHandler *m_send = nullptr;
    QBoxLayout *m_layout = nullptr;
};
