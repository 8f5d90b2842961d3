/*
 * Holds the fixed choices of the order form and the rules for turning an amount into text and
 * recognising a full name. The lists are built once on first use and handed out by reference, so
 * callers may keep the reference.
 */
#include "features/purchase/models/card_order.h"

#include <QLocale>

#include <cmath>

const QList<CardCategory> &CardOrder::categories() {
    static const QList<CardCategory> list{
        {QStringLiteral("بطاقة 5 دنانير"), QStringLiteral("5")},
        {QStringLiteral("بطاقة 10 دنانير"), QStringLiteral("10")},
        {QStringLiteral("بطاقة VIP"), QStringLiteral("20")},
    };
    return list;
}

std::optional<QString> CardOrder::amountOf(const QString &category) {
    // The name must match exactly; a stray space gives nothing.
    for (const CardCategory &c : categories()) {
        if (c.name == category) return c.amount;
    }
    return std::nullopt;
}

const QStringList &CardOrder::governorates() {
    static const QStringList list{
        QStringLiteral("عمان"),    QStringLiteral("إربد"),  QStringLiteral("الزرقاء"),
        QStringLiteral("المفرق"),  QStringLiteral("عجلون"), QStringLiteral("جرش"),
        QStringLiteral("البلقاء"), QStringLiteral("مادبا"), QStringLiteral("الكرك"),
        QStringLiteral("الطفيلة"), QStringLiteral("معان"),  QStringLiteral("العقبة"),
    };
    return list;
}

QString decimalAmountText(const QString &amount) {
    bool ok = false;
    double value = QLocale::c().toDouble(amount.trimmed(), &ok);
    // The parser accepts words such as "inf" and "nan", which have no decimal form to send, so
    // they count as 0.
    if (!ok || !std::isfinite(value)) value = 0;
    if (value == 0) value = 0; // no "-0.0"
    // Below 1e15 a whole number is exact in a double and fits qint64, so "10" gives "10.0".
    if (std::trunc(value) == value && std::abs(value) < 1e15)
        return QString::number(qint64(value)) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isFullName(const QString &name) {
    // Split at every single space, empty parts included: "أحمد  علي" has three parts.
    return name.trimmed().split(u' ').size() >= 2;
}
