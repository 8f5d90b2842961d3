#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QVariantAnimation;

// A horizontally paged strip that wraps: count × kCopies pages, page p showing item p mod count.
// Each page takes a fraction of the width and the current one is centred; only the pages in or
// near view exist as widgets, made by the factory on demand. Dragged with the mouse (or swiped on
// a touch pad), it settles on the nearest page, or turns once moved a quarter page. It can
// advance on its own at an interval.
class Carousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCopies = 1000;
    static constexpr int kSettleMs = 300;

    // Makes the widget of item `index` (0 to count − 1) as a child of `parent`.
    using PageFactory = std::function<QWidget *(int index, QWidget *parent)>;

    explicit Carousel(QWidget *parent = nullptr);

    // Where the strip rests once its items are replaced: on page 0, or on the first item in
    // the middle of the strip (so the user can move both ways). Only the pages around it are
    // made.
    enum class Start { First, Middle };

    // Replaces the items and rests where `start` says.
    void setPages(int count, PageFactory factory, Start start = Start::First);
    // Binds the pages to a list of records: `make(record, parent)` builds the widget of one.
    template <typename Record, typename Make>
    void setRecords(std::vector<Record> records, Make make, Start start = Start::First) {
        auto shared = std::make_shared<const std::vector<Record>>(std::move(records));
        const int size = int(shared->size());
        setPages(
            size,
            [shared, make](int index, QWidget *parent) -> QWidget * {
                return make(shared->at(std::size_t(index)), parent);
            },
            start);
    }

    int count() const { return m_count; }
    int pageCount() const { return m_count * kCopies; }

    // The share of the width one page takes, and the widest a page's widget may be (0: no
    // limit). Each widget is as wide as its page less `gutter`. Changing either makes the
    // pages' widgets again.
    void setPageGeometry(qreal fraction, int maxItemWidth, int gutter = 16);
    qreal pageFraction() const { return m_fraction; }
    // Makes every page's widget again, in place (they take their colours when made).
    void rebuildPages();

    // The position in pages (fractional while moving) and the page it rests on.
    qreal position() const { return m_position; }
    int currentPage() const { return m_page; }
    int currentIndex() const;
    // The page showing item `index` in the middle of the strip, so the user can move both ways.
    int middlePage(int index = 0) const;
    // Moves to `page` without animation.
    void jumpTo(int page);
    void animateTo(int page, int durationMs);
    bool isAnimating() const;
    bool isDragging() const { return m_dragging; }

    // Every `intervalMs`, moves to the next page in `animationMs` (InOutCubic) while shown; a tick
    // that comes while the strip still moves or is held waits for the next one. Restarting
    // cancels the previous timer. Hidden (a page covered by another), the timer rests and starts
    // again when the strip shows.
    void startAutoAdvance(int intervalMs, int animationMs);
    void stopAutoAdvance();
    bool isAutoAdvancing() const;
    // The timer is running now (auto-advancing and shown).
    bool isAdvanceTimerActive() const;

    // The non-negative remainder of `page` by `count` (0 when there is nothing).
    static int wrap(int page, int count);

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qreal pageWidth() const;
    void setPosition(qreal position);
    void clearPages();
    void layoutPages();
    void settle();
    void advance();
    QWidget *pageFor(int page);

    int m_count = 0;
    PageFactory m_factory;
    qreal m_fraction = 0.85;
    int m_maxItemWidth = 0;
    int m_gutter = 16;
    qreal m_position = 0;
    int m_page = 0;
    QHash<int, QPointer<QWidget>> m_pages; // the pages in or near view
    QVariantAnimation *m_animation = nullptr;
    QTimer *m_advanceTimer = nullptr;
    int m_advanceAnimationMs = 0;
    int m_advanceIntervalMs = 0; // 0: not auto-advancing
    bool m_dragging = false;
    bool m_wheeling = false; // inside a touch-pad swipe
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};
