/*
 * Stacks modal layers over a window and hands each layer's result to the coroutine that awaits it.
 * OverlayHost::open() wraps the content in an OverlayLayer, which places it, takes the focus,
 * animates it in and handles clicks, Tab and Escape. Each way of ending a layer leads to
 * OverlayLayer::finish(), which completes the shared Completion, leaves the host's list, gives the
 * focus back and animates out before deleting itself. A layer therefore stays a child of the host
 * for a while after it has left m_layers, and the code relies on that difference. The host's event
 * filter sizes and raises the host as children come and go.
 */
#include "core/widgets/overlay_host.h"

#include "core/theme/app_theme.h"
#include "core/widgets/transform_effect.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

using OverlayDetail::Kind;

namespace {

bool &animationsFlag() {
    static bool enabled = true;
    return enabled;
}

// The exit reuses these times at three quarters in finish(): a dialog enters in 220 ms and leaves
// in 165 ms.
int entranceMs(Kind kind) {
    switch (kind) {
    case Kind::Dialog:
        return 220;
    case Kind::Sheet:
    case Kind::Drawer:
        return 250;
    case Kind::Popup:
        return 180;
    }
    return 200;
}

// A widget with a focus proxy passes the focus on to another widget, so it is not counted as a
// stop of its own.
bool isTabStop(QWidget *widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

// Resumes an awaiting coroutine from the event loop, never inside the call that ended the layer.
void complete(const std::shared_ptr<OverlayDetail::Completion> &completion, std::optional<QVariant> result) {
    // The first completion wins; a later one cannot replace the result or resume the coroutine
    // twice.
    if (completion->done) return;
    completion->done = true;
    completion->result = std::move(result);
    // Without a waiter nothing is queued: the coroutine has not suspended yet, and await_ready()
    // will see done and go straight on.
    if (const auto waiter = completion->waiter) {
        completion->waiter = {};
        // The application object is the receiver because the layer may be deleted before the
        // queued call runs. The handle is captured by value for the same reason.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace

// One layer of the host: the barrier across the whole window and the content placed on it.
class OverlayLayer : public QWidget {
public:
    OverlayLayer(OverlayHost *host, QWidget *content, const OverlayDetail::Request &request)
        : QWidget(host)
        , m_host(host)
        , m_content(content)
        , m_request(request)
        , m_completion(std::make_shared<OverlayDetail::Completion>())
        , m_transform(content) {
        setObjectName(QStringLiteral("OverlayLayer"));
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        // Must be read before enter() moves the focus into the layer; finish() gives the focus
        // back to this widget.
        m_returnFocus = host->window()->focusWidget();
        content->setParent(this);
        content->installEventFilter(this);
        setGeometry(host->rect());
        // m_progress is still 1.0 here, so the content is first placed at its resting position;
        // enter() then winds it back to 0.
        layoutContent();
        content->show();
        show();
        raise();
    }

    QWidget *content() const { return m_content; }
    const std::shared_ptr<OverlayDetail::Completion> &completion() const { return m_completion; }
    bool isDismissable() const { return m_request.dismissable; }
    bool isFinished() const { return m_finished; }

    void enter() {
        // The focus moves before the animation starts, so the keyboard works in the layer from the
        // first frame.
        moveFocusInside();
        if (!OverlayHost::animationsEnabled()) {
            setProgress(1.0);
            return;
        }
        setProgress(0.0);
        animate(0.0, 1.0, entranceMs(m_request.kind), QEasingCurve::OutCubic, [this] { settle(); });
    }

    void finish(std::optional<QVariant> result) {
        // Signals sent further down can lead back here, and a click or Escape can follow a close;
        // only the first call counts.
        if (m_finished) return;
        m_finished = true;
        // While it fades out, the layer lets clicks through instead of catching them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        complete(m_completion, std::move(result));
        const QPointer<QWidget> returnFocus = m_returnFocus;
        // Has to be worked out before layerFinished() and the focus changes below. If the focus
        // was already elsewhere, closing this layer must not pull it away.
        const bool hadFocus = isAncestorOf(window()->focusWidget()) || window()->focusWidget() == this;
        // Takes this layer off the list first, so that topmostContent() below names the next layer
        // down and not the one that is closing.
        m_host->layerFinished(this);
        if (m_host->m_destroying)
            return; // the window is going: no focus to hand back, nothing left to animate
        if (hadFocus) {
            if (returnFocus && returnFocus->isVisible() && returnFocus->isEnabled())
                returnFocus->setFocus(Qt::PopupFocusReason);
            else if (QWidget *top = m_host->topmostContent())
                top->setFocus(Qt::PopupFocusReason);
            else
                clearFocus();
        }
        // An invisible layer has nothing to animate, so it goes at once, as it does with
        // animations turned off.
        if (!OverlayHost::animationsEnabled() || !isVisible()) {
            hide();
            deleteLater();
            return;
        }
        // Stopping before the end does not emit finished(), so settle() does not run. The exit
        // starts from the progress reached: a layer closed at 0.4 goes from 0.4 to 0 without first
        // jumping to full.
        if (m_animation) m_animation->stop();
        animate(m_progress, 0.0, entranceMs(m_request.kind) * 3 / 4, QEasingCurve::InCubic, [this] {
            hide();
            deleteLater();
        });
    }

    // Works out the content's place from the request, the layer's size and m_progress. It runs on
    // resize, on a layout change of the content and, for sheets and drawers, on each animation
    // step, so it must give the same box for the same inputs.
    void layoutContent() {
        if (!m_content) return;
        const QRect area = rect();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect box;
        switch (m_request.kind) {
        case Kind::Dialog: {
            const QRect inner =
                area.adjusted(m_request.margin, m_request.margin, -m_request.margin, -m_request.margin);
            const QSize size = fittedSize(inner.size());
            // alignedRect() mirrors left and right alignment in right-to-left windows, so the
            // request's alignment is a logical one.
            box = QStyle::alignedRect(layoutDirection(), m_request.alignment, size, inner);
            break;
        }
        case Kind::Sheet: {
            const int width =
                m_request.maxWidth > 0 ? std::min(m_request.maxWidth, area.width()) : area.width();
            // A sheet takes at most nine tenths of the height. While it moves it is pushed down by
            // the missing progress: a 400 px sheet at progress 0.25 sits 300 px below its resting
            // place.
            const int height = std::min(preferredHeight(width), area.height() * 9 / 10);
            const int offset = int((1.0 - m_progress) * height);
            box = QRect((area.width() - width) / 2, area.height() - height + offset, width, height);
            break;
        }
        case Kind::Drawer: {
            int preferred = m_request.width;
            if (preferred <= 0)
                preferred = std::max({m_content->sizeHint().width(), m_content->minimumSizeHint().width(),
                                      m_content->minimumWidth()});
            preferred = std::min(preferred, m_content->maximumWidth());
            // The 85 % cap also applies to a width asked for explicitly: in a 400 px wide window a
            // drawer gets at most 340 px.
            const int width = std::clamp(preferred, 0, area.width() * 85 / 100);
            const int offset = int((1.0 - m_progress) * width);
            // The offset pushes the panel out past the start edge, to the right in right to left
            // and to the left otherwise. At progress 0 it lies wholly outside the window.
            const int x = rtl ? area.width() - width + offset : -offset;
            box = QRect(x, 0, width, area.height());
            break;
        }
        case Kind::Popup: {
            QRect anchor;
            if (m_request.anchor)
                anchor = QRect(m_request.anchor->mapTo(window(), QPoint(0, 0)), m_request.anchor->size());
            else
                anchor = QRect(m_request.anchorPoint.value_or(QPoint()), QSize(0, 0));
            // Both kinds of anchor are in window coordinates up to here; subtracting the layer's
            // own origin turns them into layer coordinates.
            anchor.translate(-mapTo(window(), QPoint(0, 0)));
            const QSize size = fittedSize(area.size());
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. An anchor at y
            // 500, 30 high, with a gap of 4 puts the panel at 534. If the panel is 200 high in a
            // 600 high window it would end at 734, so it flips to 500 - 4 - 200 = 296. When there
            // is no room above either, it stays below and the clamp moves it up over the anchor.
            int y = anchor.bottom() + 1 + m_request.gap;
            if (y + size.height() > area.height() && anchor.top() - m_request.gap - size.height() >= 0)
                y = anchor.top() - m_request.gap - size.height();
            int x = rtl ? anchor.right() + 1 - size.width() : anchor.left();
            // The inner max keeps the upper limit from falling below 0, since std::clamp needs its
            // limits in order.
            x = std::clamp(x, 0, std::max(0, area.width() - size.width()));
            y = std::clamp(y, 0, std::max(0, area.height() - size.height()));
            box = QRect(QPoint(x, y), size);
            break;
        }
        }
        m_content->setGeometry(box);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QColor barrier = m_request.barrierColor.value_or(AppTheme::instance()->colors().barrier);
        if (barrier.alpha() == 0) return;
        // The barrier fades along with the content: a barrier of alpha 0.5 is painted at 0.25 when
        // the progress is half.
        barrier.setAlphaF(float(barrier.alphaF() * m_progress));
        QPainter painter(this);
        painter.fillRect(rect(), barrier);
    }

    void resizeEvent(QResizeEvent *) override { layoutContent(); }

    // Remembers where the press began, because a dismissal needs both press and release outside.
    // Dragging from inside the content to the barrier, as when selecting text, does not close the
    // layer. Accepting the event keeps it from reaching the page.
    void mousePressEvent(QMouseEvent *event) override {
        m_pressedOutside = !m_content || !m_content->geometry().contains(event->position().toPoint());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        const bool outside = !m_content || !m_content->geometry().contains(event->position().toPoint());
        if (m_pressedOutside && outside && m_request.dismissable && event->button() == Qt::LeftButton)
            finish(std::nullopt);
        m_pressedOutside = false;
        event->accept();
    }

    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Escape) {
            if (m_request.dismissable && m_host->topmostLayer() == this) finish(std::nullopt);
            // Accepted even when the layer may not be dismissed, so that Escape stops here and
            // does not travel on to the window.
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Keeps Tab and Shift+Tab inside the layer: the page beneath is out of reach.
    bool focusNextPrevChild(bool next) override {
        // Qt passes a child's Tab request up through its parents, so this handles all tabbing
        // inside the layer. The focus chain runs through the whole window; widgets outside this
        // layer are stepped over until a stop turns up or the walk is back at its start.
        QWidget *start = window()->focusWidget();
        if (!start || !isAncestorOf(start)) start = this;
        QWidget *candidate = start;
        for (int guard = 0; guard < 100000; ++guard) {
            candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
            if (candidate == start) break;
            if (isAncestorOf(candidate) && isTabStop(candidate)) {
                candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        // Claims the request even when no other stop was found; returning false would let the
        // focus search go on outside the layer.
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // The filter sees the request before the content has handled it, so the new placement
        // waits for the event loop, when the size hints are up to date. With the layer as context,
        // the call is dropped if the layer is deleted first.
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            QTimer::singleShot(0, this, [this] { layoutContent(); });
        return QWidget::eventFilter(watched, event);
    }

private:
    QSize fittedSize(QSize bounds) const {
        QSize size = m_content->sizeHint().expandedTo(m_content->minimumSizeHint()).boundedTo(bounds);
        // Explicit minimum and maximum sizes override the hints, but the bounds come last and
        // override both: a minimum width of 400 within bounds of 350 gives 350.
        size =
            size.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize()).boundedTo(bounds);
        // Wrapping content gets its height from the final width, so this must follow the width
        // limits above.
        if (m_content->hasHeightForWidth())
            size.setHeight(std::min(m_content->heightForWidth(size.width()), bounds.height()));
        return size;
    }

    int preferredHeight(int width) const {
        int height = m_content->hasHeightForWidth()
                         ? m_content->heightForWidth(width)
                         : m_content->sizeHint().expandedTo(m_content->minimumSizeHint()).height();
        // The maximum is applied after the minimum and wins if they conflict; layoutContent() then
        // caps the result to the window.
        height = std::max(height, m_content->minimumHeight());
        return std::min(height, m_content->maximumHeight());
    }

    // Gives the focus to the first tab stop inside the content, else to the content if it accepts
    // focus, else to the layer. The last fallback matters: with the focus left on the page, Escape
    // and Tab would not reach this layer.
    void moveFocusInside() {
        for (QWidget *candidate = m_content->nextInFocusChain(); candidate && candidate != m_content;
             candidate = candidate->nextInFocusChain()) {
            if (!m_content->isAncestorOf(candidate)) continue;
            if (isTabStop(candidate)) {
                candidate->setFocus(Qt::PopupFocusReason);
                return;
            }
        }
        if (m_content->focusPolicy() != Qt::NoFocus)
            m_content->setFocus(Qt::PopupFocusReason);
        else
            setFocus(Qt::PopupFocusReason);
    }

    void setProgress(qreal progress) {
        m_progress = progress;
        if (m_content) {
            // Dialogs and pop-ups keep their geometry and change only how they are drawn: at
            // progress 0.5 a dialog has half opacity and scale 0.95, and a pop-up sits 6 px above
            // its place. Sheets and drawers really move, through layoutContent().
            if (m_request.kind == Kind::Dialog || m_request.kind == Kind::Popup) {
                if (progress >= 1.0) {
                    // At rest the transform is dropped altogether, so the content is drawn
                    // plainly.
                    m_transform.reset();
                } else {
                    TransformEffect::Part part;
                    part.opacity = progress;
                    if (m_request.kind == Kind::Dialog)
                        part.scale = 0.9 + 0.1 * progress;
                    else
                        part.offset = QPointF(0, -12.0 * (1.0 - progress));
                    m_transform.set(part);
                }
            } else {
                layoutContent();
            }
        }
        update();
    }

    void settle() { setProgress(1.0); }

    template <typename Done> void animate(qreal from, qreal to, int ms, QEasingCurve::Type curve, Done done) {
        // Deleted later and not at once, since this may be reached from one of the old animation's
        // own signals. A running animation must be stopped by the caller first, as finish() does,
        // or both would drive the progress.
        if (m_animation) m_animation->deleteLater();
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(from);
        m_animation->setEndValue(to);
        m_animation->setDuration(ms);
        m_animation->setEasingCurve(curve);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setProgress(value.toReal()); });
        connect(m_animation, &QVariantAnimation::finished, this, done);
        m_animation->start();
    }

    OverlayHost *m_host;
    QPointer<QWidget> m_content;
    OverlayDetail::Request m_request;
    // Shared with the Awaiter, so the result outlives the layer.
    std::shared_ptr<OverlayDetail::Completion> m_completion;
    TransformHandle m_transform; // the entrance's share of the content's drawing
    // The page may delete this widget while the layer is open, so finish() checks it before use.
    QPointer<QWidget> m_returnFocus;
    QPointer<QVariantAnimation> m_animation;
    qreal m_progress = 1.0;
    bool m_finished = false;
    bool m_pressedOutside = false;
};

namespace {

// Something is shown over the page: a layer, or a notice on the notice layer.
bool holdsContent(const OverlayHost *host) {
    // Looks at the children and not at m_layers, so a layer still fading out counts and the host
    // keeps covering the window until it has gone.
    for (const QObject *child : host->children())
        if (child->isWidgetType() && child != host->noticeLayer()) return true;
    for (const QObject *child : host->noticeLayer()->children())
        if (child->isWidgetType()) return true;
    return false;
}

// The host covers the window only while it holds something. Idle, it takes no room, so nothing
// lies over the pages: a scroll moves the pixels already drawn instead of repainting the window.
void coverWindow(OverlayHost *host, bool cover) {
    const QRect wanted = cover && host->parentWidget() ? host->parentWidget()->rect() : QRect();
    if (host->geometry() != wanted) host->setGeometry(wanted);
}

} // namespace

OverlayHost::OverlayHost(QWidget *window)
    : QWidget(window) {
    Q_ASSERT(window);
    setObjectName(QStringLiteral("OverlayHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_noticeLayer = new QWidget(this);
    m_noticeLayer->setObjectName(QStringLiteral("NoticeLayer"));
    m_noticeLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noticeLayer->setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(QRect());
    m_noticeLayer->setGeometry(rect());
    // The window's events bring resizing, hiding, new siblings and stray Escape presses; the
    // filters on the host and the notice layer report children that come and go. They are
    // installed after the notice layer is built, so its own arrival does not make the host cover
    // the window.
    window->installEventFilter(this);
    installEventFilter(this);
    m_noticeLayer->installEventFilter(this);
    show();
    raise();
}

OverlayHost::~OverlayHost() {
    // Set before the dismissals, so that finish() completes the waiting coroutines but skips focus
    // and animation.
    m_destroying = true;
    dismissAll();
}

OverlayHost *OverlayHost::of(QWidget *widget) {
    if (!widget) return nullptr;
    QWidget *window = widget->window();
    // Searches direct children only, which is where the constructor puts a host, so each window
    // finds its own.
    if (auto *existing = window->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OverlayHost(window);
}

void OverlayHost::setAnimationsEnabled(bool enabled) {
    animationsFlag() = enabled;
}
bool OverlayHost::animationsEnabled() {
    return animationsFlag();
}

OverlayDetail::Request OverlayHost::popupRequest(const PopupOptions &options, QWidget *anchor,
                                                 std::optional<QPoint> point) {
    OverlayDetail::Request request;
    request.kind = Kind::Popup;
    request.dismissable = options.dismissable;
    request.barrierColor = options.barrierColor;
    request.gap = options.gap;
    request.anchor = anchor;
    request.anchorPoint = point;
    return request;
}

OverlayDetail::Awaiter OverlayHost::open(QWidget *content, const OverlayDetail::Request &request) {
    if (!content) {
        auto completion = std::make_shared<OverlayDetail::Completion>();
        // Already done when awaited, so a null content gives std::nullopt without suspending and
        // without opening a layer.
        complete(completion, std::nullopt);
        return OverlayDetail::Awaiter(completion);
    }
    auto *layer = new OverlayLayer(this, content, request);
    m_layers.append(layer);
    // The new layer raised itself in its constructor, so the notices have to be lifted above it
    // again.
    m_noticeLayer->raise();
    updateMouseTransparency();
    // The layer must be on the list and the host open to the mouse before it enters and
    // layerOpened goes out.
    layer->enter();
    Q_EMIT layerOpened(content);
    return OverlayDetail::Awaiter(layer->completion());
}

namespace {
OverlayLayer *layerHolding(QWidget *widget) {
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // OverlayLayer has no Q_OBJECT, so qobject_cast cannot recognise it. The object name
        // together with a host as parent is what justifies the static_cast; the name must match
        // the one set in the layer's constructor.
        if (w->objectName() == QLatin1String("OverlayLayer") &&
            qobject_cast<OverlayHost *>(w->parentWidget()))
            return static_cast<OverlayLayer *>(w);
    }
    return nullptr;
}
} // namespace

bool OverlayHost::close(QWidget *widget, const QVariant &result) {
    OverlayLayer *layer = layerHolding(widget);
    // A layer that is fading out still holds its widgets, so a second close finds it here and gets
    // false.
    if (!layer || layer->isFinished()) return false;
    layer->finish(result);
    return true;
}

bool OverlayHost::dismiss(QWidget *widget) {
    OverlayLayer *layer = layerHolding(widget);
    if (!layer || layer->isFinished()) return false;
    layer->finish(std::nullopt);
    return true;
}

void OverlayHost::dismissAll() {
    // Walks a copy because finish() removes entries from m_layers. Going from the top down lets
    // each layer hand the focus to what lies beneath it.
    const auto layers = m_layers;
    for (auto it = layers.crbegin(); it != layers.crend(); ++it)
        if (*it) (*it)->finish(std::nullopt);
}

int OverlayHost::layerCount() const {
    return int(
        std::count_if(m_layers.cbegin(), m_layers.cend(), [](const auto &layer) { return bool(layer); }));
}

QList<QWidget *> OverlayHost::layerContents() const {
    QList<QWidget *> contents;
    for (const auto &layer : m_layers)
        if (layer && layer->content()) contents.append(layer->content());
    return contents;
}

QWidget *OverlayHost::topmostContent() const {
    OverlayLayer *top = topmostLayer();
    return top ? top->content() : nullptr;
}

OverlayLayer *OverlayHost::topmostLayer() const {
    // The list is in opening order, so the last live entry is the top one; pointers to deleted
    // layers are skipped.
    for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

void OverlayHost::layerFinished(OverlayLayer *layer) {
    m_layers.removeAll(layer);
    updateMouseTransparency();
    Q_EMIT layerClosed(layer->content());
}

void OverlayHost::updateMouseTransparency() {
    // Depends on the open layers only: while the last one fades out the host still covers the
    // window, but clicks already reach the page.
    setAttribute(Qt::WA_TransparentForMouseEvents, layerCount() == 0);
}

void OverlayHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_noticeLayer->setGeometry(rect());
    // Goes through the children so that layers still fading out, no longer in m_layers, follow the
    // window's size too.
    for (QObject *child : children())
        if (auto *layer = qobject_cast<QWidget *>(child); layer && layer != m_noticeLayer)
            layer->setGeometry(rect());
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == this || watched == m_noticeLayer) &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        // Covering comes at once (the new layer or notice takes the host's size as it is built);
        // leaving the window free waits until the one going has gone.
        if (event->type() == QEvent::ChildAdded) {
            if (static_cast<QChildEvent *>(event)->child()->isWidgetType()) coverWindow(this, true);
        } else {
            QTimer::singleShot(0, this, [this] { coverWindow(this, holdsContent(this)); });
        }
    }
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            coverWindow(this, holdsContent(this));
            break;
        case QEvent::ChildAdded: {
            // Whatever the window gains later (a frame around the page stack) stays beneath us.
            auto *child = static_cast<QChildEvent *>(event)->child();
            // Several widgets may be added in one go; the flag joins them into a single raise.
            if (child != this && child->isWidgetType() && !m_raiseQueued) {
                m_raiseQueued = true;
                QTimer::singleShot(0, this, [this] {
                    m_raiseQueued = false;
                    raise();
                    // A theme cross-fade covers everything, the layers included.
                    const auto fades = parentWidget()->findChildren<QWidget *>(
                        QStringLiteral("ThemeFadeOverlay"), Qt::FindDirectChildrenOnly);
                    for (QWidget *fade : fades)
                        fade->raise();
                });
            }
            break;
        }
        case QEvent::Hide:
            // A spontaneous hide comes from the window system, as when minimising, and keeps the
            // layers. One made by the program ends them, so their coroutines do not wait on a
            // hidden window.
            if (!event->spontaneous()) dismissAll();
            break;
        case QEvent::KeyPress:
            // Escape that reached the window from outside every layer.
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                // Only the top layer is considered: if it may not be dismissed, Escape goes on to
                // the window and the layers beneath stay open.
                if (OverlayLayer *top = topmostLayer(); top && top->isDismissable()) {
                    top->finish(std::nullopt);
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
