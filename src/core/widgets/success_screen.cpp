/*
 * Shows a badge, a title, a message and one button in a centred column, and plays an entrance the
 * first time the page is shown. The badge grows through setZoom, while the title, message and
 * button fade in and rise one after another through transform handles. The button hands the screen
 * to the stored action, and what follows is up to that action. fromArguments builds the same
 * screen from a route's argument map, with a default for each value.
 */
#include "core/widgets/success_screen.h"

#include "core/routes/navigator.h"
#include "core/routes/route_arguments.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/transform_effect.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kRiseMs = 600;
constexpr qreal kRiseDistance = 30;

// The emphasised ease-in-out curve: slow start, fast middle, long gentle landing.
QEasingCurve emphasizedInOut() {
    // The two segments meet at (0.166666, 0.4): 40% of the way is done in the first sixth of the
    // time, and the rest is spread over what remains. The last point has to be (1, 1) for the
    // motion to end at its target.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.05, 0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    curve.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

// Calls `step` with the eased progress from 0 to 1, then `done` if one was given. The owner is
// both the animation's parent and the context of the connections, so no callback runs once it is
// destroyed. The animation deletes itself when it stops, so no pointer to it should be kept.
void runAnimation(QWidget *owner, int ms, const QEasingCurve &curve, std::function<void(qreal)> step,
                  std::function<void()> done = {}) {
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant &value) { step(value.toReal()); });
    if (done) QObject::connect(animation, &QVariantAnimation::finished, owner, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Fades `widget` in while it rises into place, after `delayMs`.
void fadeInRising(QWidget *widget, int delayMs) {
    // The handle is shared by the timer and animation callbacks, which keep it alive until the
    // rise is over and it is reset. Hiding and lowering the widget happen at once, not after the
    // delay; otherwise it would first appear in its final place and then jump.
    auto transform = std::make_shared<TransformHandle>(widget);
    transform->setOpacity(0.0);
    transform->setOffset(QPointF(0, kRiseDistance));
    QPointer<QWidget> target(widget);
    // With the widget as context, the timer's callback is dropped if the widget is destroyed
    // during the delay.
    QTimer::singleShot(delayMs, widget, [target, transform] {
        runAnimation(
            target, kRiseMs, QEasingCurve(QEasingCurve::OutCubic),
            [transform](qreal t) {
                // Halfway, at 0.5, the widget is 15 below its place and half opaque.
                transform->set({1.0, QPointF(0, kRiseDistance * (1.0 - t)), t});
            },
            [transform] { transform->reset(); });
    });
}

} // namespace

// The icon in a lightly tinted circle; it can be drawn zoomed for the entrance.
class SuccessIconBadge : public QWidget {
public:
    SuccessIconBadge(const QString &icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon) {
        // The extra 60 leaves a tinted margin of 30 on each side of the icon.
        setFixedSize(SuccessScreen::kIconSize + 60, SuccessScreen::kIconSize + 60);
        // Both colours are read while painting, so a repaint is all a theme change needs.
        connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

    void setZoom(qreal zoom) {
        m_zoom = zoom;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // At zoom 0, where the entrance starts, there is nothing to draw.
        if (m_zoom <= 0) return;
        const QColor success = AppTheme::instance()->colors().success;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the middle, scales, and moves it back, so the badge grows from its
        // centre and not from the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_zoom, m_zoom);
        painter.translate(-width() / 2.0, -height() / 2.0);
        QColor tint = success;
        tint.setAlphaF(0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        const int side = SuccessScreen::kIconSize;
        // Above zoom 1 the pixmap is requested with more pixels to stay sharp; below 1 the
        // full-size one is scaled down. A screen ratio of 2 asks for 2 at zoom 0.5 and for 3 at
        // zoom 1.5.
        const QPixmap icon =
            AppIcon::pixmap(m_icon, side, success, devicePixelRatioF() * std::max<qreal>(1.0, m_zoom));
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), icon);
    }

private:
    QString m_icon;
    qreal m_zoom = 1.0;
};

