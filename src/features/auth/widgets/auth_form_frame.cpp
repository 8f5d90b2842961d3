#include "features/auth/widgets/auth_form_frame.h"

#include <QEvent>
#include <QVBoxLayout>

AuthFormFrame::AuthFormFrame(QWidget *parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("AuthFormFrame"));
    // The frame scrolls to the control that takes the focus; it is no Tab stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page paints the background; the frame and its content stay see-through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("AuthFormContent"));
    m_content->setAutoFillBackground(false);
    m_outer = new QVBoxLayout(m_content);
    m_outer->addStretch(1);
    m_column = new QVBoxLayout;
    m_column->setSpacing(0);
    m_outer->addLayout(m_column);
    m_outer->addStretch(1);
    setWidget(m_content);
    m_content->installEventFilter(this);
    updateMargins();
}

AuthFormFrame *AuthFormFrame::fill(QWidget *page) {
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AuthFormFrame(page);
    layout->addWidget(frame);
    return frame;
}

void AuthFormFrame::addGap(int height) {
    m_column->addSpacing(height);
}

bool AuthFormFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_content && event->type() == QEvent::Resize) updateMargins();
    return QScrollArea::eventFilter(watched, event);
}

// Side margins that keep the column at most kMaxWidth wide and centred.
void AuthFormFrame::updateMargins() {
    const int side = qMax(kSideMargin, (m_content->width() - kMaxWidth) / 2);
    const QMargins wanted(side, kSideMargin, side, kSideMargin);
    if (m_outer->contentsMargins() != wanted) m_outer->setContentsMargins(wanted);
}
