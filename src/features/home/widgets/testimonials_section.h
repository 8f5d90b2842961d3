#pragma once

#include "core/json/json.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <vector>

class QTimer;
class QVariantAnimation;
class SpinnerRing;

// One opinion: the profile icon, the author's name over who they are, and the message, which
// scrolls inside the card when it is long.
class TestimonialCard : public QWidget {
    Q_OBJECT
public:
    explicit TestimonialCard(const Json &comment, QWidget *parent = nullptr);

    static QString nameOf(const Json &comment);
    static QString descriptionOf(const Json &comment);
    static QString messageOf(const Json &comment);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row of dots, one per testimonial; the current one is a wider amber bar (300 ms).
class CarouselDots : public QWidget {
    Q_OBJECT
public:
    explicit CarouselDots(QWidget *parent = nullptr);
    void setCount(int count);
    void setCurrent(int index);
    int count() const { return m_count; }
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    int m_current = 0;
    int m_previous = 0;
    qreal m_progress = 1;
    QVariantAnimation *m_animation = nullptr;
};

// A horizontally paged strip of count × 1000 pages, page p showing testimonial p mod count. Each
// page takes a fraction of the width (0.5 wide, 0.85 narrow) and the current one is centred.
// Dragged with the mouse (or touch pad), it settles on the nearest page.
class TestimonialCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 220;
    static constexpr int kCopies = 1000;

    explicit TestimonialCarousel(QWidget *parent = nullptr);

    void setComments(const std::vector<Json> &comments);
    int count() const { return int(m_comments.size()); }
    int pageCount() const { return count() * kCopies; }
    void setWide(bool wide);
    bool isWide() const { return m_wide; }

    // The position in pages (fractional while moving) and the page it rests on.
    qreal position() const { return m_position; }
    int currentPage() const { return m_page; }
    int currentIndex() const;
    // Moves to `page` without animation.
    void jumpTo(int page);
    void animateTo(int page, int durationMs);
    bool isAnimating() const;
    bool isDragging() const { return m_dragging; }

    static int wrap(int page, int count);

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qreal pageWidth() const;
    void setPosition(qreal position);
    void layoutCards();
    void settle();
    TestimonialCard *cardFor(int page);

    std::vector<Json> m_comments;
    bool m_wide = false;
    qreal m_position = 0;
    int m_page = 0;
    QHash<int, QPointer<TestimonialCard>> m_cards; // the pages in or near view
    QVariantAnimation *m_animation = nullptr;
    bool m_dragging = false;
    bool m_wheeling = false; // inside a touch-pad swipe
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};

// "قالوا عنا": the opinions from the server in a carousel that advances every 4 s, with dots.
// A spinner while they load; nothing at all when there are none or the fetch fails.
class TestimonialsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAdvanceMs = 4000;
    static constexpr int kAdvanceAnimationMs = 800;

    explicit TestimonialsSection(bool wide, QWidget *parent = nullptr);

    // Tests shorten the auto-advance interval; 0 or less restores 4 s.
    static void setAdvanceInterval(int ms);
    static int advanceInterval();

    void setWide(bool wide);
    bool isLoading() const { return m_loading; }
    int count() const { return m_carousel->count(); }
    int currentIndex() const { return m_carousel->currentIndex(); }
    bool isAutoAdvancing() const;
    TestimonialCarousel *carousel() const { return m_carousel; }
    CarouselDots *dots() const { return m_dots; }

private:
    QCoro::Task<> load();
    void startAutoAdvance();
    void advance();
    void showState();

    bool m_loading = true;
    QWidget *m_loadingBox = nullptr;
    QWidget *m_content = nullptr;
    TestimonialCarousel *m_carousel = nullptr;
    CarouselDots *m_dots = nullptr;
    QTimer *m_timer = nullptr;
};
