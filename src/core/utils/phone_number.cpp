/*
 * Brings a typed phone number into one fixed form, or refuses it, and masks a number for display.
 */
#include "core/utils/phone_number.h"

namespace PhoneNumber {

std::optional<QString> normalised(const QString &typed) {
    QString digits;
    const QString text = typed.trimmed();
    digits.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A plus sign counts only as the very first character after trimming; anywhere else the
        // input is refused.
        if (c == u'+' && i == 0) {
            digits += c;
        } else if (c == u' ' || c == u'-') {
            continue;
        } else if (c.isDigit() && c.digitValue() >= 0) {
            // ASCII, Arabic-Indic (٠-٩) and Eastern Arabic-Indic (۰-۹) digits alike.
            digits += QChar(u'0' + c.digitValue());
        } else {
            return std::nullopt;
        }
    }
    // "+962 79 123 4567" has become "+962791234567" here and turns into "0791234567". With a 0
    // kept after the country code the result has eleven digits and is refused below.
    for (const QString &country : {QStringLiteral("+962"), QStringLiteral("00962"), QStringLiteral("962")}) {
        if (digits.startsWith(country) && digits.size() > country.size()) {
            digits = u'0' + digits.mid(country.size());
            break;
        }
    }
    if (digits.size() == 9 && digits.startsWith(u'7')) digits.prepend(u'0');
    if (digits.size() != 10 || !digits.startsWith(QStringLiteral("07"))) return std::nullopt;
    for (const QChar c : std::as_const(digits))
        if (c < u'0' || c > u'9') return std::nullopt;
    return digits;
}

QString masked(const QString &number) {
    // Capped at the length, so the count of stars cannot go negative for a short number.
    const qsizetype shown = std::min<qsizetype>(3, number.size());
    return QString(number.size() - shown, u'*') + number.right(shown);
}

} // namespace PhoneNumber
