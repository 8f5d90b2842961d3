#pragma once

#include <QList>
#include <QPointer>
#include <QValidator>

// Input filters for text fields: each one rewrites what is typed or pasted instead of refusing it
// (a pasted "079-123 4567" becomes "0791234567" in a digits-only field).
namespace InputFilters {

// Keeps the digits only; Arabic-Indic digits become their ASCII forms.
class DigitsOnly : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// A phone number as typed: the digits (as DigitsOnly keeps them) and a "+" in front of them.
class PhoneCharacters : public DigitsOnly {
    Q_OBJECT
public:
    using DigitsOnly::DigitsOnly;
    State validate(QString &input, int &pos) const override;
};

// Cuts the text to at most `maxLength` characters.
class LengthLimit : public QValidator {
    Q_OBJECT
public:
    explicit LengthLimit(int maxLength, QObject *parent = nullptr)
        : QValidator(parent)
        , m_max(maxLength) {}
    State validate(QString &input, int &pos) const override;

private:
    int m_max;
};

// Runs several filters in order; the field's one validator.
class Chain : public QValidator {
    Q_OBJECT
public:
    explicit Chain(QList<QValidator *> filters, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QList<QPointer<QValidator>> m_filters;
};

} // namespace InputFilters
