#include "features/home/widgets/testimonial_card.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "features/home/models/comment_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const ThemeColors &colors() {
    return AppTheme::instance()->colors();
}

QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names and descriptions come from other users
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

QString TestimonialCard::nameOf(const CommentModel &comment) {
    return comment.author().value_or(QStringLiteral("مستخدم"));
}

QString TestimonialCard::descriptionOf(const CommentModel &comment) {
    return comment.description().value_or(QStringLiteral("طالب"));
}

TestimonialCard::TestimonialCard(const CommentModel &comment, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TestimonialCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("profile"), 40, colors().primary));
    icon->setFixedSize(40, 40);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(icon);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    auto *name = textLabel(nameOf(comment), AppTypography::styled(AppTypography::Style::h6, 16, 700), this);
    name->setObjectName(QStringLiteral("TestimonialName"));
    AppStyle::setVariant(name, "authorName");
    who->addWidget(name);
    auto *description =
        textLabel(descriptionOf(comment), AppTypography::styled(AppTypography::Style::bodySmall, 13), this);
    description->setObjectName(QStringLiteral("TestimonialDescription"));
    AppStyle::setTone(description, AppStyle::Tone::Secondary);
    who->addWidget(description);
    top->addLayout(who, 1);
    column->addLayout(top);

    auto *message = new QLabel(this);
    message->setObjectName(QStringLiteral("TestimonialMessage"));
    message->setWordWrap(true);
    // Rich text only for the 1.6 line height; the message itself is escaped.
    message->setTextFormat(Qt::RichText);
    message->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    AppStyle::setTone(message, AppStyle::Tone::Main);
    message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // A drag that starts on the text must move the strip: the rich-text label would keep the
    // pointer's moves to itself. The wheel still scrolls the message through its viewport.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->setText(QStringLiteral("<p style=\"line-height:160%\">%1</p>")
                         .arg(comment.message().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    auto *scroll = new QScrollArea(this);
    // The opinion is read, not operated: no Tab stop, which the hidden cards of the carousel
    // would otherwise add off-screen.
    scroll->setFocusPolicy(Qt::NoFocus);
    AppStyle::setVariant(scroll, "clear"); // before its widget is polished, which the rule reaches too
    scroll->setWidget(message);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
}

void TestimonialCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    painter.fillPath(card, colors().surface);
    painter.setPen(QPen(colors().fieldBorder, 1.5));
    painter.drawPath(card);
}
