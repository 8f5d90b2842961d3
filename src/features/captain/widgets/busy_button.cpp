#include "features/captain/widgets/busy_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/spinner_ring.h"

#include <QFontMetrics>
#include <QKeyEvent>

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
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_busy) Q_EMIT activated();
    });
}

void BusyButton::setIdleIcon(const QIcon &icon) {
    m_icon = icon;
    if (!m_busy) setIcon(icon);
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    setText(busy ? m_busyText : m_text);
    setIcon(busy ? QIcon() : m_icon);
    setAccessibleDescription(busy ? QStringLiteral("جارٍ التنفيذ") : QString());
    AppStyle::setVariant(this, busy ? "dashBusy" : "");
    m_spinner->setVisible(busy);
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!m_busy) click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BusyButton::placeSpinner() {
    if (!m_spinner->isVisible()) return;
    // Alone in the middle, or before the busy text at its reading start.
    int x = (width() - kSpinner) / 2;
    if (!m_busyText.isEmpty()) {
        const int textWidth = QFontMetrics(font()).horizontalAdvance(m_busyText);
        const int gap = 10;
        const int start = (width() + textWidth) / 2 + gap; // right of the centred text
        x = layoutDirection() == Qt::RightToLeft ? std::min(start, width() - kSpinner - 8)
                                                 : std::max(8, (width() - textWidth) / 2 - gap - kSpinner);
    }
    m_spinner->move(x, (height() - kSpinner) / 2);
}
