#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One kind of course card and the amount, in dinars, that is transferred for it.
struct CardCategory {
    QString name;
    QString amount;
};

// A student's card order, carried from the order form to the receipt upload. Every text is kept
// exactly as typed (names and phones are not trimmed); the governorate is empty when none was chosen.
struct CardOrder {
    static inline const QString kUnknownCategory = QStringLiteral("غير محدد");
    static inline const QString kNoAmount = QStringLiteral("0");

    QString couponType = kUnknownCategory;
    QString amount = kNoAmount;
    QString studentName;
    QString subject;
    QString university;
    QString phone;
    QString governorate;
    QString address;
    // The course the card is meant for, when the order started from one.
    std::optional<qint64> courseId;

    // The categories in the order they are offered; the first is chosen at the start.
    static const QList<CardCategory> &categories();
    // The amount of a category's name; nothing for a name that is not offered.
    static std::optional<QString> amountOf(const QString &category);
    static const QStringList &governorates();

    // Whether the order form may go on: a name and a phone of at least one character each
    // (spaces count).
    bool hasContact() const { return !studentName.isEmpty() && !phone.isEmpty(); }

    bool operator==(const CardOrder &) const = default;
};

// The amount as sent with a purchase request: the text read as a decimal number (0 when it is
// not one) written back with a fractional part: "5" -> "5.0", "7.25" -> "7.25", "x" -> "0.0".
QString decimalAmountText(const QString &amount);

// Whether a sender's name has at least two words, as the trimmed text split at single spaces.
bool isFullName(const QString &name);
