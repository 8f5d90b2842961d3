/*
 * Shows one picture obtained from the shared Thumbnails service. setAddress() leads through
 * reload() to lookUp(), whose answer sets the state that paintEvent() draws by; when a picture is
 * still loading, the service's ready signal leads back to lookUp(). The decoded image is kept in
 * m_image and a copy fitted to the widget in m_scaled, which is dropped when the picture, size,
 * fit or shape changes. The moving sheen is followed while loading and visible, and let go
 * otherwise.
 */
#include "core/widgets/app_network_image.h"

#include "core/api/server_config.h"
#include "core/services/thumbnails.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/shimmer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

AppNetworkImage::AppNetworkImage(const QString &address, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("AppNetworkImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    // The service is shared by other views, so the signal is matched by address. The picture is
    // then fetched with a new lookUp(), at the size needed by now.
    connect(Thumbnails::instance(), &Thumbnails::ready, this, [this](const QString &address) {
        if (address == m_address && !m_resolved.isEmpty()) lookUp();
    });
    setAddress(address);
}

AppNetworkImage::~AppNetworkImage() {
    Shimmer::unfollow(this);
}

QString AppNetworkImage::resolveAddress(const QString &address) {
    return Thumbnails::resolve(address);
}

void AppNetworkImage::setAddress(const QString &address) {
    // The test for Empty lets the constructor's call through even with an empty address, which
    // equals the initial m_address. That first call moves the widget out of Empty, to Failed if
    // there is nothing to load.
    if (address == m_address && m_state != State::Empty) return;
    m_address = address;
    m_resolved = resolveAddress(address);
    setAccessibleName(m_resolved);
    reload();
}

void AppNetworkImage::reload() {
    // The old picture goes first: lookUp() keeps a non-null m_image on screen while loading, which
    // would show the previous address's picture under the new one.
    m_image = QImage();
    m_scaled = QPixmap();
    m_side = 0;
    if (m_resolved.isEmpty()) {
        setState(State::Failed);
        return;
    }
    lookUp();
}

// A side without a fixed size counts as the larger of the widget's current side and its hint, so a
// lookup before layout does not ask for a tiny copy. With width fixed at 200, height unset, the
// widget 30 high and a ratio of 1.5, the sides are 200 and 120 and the result is 300.
int AppNetworkImage::shownSide() const {
    const QSize shown(m_width.value_or(std::max(width(), sizeHint().width())),
                      m_height.value_or(std::max(height(), sizeHint().height())));
    return int(std::ceil(std::max(shown.width(), shown.height()) * devicePixelRatioF()));
}

// Decoded off the window's thread at the size shown, shared with every other view of the picture.
void AppNetworkImage::lookUp() {
    const int side = shownSide();
    const Thumbnails::Lookup lookup = Thumbnails::instance()->get(m_address, side);
    switch (lookup.state) {
    case Thumbnails::State::Ready:
        // Records the side asked for, not the image's own size, so a picture smaller than that is
        // not asked for again until the widget grows.
        m_side = side;
        shown(lookup.image);
        return;
    case Thumbnails::State::Failed:
        shown(QImage());
        return;
    case Thumbnails::State::Loading:
        if (m_image.isNull()) setState(State::Loading); // a larger copy on its way keeps the smaller one
        return;
    }
}

void AppNetworkImage::shown(const QImage &image) {
    m_image = image;
    m_scaled = QPixmap();
    setState(image.isNull() ? State::Failed : State::Loaded);
}

// A hidden widget that starts loading does not follow the sheen yet; showEvent() does that later.
// The repaint happens even if the state is the same, since a larger copy can replace a loaded one.
// m_state is set before the signal, so a slot reading state() sees the new value.
void AppNetworkImage::setState(State state) {
    if (state == State::Loading && isVisible())
        Shimmer::follow(this);
    else if (state != State::Loading)
        Shimmer::unfollow(this);
    const bool changed = state != m_state;
    m_state = state;
    update();
    if (changed) Q_EMIT stateChanged(state);
}

void AppNetworkImage::setImageWidth(std::optional<int> width) {
    m_width = width;
    if (width)
        setFixedWidth(*width);
    else {
        // Undoes an earlier setFixedWidth(), which had set both limits.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

void AppNetworkImage::setImageHeight(std::optional<int> height) {
    m_height = height;
    if (height)
        setFixedHeight(*height);
    else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

void AppNetworkImage::setFit(Fit fit) {
    m_fit = fit;
    m_scaled = QPixmap();
    update();
}

void AppNetworkImage::setCornerRadius(qreal radius) {
    m_radius = radius;
    // The radius affects only the clip, so the scaled copy stays valid.
    update();
}

void AppNetworkImage::setShape(Shape shape) {
    m_shape = shape;
    m_scaled = QPixmap();
    update();
}

int AppNetworkImage::failureIconSize() const {
    return m_width.value_or(width()) < 40 ? 16 : 24;
}

QSize AppNetworkImage::sizeHint() const {
    return {m_width.value_or(120), m_height.value_or(120)};
}

QPainterPath AppNetworkImage::clipPath() const {
    return Shimmer::outline(
        rect(), m_shape == Shape::Circle ? Shimmer::Shape::Circle : Shimmer::Shape::Rectangle, m_radius);
}

void AppNetworkImage::resizeEvent(QResizeEvent *event) {
    // Growing asks for a larger copy; shrinking goes on using the one at hand, scaled down again
    // at the next paint.
    m_scaled = QPixmap();
    // Grown past the copy decoded: a larger one is asked for.
    if (m_state == State::Loaded && shownSide() > m_side) lookUp();
    QWidget::resizeEvent(event);
}

void AppNetworkImage::showEvent(QShowEvent *event) {
    if (m_state == State::Loading) Shimmer::follow(this);
    QWidget::showEvent(event);
}

void AppNetworkImage::hideEvent(QHideEvent *event) {
    // A hidden widget needs no sheen; if it is still loading, showEvent() follows again.
    Shimmer::unfollow(this);
    QWidget::hideEvent(event);
}

void AppNetworkImage::paintEvent(QPaintEvent *) {
    if (width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    const QPainterPath clip = clipPath();
    const ThemeColors &colors = AppTheme::instance()->colors();

    switch (m_state) {
    case State::Empty:
        return;
    case State::Loading:
        Shimmer::paint(painter, clip);
        return;
    case State::Failed: {
        QColor tint = colors.textSecondary;
        tint.setAlphaF(0.12f);
        painter.fillPath(clip, tint);
        const int side = failureIconSize();
        const QPixmap icon = AppIcon::pixmap(QStringLiteral("image_not_supported"), side,
                                             colors.textSecondary, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), icon);
        return;
    }
    case State::Loaded:
        break;
    }

    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.isNull() || m_scaled.size() != target) {
        const Qt::AspectRatioMode mode = m_fit == Fit::Cover     ? Qt::KeepAspectRatioByExpanding
                                         : m_fit == Fit::Contain ? Qt::KeepAspectRatio
                                                                 : Qt::IgnoreAspectRatio;
        m_scaled = QPixmap::fromImage(m_image.scaled(target, mode, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(dpr);
    }
    const QSizeF shownSize = QSizeF(m_scaled.size()) / dpr;
    // Centres the picture; with Cover the origin can be negative and the clip cuts off the excess.
    // At ratio 1, a 400x200 picture in a 100x100 widget becomes 200x100 at x = -50 with Cover, and
    // 100x50 at y = 25 with Contain.
    const QPointF origin((width() - shownSize.width()) / 2, (height() - shownSize.height()) / 2);
    painter.setClipPath(clip);
    painter.drawPixmap(origin, m_scaled);
}
