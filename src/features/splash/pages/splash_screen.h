#pragma once

#include "core/routes/page.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFont>

#include <chrono>
#include <optional>

class QVariantAnimation;

// The first page of every run: the logo, the product name and the slogan over a diagonal
// gradient, with a pulsing loader. After a short wait and the update check it replaces itself by
// the page the stored signed-in state calls for (see LaunchDecision). Everything is painted here
// from one clock, so the first frame costs no more than a gradient.
class SplashScreen : public Page {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultLaunchDelay{3000};

    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    // The wait before the launch decision (tests shorten it).
    static void setLaunchDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds launchDelay();

    // Where the logo rests once it has zoomed in, in this page's coordinates.
    QRect logoRect() const;
    // The logo's size at this moment as a share of its size at rest: from 0.6 in the first frame
    // to 1 once its zoom (1500 ms, emphasised) is over.
    qreal logoScale() const;
    // The scale factors of the 375 x 812 design frame for the current size.
    qreal widthFactor() const;
    qreal heightFactor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layout {
        qreal fit = 1.0; // < 1 when the column is taller than the page
        QRectF logo;
        QRectF name;
        QRectF slogan;
        QRectF dots;
        qreal dotDiameter = 0;
        qreal dotMargin = 0;
        QFont nameFont;
        QFont sloganFont;
    };

    QCoro::Task<> runLaunchDecision();
    void leave();
    // The column for the current size, measured when first needed: measuring the texts is the
    // costliest step of the first frame, and nothing needs it before the page is drawn.
    const Layout &column() const;
    Layout measure() const;
    qreal elapsedMs() const;

    mutable std::optional<Layout> m_layout;
    QElapsedTimer m_clock;
    QVariantAnimation *m_ticker = nullptr;
    bool m_leaving = false;
};