SuccessScreen::SuccessScreen(const QString &title, const QString &message, const QString &buttonText,
                             SuccessAction onPressed, const QString &icon, QWidget *parent)
    : Page(parent)
    , m_onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("SuccessScreen"));
    // A column at most 450 wide, centred; it reaches the page's bottom edge so the rising
    // button is never cut off by it.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 0, 24, 0);
    auto *column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 24, 0, 32);
    layout->setSpacing(0);
    outer->addStretch(1);
    // With 100 against 1 and 1 the column gets nearly all the width until it reaches its maximum;
    // the side stretches then share what is left and centre it.
    outer->addWidget(column, 100);
    outer->addStretch(1);

    // This stretch and its equal after the message centre the badge and texts in the space above
    // the button, which stays at the bottom.
    layout->addStretch(1);
    m_badge = new SuccessIconBadge(icon.isEmpty() ? defaultIcon : icon, column);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addSpacing(40);

    const ThemeColors &colors = AppTheme::instance()->colors();
    m_title = new QLabel(title, column);
    m_title->setObjectName(QStringLiteral("SuccessTitle"));
    m_title->setFont(AppTypography::h1());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title);
    layout->addSpacing(16);

    m_message = new QLabel(message, column);
    m_message->setObjectName(QStringLiteral("SuccessMessage"));
    m_message->setFont(AppTypography::bodyLarge());
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, colors.textSecondary);
    m_message->setPalette(palette);
    layout->addWidget(m_message);

    layout->addStretch(1);
    QPointer<SuccessScreen> self(this);
    // The button's callback holds a guarded pointer, so a call after the screen is gone does
    // nothing; an empty action is skipped too.
    m_button = new CustomButton(
        buttonText,
        [self] {
            if (self && self->m_onPressed) self->m_onPressed(self);
        },
        column);
    layout->addWidget(m_button);
}

void SuccessScreen::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    // A page can be shown again, for example after another one covered it; the entrance is not
    // repeated then.
    if (!m_played) {
        m_played = true;
        playEntrance();
    }
}

void SuccessScreen::playEntrance() {
    // Returns before anything is hidden, so without animations the badge and texts simply stand in
    // their final state.
    if (!Navigator::animationsEnabled()) return;
    m_badge->setZoom(0.0);
    QPointer<SuccessIconBadge> badge(m_badge);
    runAnimation(this, 800, emphasizedInOut(), [badge](qreal t) {
        if (badge) badge->setZoom(t);
    });
    // The starts are 200 ms apart and each rise takes 600 ms, so the button lands last, after
    // about 1000 ms, while the badge is done at 800.
    fadeInRising(m_title, 0);
    fadeInRising(m_message, 200);
    fadeInRising(m_button, 400);
}

SuccessScreen *SuccessScreen::fromArguments(const QVariantMap &arguments) {
    using namespace RouteArguments;
    // Stays in place when the argument is absent, null or an empty function, so the button then
    // does nothing.
    SuccessAction onPressed = [](QWidget *) {};
    const auto action = arguments.constFind(QStringLiteral("onPressed"));
    if (action != arguments.constEnd() && !action->isNull()) {
        // A value of another type throws before any widget is created, naming the type that was
        // given.
        if (action->metaType() != QMetaType::fromType<SuccessAction>())
            throw RouteTypeError(QStringLiteral("route argument \"onPressed\" must be an action, got %1")
                                     .arg(QLatin1String(action->typeName())));
        if (const auto given = action->value<SuccessAction>()) onPressed = given;
    }
    // No parent is passed, so the caller takes charge of the new screen.
    return new SuccessScreen(textOr(arguments, QStringLiteral("title"), defaultTitle),
                             textOr(arguments, QStringLiteral("message"), defaultMessage),
                             textOr(arguments, QStringLiteral("buttonText"), defaultButtonText),
                             std::move(onPressed), textOr(arguments, QStringLiteral("icon"), defaultIcon));
}
