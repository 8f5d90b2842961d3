/*
 * Turns a card order into a WhatsApp chat link. chatAddress() first asks whatsAppNumber() for a
 * clean number and gives up without one, then percent-encodes the result of messageText() into the
 * link.
 */
#include "features/purchase/models/delivery_order.h"

#include <QStringList>

namespace DeliveryOrder {

std::optional<QString> whatsAppNumber(const QString &supportNumber) {
    QString digits;
    bool plus = false;
    for (const QChar c : supportNumber.trimmed()) {
        if (c.isDigit()) {
            const int value = c.digitValue(); // Arabic-Indic digits as well
            if (value < 0) return std::nullopt;
            // Writes the digit back as ASCII, so the later prefix tests and toLatin1() see plain 0
            // to 9.
            digits += QChar(u'0' + value);
        } else if (c == u'+' && digits.isEmpty() && !plus) {
            plus = true;
        } else if (c.isSpace() || c == u'-' || c == u'(' || c == u')' || c == u'.') {
            continue;
        } else {
            return std::nullopt;
        }
    }
    // The "00" test must come first, or an international prefix would be taken for a local number.
    // "0700000000" becomes "962700000000", 12 digits. After a "+" nothing is rewritten, so "+07…"
    // keeps its 0 and is refused below.
    if (!plus && digits.startsWith(QLatin1String("00"))) {
        digits.remove(0, 2);
    } else if (!plus && digits.startsWith(u'0')) {
        digits = kCountryCode + digits.mid(1);
    }
    if (digits.size() < 8 || digits.size() > 15 || digits.startsWith(u'0')) return std::nullopt;
    return digits;
}

QString messageText(const CardOrder &order) {
    const auto line = [](const QString &label, const QString &value) -> QString {
        return label + QStringLiteral(": ") + value.trimmed();
    };
    QStringList lines{QStringLiteral("طلب بطاقة تيلفارا مع خدمة التوصيل"),
                      line(QStringLiteral("البطاقة"), order.couponType + QStringLiteral(" (") + order.amount +
                                                          QStringLiteral(" دينار)")),
                      line(QStringLiteral("الكمية"), QStringLiteral("1")),
                      line(QStringLiteral("اسم الطالب"), order.studentName),
                      line(QStringLiteral("رقم الهاتف"), order.phone)};
    // Optional details left blank get no line, while the address line is written even when empty.
    if (!order.subject.trimmed().isEmpty()) lines << line(QStringLiteral("المادة"), order.subject);
    if (!order.university.trimmed().isEmpty())
        lines << line(QStringLiteral("المدرسة أو الجامعة"), order.university);
    if (!order.governorate.isEmpty()) lines << line(QStringLiteral("المحافظة"), order.governorate);
    lines << line(QStringLiteral("العنوان"), order.address);
    return lines.join(u'\n');
}

std::optional<QUrl> chatAddress(const QString &supportNumber, const CardOrder &order) {
    const std::optional<QString> number = whatsAppNumber(supportNumber);
    if (!number) return std::nullopt;
    // Encoding covers line breaks, "&" and "#", which would otherwise break the message or cut it
    // short inside the link.
    const QByteArray text = QUrl::toPercentEncoding(messageText(order));
    return QUrl::fromEncoded("https://wa.me/" + number->toLatin1() + "?text=" + text, QUrl::StrictMode);
}

} // namespace DeliveryOrder
