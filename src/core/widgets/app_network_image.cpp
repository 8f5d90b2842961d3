#include "core/widgets/app_network_image.h"

#include "core/api/server_config.h"
#include "core/services/image_loader.h"
#include "core/services/thumbnails.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/shimmer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// The widget's own loads: finishes are ignored once the address changed or the widget went.
QCoro::Task<> fetch(QPointer<AppNetworkImage> widget, QString url, quint64 generation,
                    std::function<void(AppNetworkImage *, const QImage &, quint64)> deliver) {
    try {
        const QImage image = co_await ImageLoader::instance()->load(QUrl(url));
        if (widget) deliver(widget, image, generation);
    } catch (...) {
        if (widget) deliver(widget, QImage(), generation);
    }
}
} // namespace

AppNetworkImage::AppNetworkImage(const QString &address, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("AppNetworkImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    setAddress(address);
}

AppNetworkImage::~AppNetworkImage() {
    Shimmer::unfollow(this);
}

QString AppNetworkImage::resolveAddress(const QString &address) {
    return Thumbnails::resolve(address);
}

void AppNetworkImage::setAddress(const QString &address) {
    if (address == m_address && m_state != State::Empty) return;
    m_address = address;
    m_resolved = resolveAddress(address);
    setAccessibleName(m_resolved);
    reload();
}

void AppNetworkImage::reload() {
    ++m_generation;
    m_image = QImage();
    m_scaled = QPixmap();
    if (m_resolved.isEmpty()) {
        setState(State::Failed);
        return;
    }
    if (const auto hit = ImageLoader::instance()->cached(QUrl(m_resolved))) {
        shown(*hit);
        return;
    }
    setState(State::Loading);
    fetch(this, m_resolved, m_generation, [](AppNetworkImage *self, const QImage &image, quint64 generation) {
        if (generation == self->m_generation) self->shown(image);
    });
}

void AppNetworkImage::shown(const QImage &image) {
    m_image = image;
    m_scaled = QPixmap();
    setState(image.isNull() ? State::Failed : State::Loaded);
}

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
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void AppNetworkImage::showEvent(QShowEvent *event) {
    if (m_state == State::Loading) Shimmer::follow(this);
    QWidget::showEvent(event);
}

void AppNetworkImage::hideEvent(QHideEvent *event) {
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
    const QPointF origin((width() - shownSize.width()) / 2, (height() - shownSize.height()) / 2);
    painter.setClipPath(clip);
    painter.drawPixmap(origin, m_scaled);
}
