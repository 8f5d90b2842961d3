#pragma once

#include <QWidget>

#include <QCoroTask>

class LoadStateView;
class Carousel;
class CarouselDots;

// "قالوا عنا": the opinions from the server in a carousel of testimonial cards that advances
// every 4 s, with dots. A spinner while they load; nothing at all when there are none or the
// fetch fails.
class TestimonialsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 220;
    static constexpr int kAdvanceMs = 4000;
    static constexpr int kAdvanceAnimationMs = 800;

    explicit TestimonialsSection(bool wide, QWidget *parent = nullptr);

    // Tests shorten the auto-advance interval; 0 or less restores 4 s.
    static void setAdvanceInterval(int ms);
    static int advanceInterval();

    // Wide, each page takes half the width and a card at most 460; narrow, 0.85 of it.
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    bool isLoading() const { return m_loading; }
    int count() const;
    int currentIndex() const;
    bool isAutoAdvancing() const;
    Carousel *carousel() const { return m_carousel; }
    CarouselDots *dots() const { return m_dots; }

private:
    QCoro::Task<> load();
    void applyWidth();
    void showState();

    bool m_wide = false;
    bool m_loading = true;
    QWidget *m_loadingBox = nullptr;
    QWidget *m_content = nullptr;
    Carousel *m_carousel = nullptr;
    CarouselDots *m_dots = nullptr;
    LoadStateView *m_state = nullptr;

public:
    LoadStateView *loadState() const { return m_state; }
};
