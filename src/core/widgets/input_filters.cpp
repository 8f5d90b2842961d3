/*
 * Validators that rewrite the text and cursor in place and accept the result, plus a chain that
 * passes both through several of them. Order matters there: with a limit of 6, "079-123" becomes
 * "079123" if digits are kept first, but "07912" if it is cut first.
 */
#include "core/widgets/input_filters.h"

namespace InputFilters {

QValidator::State DigitsOnly::validate(QString &input, int &pos) const {
    QString digits;
    digits.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        QChar c = input.at(i);
        if (c >= QChar(0x0660) && c <= QChar(0x0669)) // Arabic-Indic
            c = QChar(u'0' + (c.unicode() - 0x0660));
        else if (c >= QChar(0x06F0) && c <= QChar(0x06F9)) // Extended Arabic-Indic
            c = QChar(u'0' + (c.unicode() - 0x06F0));
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
            // The new cursor is the number of kept digits before the old one: in "079-123"
            // position 5 becomes 4.
            if (i < pos) ++newPos;
        }
    }
    input = digits;
    pos = newPos;
    return Acceptable;
}

QValidator::State PhoneCharacters::validate(QString &input, int &pos) const {
    const QString trimmed = input.trimmed();
    const bool plus = trimmed.startsWith(u'+');
    // The "+" is taken out before the digit filter would drop it, then put back in front: " +962
    // 7" with the cursor at its end becomes "+9627" with the cursor at 5. A "+" after other text
    // is dropped.
    if (plus) {
        const qsizetype at = input.indexOf(u'+');
        input.remove(at, 1);
        if (pos > at) --pos;
    }
    DigitsOnly::validate(input, pos);
    if (plus) {
        input.prepend(u'+');
        ++pos;
    }
    return Acceptable;
}

QValidator::State LengthLimit::validate(QString &input, int &pos) const {
    // A negative maximum means no limit.
    if (m_max >= 0 && input.size() > m_max) {
        input.truncate(m_max);
        pos = std::min(pos, int(m_max));
    }
    return Acceptable;
}

Chain::Chain(QList<QValidator *> filters, QObject *parent)
    : QValidator(parent) {
    for (QValidator *filter : filters) {
        if (!filter) continue;
        // Filters that already have a parent stay with it; should one be deleted, its QPointer
        // turns null and the chain skips it.
        if (!filter->parent()) filter->setParent(this);
        m_filters.append(filter);
    }
}

QValidator::State Chain::validate(QString &input, int &pos) const {
    State result = Acceptable;
    for (const auto &filter : m_filters) {
        if (!filter) continue;
        const State state = filter->validate(input, pos);
        if (state == Invalid) return Invalid;
        if (state == Intermediate) result = Intermediate;
    }
    return result;
}

void Chain::fixup(QString &input) const {
    for (const auto &filter : m_filters)
        if (filter) filter->fixup(input);
}

} // namespace InputFilters
