#pragma once

#include <QLabel>

// Lines a label's text up with the reading start of its layout (the right edge in right to left),
// whatever the text's own direction: a Latin name on an Arabic page starts where the Arabic ones do.
inline void alignToReadingStart(QLabel *label, Qt::Alignment vertical = Qt::AlignVCenter) {
    label->setAlignment(Qt::AlignAbsolute | vertical |
                        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}
