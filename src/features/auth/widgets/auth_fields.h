#pragma once

#include "core/theme/app_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

#include <functional>

class CustomTextField;

// A label whose colour comes from the theme and follows it when the theme changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColourRole = std::function<QColor(const ThemeColors &)>;
    ThemedLabel(const QString &text, const QFont &font, ColourRole colour, QWidget *parent = nullptr);

private:
    void applyColour();
    ColourRole m_colour;
};

// The eye button at the end of a password field: flips whether the text is hidden, showing the
// crossed eye while it is.
class PasswordVisibilityToggle : public QToolButton {
    Q_OBJECT
public:
    explicit PasswordVisibilityToggle(CustomTextField *field);

private:
    void refresh();
    CustomTextField *m_field;
};

// Keeps only what a new password may hold: ASCII letters, digits and the symbols
// ! @ # $ % ^ & * ( ) , . ? " : { } | < > _ - + = [ ] \ /. Anything else typed or pasted is dropped.
class PasswordCharacterFilter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    static bool isAllowed(QChar c);
};

namespace AuthFields {

// The page title (28 px heading in the primary colour) and its grey subtitle, both centred.
ThemedLabel *title(const QString &text, QWidget *parent = nullptr);
ThemedLabel *subtitle(const QString &text, int pixelSize, QWidget *parent = nullptr);
// A grey line of ordinary text (for "ليس لديك حساب؟" and the like).
ThemedLabel *note(const QString &text, QWidget *parent = nullptr);

// The phone number field: phone icon in front, the Jordanian flag and "+962" (display only) at
// its end. Takes digits and a leading "+"; empty is refused with "يرجى إدخال رقم الهاتف" and
// what is not a mobile number (PhoneNumber::normalised) with "رقم الهاتف غير صالح".
CustomTextField *phoneField(QWidget *parent = nullptr);

// The number typed in a phone field, in the form sent and kept (empty when it is not valid).
QString phoneOf(const CustomTextField *field);

// A hidden-text field with a lock icon and an eye toggle; `validator` as CustomTextField's.
CustomTextField *passwordField(const QString &label, const QString &hint,
                               std::function<std::optional<QString>(const QString &)> validator,
                               QWidget *parent = nullptr);

// A new password: refused empty with "يرجى إدخال كلمة المرور" and shorter than 6 with `tooShort`.
CustomTextField *newPasswordField(const QString &label, const QString &hint, const QString &tooShort,
                                  QWidget *parent = nullptr);
// Its confirmation: refused empty with "يرجى تأكيد كلمة المرور" and, when it differs from
// `password`, with "كلمتا المرور غير متطابقتين".
CustomTextField *confirmationField(CustomTextField *password, const QString &hint, QWidget *parent = nullptr);

// A flat text button in the primary colour.
QPushButton *textButton(const QString &text, QWidget *parent = nullptr);

// A page picture from assets/icons, drawn in its own colours, `size` square, centred.
QWidget *illustration(const QString &name, int size, QWidget *parent = nullptr);

// A centred row: a grey note followed by a text button.
QWidget *noteWithAction(const QString &note, QPushButton *action, QWidget *parent = nullptr);

} // namespace AuthFields
