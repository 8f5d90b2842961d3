/*
 * Draws a picture centred in a fixed-size button, keeping its proportions. setImage swaps the
 * picture and asks for a repaint, while focusInEvent remembers how the focus arrived so that
 * paintEvent can decide on the ring. Until a picture is set the button is blank but can still be
 * clicked.
 */
#include "features/shell/widgets/header_logo.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_indicator.h"

#include <QFocusEvent>
#include <QPainter>

HeaderLogo::HeaderLogo(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("HeaderLogo"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("الصفحة الرئيسية"));
    setToolTip(QStringLiteral("الصفحة الرئيسية"));
    setFixedSize(sizeHint());
}

void HeaderLogo::focusInEvent(QFocusEvent *event) {
    // The ring is for keyboard users; the focus a window hands out when it opens shows nothing.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HeaderLogo::setImage(const QImage &image) {
    m_image = image;
    update();
}

void HeaderLogo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // A 400 by 100 picture in the 100 by 50 button becomes 100 by 25, placed at y = 12.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
    }
    // The flag is not cleared when focus leaves, so hasFocus() must be tested as well.
    if (hasFocus() && m_keyboardFocus) {
        FocusIndicator::paint(painter, QRectF(rect()), 6, AppTheme::instance()->colors().surface);
    }
}
