#pragma once

#include <QString>

// Text from outside (the server, other members) as it may be shown.
namespace DisplayText {

// The embedding, override and isolate controls (U+202A–U+202E, U+2066–U+2069): in a title or a
// device name they reverse or hide the text around them.
bool isBidiControl(QChar c);

// `text` without those controls (the same string, not copied, when it has none). Every text read
// from a server answer goes through it, so no label, card or title shows them.
QString withoutBidiControls(const QString &text);

} // namespace DisplayText
