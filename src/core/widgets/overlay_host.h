#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>

class OverlayLayer;

// How a modal dialog is shown. The barrier colour defaults to the theme's dimmed barrier.
struct DialogOptions {
    bool dismissable = true; // a click outside the content or Escape closes it with no result
    std::optional<QColor> barrierColor;
    Qt::Alignment alignment = Qt::AlignCenter;
    int margin = 24; // space kept between the content and the window's edges
};

// A sheet rising from the bottom edge, the full width (or at most maxWidth, centred).
struct SheetOptions {
    bool dismissable = true;
    std::optional<QColor> barrierColor;
    int maxWidth = 0;
};

// A panel dropping down under an anchor widget or at a point (menus, the notification panel).
// Its start edge lines up with the anchor's start edge (the right edge in right-to-left windows).
struct PopupOptions {
    bool dismissable = true;
    QColor barrierColor = Qt::transparent;
    int gap = 4; // between the anchor and the panel
};

// A full-height panel sliding in from the window's start edge (the right edge in right to left).
struct DrawerOptions {
    bool dismissable = true;
    std::optional<QColor> barrierColor;
    int width = 0; // 0: the content's preferred width, at most 85 % of the window
};

namespace OverlayDetail {

enum class Kind { Dialog, Sheet, Popup, Drawer };

struct Request {
    Kind kind = Kind::Dialog;
    bool dismissable = true;
    std::optional<QColor> barrierColor;
    Qt::Alignment alignment = Qt::AlignCenter;
    int margin = 0;
    int maxWidth = 0;
    int width = 0;
    int gap = 0;
    QPointer<QWidget> anchor;
    std::optional<QPoint> anchorPoint; // in the host's coordinates
};

// What the awaiting coroutine is waiting for: a result (or none) and its own resumption.
struct Completion {
    bool done = false;
    std::optional<QVariant> result;
    std::coroutine_handle<> waiter;
};

class Awaiter {
public:
    explicit Awaiter(std::shared_ptr<Completion> completion)
        : m_completion(std::move(completion)) {}
    bool await_ready() const noexcept { return m_completion->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_completion->waiter = waiter; }
    std::optional<QVariant> await_resume() const { return m_completion->result; }

private:
    std::shared_ptr<Completion> m_completion;
};

template <typename T> std::optional<T> resultAs(const std::optional<QVariant> &value) {
    if (!value) return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>) {
        return *value;
    } else {
        if (!value->isValid() || !value->template canConvert<T>()) return std::nullopt;
        return value->template value<T>();
    }
}

} // namespace OverlayDetail

// Draws dialogs, bottom sheets, pop-up panels, drawers and top notices inside the window, above
// the page stack. One per root window; it covers the whole window and lets the mouse through
// while it holds no layer. Every layer is awaited:
//
//     const std::optional<bool> yes = co_await OverlayHost::of(this)->showDialog<bool>(content);
//
// The content finishes its layer with OverlayHost::close(widgetInsideIt, result); the awaiting
// coroutine then resumes from the event loop (never inside the closing call) with the result,
// or with std::nullopt when the layer was dismissed or the window closed. The host owns the
// content from then on and deletes it once the layer has gone: read what you need before closing.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHost(QWidget *window);
    ~OverlayHost() override;

    // The host of the window that holds `widget`, created on first use.
    static OverlayHost *of(QWidget *widget);

    // Entrance animations; on unless a caller turns them off.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    template <typename T>
    QCoro::Task<std::optional<T>> showDialog(QWidget *content, DialogOptions options = {}) {
        OverlayDetail::Request request;
        request.kind = OverlayDetail::Kind::Dialog;
        request.dismissable = options.dismissable;
        request.barrierColor = options.barrierColor;
        request.alignment = options.alignment;
        request.margin = options.margin;
        co_return OverlayDetail::resultAs<T>(co_await open(content, request));
    }

    template <typename T>
    QCoro::Task<std::optional<T>> showBottomSheet(QWidget *content, SheetOptions options = {}) {
        OverlayDetail::Request request;
        request.kind = OverlayDetail::Kind::Sheet;
        request.dismissable = options.dismissable;
        request.barrierColor = options.barrierColor;
        request.maxWidth = options.maxWidth;
        co_return OverlayDetail::resultAs<T>(co_await open(content, request));
    }

    template <typename T>
    QCoro::Task<std::optional<T>> showPopup(QWidget *content, QWidget *anchor, PopupOptions options = {}) {
        co_return OverlayDetail::resultAs<T>(co_await open(content, popupRequest(options, anchor, {})));
    }

    // `point` is in the coordinates of the host's window.
    template <typename T>
    QCoro::Task<std::optional<T>> showPopupAt(QWidget *content, QPoint point, PopupOptions options = {}) {
        co_return OverlayDetail::resultAs<T>(co_await open(content, popupRequest(options, nullptr, point)));
    }

    template <typename T>
    QCoro::Task<std::optional<T>> showDrawer(QWidget *content, DrawerOptions options = {}) {
        OverlayDetail::Request request;
        request.kind = OverlayDetail::Kind::Drawer;
        request.dismissable = options.dismissable;
        request.barrierColor = options.barrierColor;
        request.width = options.width;
        co_return OverlayDetail::resultAs<T>(co_await open(content, request));
    }

    // Shows `content` as a layer and gives what the layer ends with. The building block of the
    // typed operations above.
    OverlayDetail::Awaiter open(QWidget *content, const OverlayDetail::Request &request);

    // Finishes the layer holding `widget` (the content or anything inside it) with `result`.
    // Returns false when the widget is in no open layer.
    static bool close(QWidget *widget, const QVariant &result = QVariant());
    // Finishes the layer holding `widget` with no result, as a dismissal does.
    static bool dismiss(QWidget *widget);
    // Dismisses every layer (top notices stay).
    void dismissAll();

    int layerCount() const;
    QList<QWidget *> layerContents() const;
    QWidget *topmostContent() const;

    // The layer for top notices: above every other layer, never catches the mouse.
    QWidget *noticeLayer() const { return m_noticeLayer; }

Q_SIGNALS:
    void layerOpened(QWidget *content);
    void layerClosed(QWidget *content);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class OverlayLayer;
    static OverlayDetail::Request popupRequest(const PopupOptions &options, QWidget *anchor,
                                               std::optional<QPoint> point);
    void layerFinished(OverlayLayer *layer);
    void updateMouseTransparency();
    OverlayLayer *topmostLayer() const;

    QList<QPointer<OverlayLayer>> m_layers;
    QWidget *m_noticeLayer = nullptr;
    bool m_raiseQueued = false;
    bool m_destroying = false;
};
