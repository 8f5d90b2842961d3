#include "features/splash/widgets/logo_flight.h"

#include "features/auth/widgets/app_logo.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace {
// Fast out, slow in: the usual curve of a shared element moving between pages.
QEasingCurve fastOutSlowIn() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QRect lerp(const QRect &a, const QRect &b, qreal t) {
    const auto mix = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QRect(QPoint(mix(a.left(), b.left()), mix(a.top(), b.top())),
                 QSize(mix(a.width(), b.width()), mix(a.height(), b.height())));
}
} // namespace

LogoFlight *LogoFlight::start(QWidget *window, const QPixmap &picture, const QRect &from,
                              QWidget *destination, const QString &tag) {
    if (!window || !destination) return nullptr;
    auto *target = destination->findChild<QWidget *>(tag);
    if (!target) return nullptr;
    return new LogoFlight(window, picture, from, target);
}

LogoFlight::LogoFlight(QWidget *window, const QPixmap &picture, const QRect &from, QWidget *target)
    : QWidget(window)
    , m_picture(picture)
    , m_from(from)
    , m_target(target) {
    setObjectName(QStringLiteral("LogoFlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The landing spot keeps its place in the layout but is not drawn until the picture arrives.
    m_hider = new QGraphicsOpacityEffect(target);
    m_hider->setOpacity(0.0);
    target->setGraphicsEffect(m_hider);

    setGeometry(from);
    show();
    raise();

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(fastOutSlowIn());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { step(t.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, &LogoFlight::land);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    m_animation->start();
}

// Where the target's picture is now, in the window's coordinates. Followed on every frame, so the
// flight ends exactly on the target even while its page is still sliding in.
QRect LogoFlight::targetRect() const {
    if (!m_target || !parentWidget()) return m_from;
    QRect local = m_target->rect();
    if (auto *logo = qobject_cast<AppLogo *>(m_target.data())) local = logo->pictureRect();
    return QRect(m_target->mapTo(parentWidget(), local.topLeft()), local.size());
}

void LogoFlight::step(qreal t) {
    setGeometry(lerp(m_from, targetRect(), t));
    raise();
    update();
}

void LogoFlight::land() {
    if (m_target && m_target->graphicsEffect() == m_hider)
        m_target->setGraphicsEffect(nullptr); // deletes the effect
    hide();
    deleteLater();
}

void LogoFlight::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}
