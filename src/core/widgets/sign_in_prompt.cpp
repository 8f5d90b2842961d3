/*
 * Draws a rounded card with an icon, a heading, a text and two buttons, and passes the user's
 * choice to OverlayHost. The buttons close the overlay with false or true, while Escape dismisses
 * it without a value. The card keeps no answer itself, so the value given to OverlayHost::close is
 * the only result.
 */
#include "core/widgets/sign_in_prompt.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

SignInPrompt::SignInPrompt(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SignInPrompt"));
    setAccessibleName(title);
    setAccessibleDescription(text);
    // Fixed on the card whatever the surrounding direction; the cancel button, added first,
    // therefore stands on the right.
    setLayoutDirection(Qt::RightToLeft);
    // Leaves the corners outside the rounded shape of paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(420);
    setMinimumWidth(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    auto *icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcon::pixmap(QStringLiteral("info_outline"), 40, AppTheme::instance()->colors().primaryText));
    column->addWidget(icon);
    auto *heading = new HeadingLabel(title, 2, this);
    heading->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h4, 20, 700));
    column->addWidget(heading);
    auto *body = new QLabel(text, this);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(body, AppStyle::Tone::Secondary);
    AppStyle::setFont(body, AppTypography::styled(AppTypography::Style::bodyLarge, 15));
    column->addWidget(body);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(kCancel, this);
    m_cancel->setObjectName(QStringLiteral("PromptCancel"));
    AppStyle::setVariant(m_cancel, "outlined");
    m_signIn = new QPushButton(kSignIn, this);
    m_signIn->setObjectName(QStringLiteral("PromptSignIn"));
    for (QPushButton *button : {m_cancel, m_signIn}) {
        AppStyle::setFont(button, AppTypography::button());
        button->setCursor(Qt::PointingHandCursor);
        // Lets Enter press whichever button has the focus, as Space does. The equal stretch below
        // gives both the same share of the row.
        button->setAutoDefault(true);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    // Cancelling is an answer in its own right: false is passed, unlike the dismissal on Escape.
    connect(m_cancel, &QPushButton::clicked, this, [this] { OverlayHost::close(this, false); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { OverlayHost::close(this, true); });
}

void SignInPrompt::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppTheme::instance()->colors().surface);
}

void SignInPrompt::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayHost::dismiss(this);
        // Accepted so that Escape does not travel on to the parent widgets; other keys go to the
        // base class.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SignInPrompt::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // With the focus here on each show, Enter signs in at once and the card receives Escape from
    // its focused child.
    m_signIn->setFocus(Qt::OtherFocusReason);
}
