#pragma once

#include "features/catalogue/models/payment_method_model.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppNetworkImage;
class QLabel;
class QPushButton;
class QVariantAnimation;

// The row of a method card that chooses it: a button (Tab, Enter, Space) whose children only show.
class MethodChooseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MethodChooseButton(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_keyboardFocus = false;
};

// One payment method: its picture and name; while chosen, a brand-coloured border, a check, and
// an opening part with the account data to transfer to and a copy button.
class PaymentMethodCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureSize = 40;
    static constexpr int kOpenMs = 300;
    static inline const QString kSendTo = QStringLiteral("ارسل المبلغ إلى الرقم/الحساب التالي:");
    static inline const QString kCopy = QStringLiteral("نسخ");

    explicit PaymentMethodCard(const PaymentMethodModel &method, QWidget *parent = nullptr);

    // The address a method's icon is loaded from: an "http" address as it is, a "/uploads" path
    // after the server's base address; nothing (the generic symbol) for anything else.
    static std::optional<QString> pictureAddress(const std::optional<QString> &icon);

    const PaymentMethodModel &method() const { return m_method; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // Whether the generic payment symbol stands in for the method's picture (none, or it failed).
    bool showsGenericPicture() const;
    QAbstractButton *chooseButton() const { return m_choose; }
    QPushButton *copyButton() const { return m_copy; }
    QWidget *detailsPart() const { return m_details; }

Q_SIGNALS:
    void chosen();
    void copyRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showGeneric();
    void open(bool opened);

    PaymentMethodModel m_method;
    bool m_chosen = false;
    MethodChooseButton *m_choose = nullptr;
    AppNetworkImage *m_picture = nullptr;
    QLabel *m_generic = nullptr;
    QLabel *m_check = nullptr;
    QWidget *m_details = nullptr;
    QPushButton *m_copy = nullptr;
    QPointer<QVariantAnimation> m_opening;
};
