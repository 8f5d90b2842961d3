/*
 * Builds an area of two layers: a stacked layout whose current page is either the status column or
 * the player, and a notice that floats above it outside the layout. The three status screens share
 * one spinner, label and retry button, so each of them sets all three, hides the notice and brings
 * the column forward. showResumeNotice keeps the caller's callback for its button, and a
 * single-shot timer hides the notice again. A click on retry is only passed on as a signal; the
 * screen changes when the owner calls a show method.
 */
#include "features/course/widgets/player_area.h"

#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/spinner_ring.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/playback_math.h"
#include "features/course/player/player_colors.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

PlayerArea::PlayerArea(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerArea"));
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_status = new QWidget(this);
    auto *column = new QVBoxLayout(m_status);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addStretch(1);
    m_spinner = new SpinnerRing(PlayerColors::foreground(), 40, m_status);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_message = new QLabel(m_status);
    m_message->setObjectName(QStringLiteral("PlayerAreaMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    AppStyle::setVariant(m_message, "playerMessage");
    AppStyle::setFont(m_message, AppTypography::styled(AppTypography::Style::bodyMedium, 15, 600));
    column->addWidget(m_message);
    m_retry = new QPushButton(kRetry, m_status);
    m_retry->setObjectName(QStringLiteral("PlayerRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_retry, "playerRetry");
    EnterActivation::install(m_retry);
    connect(m_retry, &QPushButton::clicked, this, &PlayerArea::retryRequested);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_stack->addWidget(m_status);

    // A child of the area but not a page of m_stack, so it can lie over the current page. Its size
    // and position are therefore set by hand.
    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("ResumeNotice"));
    AppStyle::setVariant(m_notice, "resumeNotice");
    m_notice->setAttribute(Qt::WA_StyledBackground);
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(14, 8, 8, 8);
    noticeRow->setSpacing(10);
    m_noticeText = new QLabel(m_notice);
    AppStyle::setVariant(m_noticeText, "resumeText");
    noticeRow->addWidget(m_noticeText);
    m_fromStart = new QPushButton(kFromStart, m_notice);
    m_fromStart->setObjectName(QStringLiteral("ResumeFromStart"));
    m_fromStart->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_fromStart, "resumeAction");
    EnterActivation::install(m_fromStart);
    noticeRow->addWidget(m_fromStart);
    m_notice->hide();
    connect(m_fromStart, &QPushButton::clicked, this, [this] {
        m_notice->hide();
        // An empty callback is allowed; the button then only hides the notice.
        if (m_fromStartAction) m_fromStartAction();
    });
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    // Has to come last, because it uses the stack and the widgets created above.
    showLoading();
}

void PlayerArea::showLoading() {
    m_showing = Showing::Loading;
    m_spinner->show();
    m_message->setText(kPreparing);
    AppStyle::setVariant(m_message, "playerMessage");
    m_retry->hide();
    m_notice->hide();
    m_stack->setCurrentWidget(m_status);
}

void PlayerArea::showError() {
    m_showing = Showing::Error;
    m_spinner->hide();
    m_message->setText(kVideoError);
    AppStyle::setVariant(m_message, "playerError");
    m_retry->show();
    m_notice->hide();
    m_stack->setCurrentWidget(m_status);
    // Keyboard focus does not move to the message, so this event is what tells a screen reader
    // about the error.
    QAccessibleEvent alert(m_message, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void PlayerArea::showNoLesson() {
    m_showing = Showing::NoLesson;
    m_spinner->hide();
    m_message->setText(kNoLesson);
    AppStyle::setVariant(m_message, "playerMessage");
    m_retry->hide();
    m_notice->hide();
    m_stack->setCurrentWidget(m_status);
}

// Adding the player to the layout makes this area its parent. A notice that is already showing
// stays up, unlike on the status screens.
void PlayerArea::showPlayer(LessonPlayer *player) {
    m_showing = Showing::Player;
    m_stack->addWidget(player);
    m_stack->setCurrentWidget(player);
    // Making a page current raises it above its siblings, which would cover the notice.
    m_notice->raise();
}

void PlayerArea::showResumeNotice(qint64 ms, std::function<void()> fromStart) {
    m_fromStartAction = std::move(fromStart);
    m_noticeText->setText(QStringLiteral("يُستأنف من ") + PlaybackMath::clockText(ms));
    m_notice->setAccessibleName(m_noticeText->text());
    // No layout sizes the notice, so it is fitted to the new text here.
    m_notice->adjustSize();
    placeNotice();
    m_notice->show();
    m_notice->raise();
    // Starting a running timer restarts it: a second notice 4 s after the first still gets its
    // full 6 s.
    m_noticeTimer.start(kNoticeMs);
    QAccessibleEvent alert(m_noticeText, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// move() takes physical coordinates, so a right-to-left layout does not mirror the position.
void PlayerArea::placeNotice() {
    // The top left corner: the teacher's name holds the top right one.
    m_notice->move(16, 16);
}

void PlayerArea::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), PlayerColors::background());
}

void PlayerArea::resizeEvent(QResizeEvent *) {
    placeNotice();
}
