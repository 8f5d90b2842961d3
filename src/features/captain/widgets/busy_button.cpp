/*
 * Runs a push button through an idle and a busy look and paints its own layout. setBusy swaps the
 * text, icon and style variant and shows the spinner. The clicked handler turns a click into
 * activated only while idle, and so the widget never has to be disabled. paintEvent and
 * placeSpinner both take their positions from parts, which keeps the spinner in the slot the
 * painted icon would have.
 */
#include "features/captain/widgets/busy_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/spinner_ring.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {
constexpr int kSpinner = 20;
} // namespace

BusyButton::BusyButton(const QString &text, const QString &busyText, QWidget *parent)
    : QPushButton(text, parent)
    , m_text(text)
    , m_busyText(busyText) {
    setCursor(Qt::PointingHandCursor);
    setFont(AppTypography::button());
    setAutoDefault(true);
    m_spinner = new SpinnerRing(QColor(AppColors::white), kSpinner, this);
    // A press that lands on the ring goes through to the button below it.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_busy) Q_EMIT activated();
    });
}

// While busy the icon is only stored; setBusy(false) puts it on the button later.
void BusyButton::setIdleIcon(const QIcon &icon) {
    m_icon = icon;
    if (!m_busy) setIcon(icon);
}

void BusyButton::setStartAligned(bool start) {
    m_startAligned = start;
    update();
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    setText(busy ? m_busyText : m_text);
    setIcon(busy ? QIcon() : m_icon);
    setAccessibleDescription(busy ? QStringLiteral("جارٍ التنفيذ") : QString());
    AppStyle::setVariant(this, busy ? "dashBusy" : "");
    m_spinner->setVisible(busy);
    // This comes after setVisible because placeSpinner does nothing while the ring is hidden.
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// Enter goes through click(), so it reaches activated by the same path as the mouse. While busy
// the key is still accepted, which keeps it from travelling on to the parent.
void BusyButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!m_busy) click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// With a width of 200, an icon of 20 and a text of 70, the gap is 10, the content 100 and start
// 50. Left to right the icon sits at 50 and the text at 80; right to left the text sits at 50 and
// the icon at 130. Content wider than the button starts at 0 when centred.
BusyButton::Parts BusyButton::parts(int iconWidth, const QString &label) const {
    const int textWidth = label.isEmpty() ? 0 : QFontMetrics(font()).horizontalAdvance(label);
    const int gap = iconWidth > 0 && textWidth > 0 ? 10 : 0;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int content = iconWidth + gap + textWidth;
    constexpr int kInset = 12;
    int start = std::max(0, (width() - content) / 2);
    if (m_startAligned) start = rightToLeft ? std::max(0, width() - kInset - content) : kInset;
    Parts p;
    const int iconX = rightToLeft ? start + textWidth + gap : start;
    const int textX = rightToLeft ? start : start + iconWidth + gap;
    p.icon = QRect(iconX, (height() - iconWidth) / 2, iconWidth, iconWidth);
    p.text = QRect(textX, 0, textWidth, height());
    return p;
}

void BusyButton::placeSpinner() {
    if (!m_spinner->isVisible()) return;
    m_spinner->move(parts(kSpinner, m_busyText).icon.topLeft());
}

void BusyButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    const QIcon shownIcon = option.icon;
    // The first pass draws only the button's background, since text and icon are cleared and
    // placed by hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    const int iconWidth = m_busy ? kSpinner : (shownIcon.isNull() ? 0 : iconSize().width());
    const Parts at = parts(iconWidth, label);
    if (!m_busy && !shownIcon.isNull())
        painter.drawPixmap(at.icon, shownIcon.pixmap(iconSize(), devicePixelRatioF()));
    if (!label.isEmpty()) {
        // The style draws the text, in the colours its rules give the button's state.
        QStyleOptionButton text = option;
        text.text = label;
        text.rect = at.text.adjusted(-2, 0, 2, 0);
        painter.drawControl(QStyle::CE_PushButtonLabel, text);
    }
}
