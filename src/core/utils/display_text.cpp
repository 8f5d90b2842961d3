/*
 * Finds and strips bidirectional control characters; one predicate serves both the test and the
 * removal, which works on a copy.
 */
#include "core/utils/display_text.h"

#include <algorithm>

namespace DisplayText {

bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString withoutBidiControls(const QString &text) {
    if (std::none_of(text.cbegin(), text.cend(), isBidiControl)) return text;
    QString clean = text;
    clean.removeIf(isBidiControl);
    return clean;
}

} // namespace DisplayText
