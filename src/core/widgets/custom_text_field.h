#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QValidator;
class FieldBox;

// A labelled input field: the label above a filled, rounded field whose border is neutral, blue
// while focused and red while the field reports an error (shown under the field). Holds one line
// of text, with an optional leading icon and trailing element inside the field. Its validator is
// run by the form (validate() or validateAll()) when the form's main button is pressed.
class CustomTextField : public QWidget {
    Q_OBJECT
public:
    enum class KeyboardKind { Text, Number, Phone, Email, Url };
    // Returns the error message, or nothing when the text is fine.
    using Validator = std::function<std::optional<QString>(const QString &text)>;

    CustomTextField(const QString &label, const QString &hint, QWidget *parent = nullptr);

    // The text holder (text and selection).
    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    QString label() const;

    // Whether the label stands above the box (it does by default). Hidden, it still names the field
    // to screen readers; the hint then says what the field is for.
    void setLabelShown(bool shown);

    void setHiddenText(bool hidden);
    bool isHiddenText() const;
    void setKeyboardKind(KeyboardKind kind);
    void setValidator(Validator validator);
    // Filters applied to everything typed or pasted (see InputFilters). The field owns them.
    void setInputFilters(const QList<QValidator *> &filters);
    void setLeadingIcon(const QString &iconName);
    // Any widget (a visibility toggle, a prefix): placed inside the field at its end edge.
    void setTrailingWidget(QWidget *widget);
    void setFieldEnabled(bool enabled);

    // Runs the validator and shows its message (or clears the error). True when the text is fine.
    bool validate();
    // Validates every CustomTextField inside `form` (all of them, so every error shows).
    static bool validateAll(QWidget *form);

    // An error from elsewhere (e.g. the server); an empty text clears it.
    void setErrorText(const QString &message);
    QString errorText() const;
    bool hasError() const;

Q_SIGNALS:
    void textChanged(const QString &text);
    // Enter pressed in the field.
    void submitted();

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateLeadingIcon();
    void applyFieldColours();
    void alignToReadingStart();

    QLabel *m_label = nullptr;
    FieldBox *m_box = nullptr;
    QLabel *m_leading = nullptr;
    QLineEdit *m_edit = nullptr;
    QWidget *m_trailing = nullptr;
    QLabel *m_error = nullptr;
    QString m_leadingIcon;
    Validator m_validator;
};
