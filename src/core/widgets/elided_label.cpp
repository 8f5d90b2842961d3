/*
 * Measures and paints wrapped text that is cut after a set number of lines. The size methods and
 * paintEvent() hand the same text, font and line limit to TextPainting, which keeps the reserved
 * height and the drawing in agreement; a change to any of the three must therefore call
 * updateGeometry().
 */
#include "core/widgets/elided_label.h"

#include "core/widgets/text_painting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void ElidedLabel::setText(const QString &text) {
    m_text = text;
    setAccessibleName(text);
    // Drops a tooltip set for the previous text, so callers that want one must set it after
    // setText().
    setToolTip(QString());
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    updateGeometry();
    update();
}

void ElidedLabel::setColour(const QColor &colour) {
    m_colour = colour;
    update();
}

int ElidedLabel::heightForWidth(int width) const {
    const qreal lines = TextPainting::heightFor(m_text, font(), width, m_maxLines);
    // The floor of one line keeps an empty label from collapsing.
    return int(std::ceil(std::max(lines, QFontMetricsF(font()).height())));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up with 2 px to spare: a text 100.3 px wide asks for 103. Beyond 600 the width is
    // capped and the height grows instead, up to the line limit.
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_text))) + 2;
    const int width = std::min(natural, 600);
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {20, int(std::ceil(QFontMetricsF(font()).height()))};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A default-built QColor is invalid, which here means the palette's text colour.
    const QColor colour = m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText);
    TextPainting::drawElided(painter, rect(), m_text, font(), m_maxLines, colour, layoutDirection());
}

void ElidedLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}
