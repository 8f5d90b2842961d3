/*
 * Paints an animated entrance while the account loads, then moves on to the page that suits it.
 * Two flows run side by side: showEvent starts a clock and a ticker, whose repaints derive each
 * position from the elapsed time, and the constructor starts a coroutine that waits, checks for
 * updates and calls leave(). Geometry is measured on demand, kept in m_layout and dropped on
 * resize. leave() gathers what the logo's flight needs before it replaces this page.
 */
#include "features/splash/pages/splash_screen.h"

#include "core/utils/test_hooks.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/updater/ui/windows_updater.h"
#include "core/utils/owned_delay.h"
#include "features/auth/widgets/app_logo.h"
#include "features/splash/launch_decision.h"
#include "features/splash/widgets/logo_flight.h"
#include "features/splash/widgets/splash_palette.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QtDebug>

#include <cmath>

namespace {

const QString kProductName = QStringLiteral("Tilvara");
const QString kSlogan = QStringLiteral("نــور الـعــلم، بــوصلة النجـــاح");

// Timings of the entrance, in milliseconds from the first frame.
constexpr qreal kLogoZoomMs = 1500;
// The logo's size in the first frame, as a share of its size at rest: the window is never shown
// without it, and it zooms in from there.
constexpr qreal kLogoStartScale = 0.6;
// The parts overlap: the name rises from 500 to 1500, the slogan from 800 to 1800, and the dots
// fade in from 1500 to 2000.
constexpr qreal kNameDelayMs = 500;
constexpr qreal kSloganDelayMs = 800;
constexpr qreal kRiseMs = 1000;
constexpr qreal kRiseDistance = 100;
constexpr qreal kDotsDelayMs = 1500;
constexpr qreal kDotsFadeMs = 500;
constexpr qreal kDotPulseMs = 1000;
constexpr qreal kDotStaggerMs = 200;
constexpr qreal kDotPeakScale = 1.5;

// The design frame every length on this page is drawn against.
constexpr qreal kFrameWidth = 375;
constexpr qreal kFrameHeight = 812;
constexpr qreal kMinFrameHeight = 700;

std::chrono::milliseconds &delaySlot() {
    // A local static is created on first use, so it is ready even for a caller that runs during
    // static initialisation.
    static std::chrono::milliseconds delay = SplashScreen::kDefaultLaunchDelay;
    return delay;
}

QEasingCurve emphasizedInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The two segments meet at (0.166666, 0.4), so 40% of the change happens in the first sixth of
    // the time. For the logo that is 250 ms, when its scale is 0.6 + 0.4 * 0.4 = 0.76.
    curve.addCubicBezierSegment(QPointF(0.05, 0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    curve.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
    return curve;
}

const QEasingCurve &curve(bool emphasized) {
    // Built once, since the curves are needed several times in every frame.
    static const QEasingCurve emphasizedCurve = emphasizedInOut();
    static const QEasingCurve easeOutCurve = easeOut();
    return emphasized ? emphasizedCurve : easeOutCurve;
}

// Progress of an animation of `duration` that starts at `delay`, clamped to [0, 1].
qreal progress(qreal elapsed, qreal delay, qreal duration) {
    // At 1000 ms the name, delayed by 500, is at 0.5 and the slogan, delayed by 800, at 0.2.
    return qBound(0.0, (elapsed - delay) / duration, 1.0);
}

// A dot's scale: up to the peak and back within one pulse, for ever, from its own start.
qreal pulseScale(qreal elapsed, int index) {
    // Each dot starts 200 ms after the one before, so index 2 rests at scale 1 until 400 ms.
    const qreal local = elapsed - index * kDotStaggerMs;
    if (local <= 0) return 1.0;
    const qreal phase = std::fmod(local, kDotPulseMs) / kDotPulseMs;
    // Folds the phase into a rise and a fall: 250 ms and 750 ms into a pulse both give 0.5, and
    // 500 ms gives 1, the peak scale of 1.5.
    const qreal half = phase < 0.5 ? phase * 2 : (1.0 - phase) * 2;
    return 1.0 + (kDotPeakScale - 1.0) * curve(false).valueForProgress(half);
}

} // namespace

SplashScreen::SplashScreen(QWidget *parent)
    : Page(parent) {
    setObjectName(QStringLiteral("SplashScreen"));
    setAccessibleName(kProductName);
    setAccessibleDescription(kSlogan);
    // Repaints while anything moves; the dots pulse for as long as the page is shown.
    m_ticker = new QVariantAnimation(this);
    m_ticker->setStartValue(0.0);
    m_ticker->setEndValue(1.0);
    m_ticker->setDuration(1000);
    // Loops without end. The animated value itself is not used; its changes merely request
    // repaints.
    m_ticker->setLoopCount(-1);
    connect(m_ticker, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    // Runs up to its first wait right here, so the launch delay counts from construction, while
    // the entrance counts from the first show.
    runLaunchDecision();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::setLaunchDelay(std::chrono::milliseconds delay) {
    delaySlot() = delay;
}

namespace {
// The constant exists for its initialiser, which registers a hook that puts the default delay
// back.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("SplashScreen", [] { SplashScreen::setLaunchDelay(SplashScreen::kDefaultLaunchDelay); });
} // namespace

std::chrono::milliseconds SplashScreen::launchDelay() {
    return delaySlot();
}

qreal SplashScreen::widthFactor() const {
    return width() / kFrameWidth;
}

qreal SplashScreen::heightFactor() const {
    // Heights under 700 count as 700, so a 600 high window gets 700 / 812, about 0.86. The rest of
    // the shortage is met by fit in measure().
    return qMax<qreal>(height(), kMinFrameHeight) / kFrameHeight;
}

QRect SplashScreen::logoRect() const {
    // The place at rest, without the zoom that paintEvent applies.
    return column().logo.toRect();
}

qreal SplashScreen::logoScale() const {
    const qreal zoom = curve(true).valueForProgress(progress(elapsedMs(), 0, kLogoZoomMs));
    return kLogoStartScale + (1.0 - kLogoStartScale) * zoom;
}

QCoro::Task<> SplashScreen::runLaunchDecision() {
    QPointer self(this);
    // The constructor drops the returned task, so an exception that escaped would go unnoticed; it
    // is logged instead.
    try {
        // The stored user loads while the splash waits; the decision needs both.
        auto loading = AuthHelper::init();
        // Loading has already begun, so the two waits overlap and the longer one sets the pace.
        const bool waited = co_await OwnedDelay(this, launchDelay());
        // Awaited before the early return, so a loading error reaches the handlers below even when
        // the page is gone.
        co_await std::move(loading);
        if (!waited || !self) co_return;
        co_await WindowsUpdater::checkUpdate(this);
        // The update check is another wait during which the page may be destroyed, so the pointer
        // is tested again.
        if (!self) co_return;
        self->leave();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Splash: launch decision failed:" << e.what();
    } catch (...) {
        qWarning() << "Splash: launch decision failed";
    }
}

void SplashScreen::leave() {
    Navigator *navigator = Navigator::root();
    if (!navigator || m_leaving) return;
    // Set before navigating, so a second call cannot replace the page twice.
    m_leaving = true;
    const LaunchTarget target = LaunchDecision::fromSignedInState();

    QWidget *window = this->window();
    // Taken in window coordinates while this page is still in place, because the flight starts
    // from the window and not from the page.
    const QRect from(mapTo(window, logoRect().topLeft()), logoRect().size());
    const QPixmap logo = AppLogo::circularPixmap(logoRect().width(), devicePixelRatioF());
    navigator->replace(target.route, target.arguments);
    // This page is on its way out from here on: touch nothing of it.
    if (Navigator::animationsEnabled())
        LogoFlight::start(window, logo, from, navigator->top(), AppLogo::kTag);
}

void SplashScreen::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    // Started only once: a page hidden and shown again carries on with its entrance and does not
    // replay it.
    if (!m_clock.isValid()) m_clock.start();
    m_ticker->start();
}

void SplashScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    // The measurements depend on width and height; the next column() call makes them afresh.
    m_layout.reset();
}

qreal SplashScreen::elapsedMs() const {
    return m_clock.isValid() ? qreal(m_clock.elapsed()) : 0.0;
}

const SplashScreen::Layout &SplashScreen::column() const {
    // Filled from a const method as a cache. The returned reference holds only until the next
    // resize resets it.
    if (!m_layout) m_layout = measure();
    return *m_layout;
}

SplashScreen::Layout SplashScreen::measure() const {
    const qreal wf = widthFactor();
    const qreal hf = heightFactor();
    Layout layout;

    layout.nameFont = QFont(AppTypography::displayFamily);
    // 28 at a width of 375; at 750 the 56 is capped to 36. The lower bound of 1 keeps the pixel
    // size valid when the width is 0.
    layout.nameFont.setPixelSize(qMax(1, qRound(qMin(28 * wf, 36.0))));
    layout.nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);

    layout.sloganFont = AppTypography::styled(AppTypography::Style::bodyLarge,
                                              qMax(1, qRound(qMin(16 * wf, 22.0))), QFont::DemiBold);
    layout.sloganFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // A very narrow window still shows the whole slogan on one line.
    const qreal room = qMax<qreal>(width() - 32, 1);
    // Steps down one pixel at a time until the slogan fits, but stops at 8 even if it is still too
    // wide.
    while (layout.sloganFont.pixelSize() > 8 &&
           QFontMetricsF(layout.sloganFont).horizontalAdvance(kSlogan) > room)
        layout.sloganFont.setPixelSize(layout.sloganFont.pixelSize() - 1);

    const qreal logo = qMin(150 * wf, 250.0);
    const qreal nameHeight = QFontMetricsF(layout.nameFont).height();
    const qreal sloganHeight = QFontMetricsF(layout.sloganFont).height();
    layout.dotDiameter = qMin(12 * wf, 16.0);
    layout.dotMargin = 5 * wf;
    const qreal gapAfterLogo = 20 * hf, gapAfterName = 5 * hf, gapBeforeDots = 50 * hf;
    const qreal gaps = gapAfterLogo + gapAfterName + gapBeforeDots;
    // The dots are counted at their peak size, so 12 reserves 18 and a pulse does not overrun the
    // column.
    const qreal fixed = nameHeight + sloganHeight + layout.dotDiameter * kDotPeakScale;
    // A short window shrinks the logo and the gaps so nothing is cut off.
    layout.fit = fixed + logo + gaps > height() ? qBound(0.2, (height() - fixed) / (logo + gaps), 1.0) : 1.0;
    // Only the logo and the gaps shrink. With 100 fixed and 200 for logo and gaps, a height of 200
    // gives a fit of 0.5 and a total of exactly 200. The fit stops at 0.2.
    const qreal fitLogo = logo * layout.fit;
    const qreal total = fixed + (logo + gaps) * layout.fit;
    // Centres the column, but never starts it above the top edge when it is too tall even at the
    // smallest fit.
    qreal y = qMax<qreal>((height() - total) / 2, 0);
    const qreal centreX = width() / 2.0;
    layout.logo = QRectF(centreX - fitLogo / 2, y, fitLogo, fitLogo);
    y += fitLogo + gapAfterLogo * layout.fit;
    layout.name = QRectF(0, y, width(), nameHeight);
    y += nameHeight + gapAfterName * layout.fit;
    layout.slogan = QRectF(0, y, width(), sloganHeight);
    y += sloganHeight + gapBeforeDots * layout.fit;
    // Three slots, each a dot with a margin on both sides: at a width of 375 that is 3 * (12 + 10)
    // = 66.
    const qreal rowWidth = 3 * (layout.dotDiameter + 2 * layout.dotMargin);
    // Moved down by half of the dot's growth, 3 for a dot of 12, so the enlarged dot begins
    // exactly at y.
    layout.dots = QRectF(centreX - rowWidth / 2, y + layout.dotDiameter * (kDotPeakScale - 1) / 2, rowWidth,
                         layout.dotDiameter);
    return layout;
}

void SplashScreen::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.setLayoutDirection(layoutDirection());

    QLinearGradient background(rect().topLeft(), rect().bottomRight());
    background.setColorAt(0, QColor(colors.isDark ? SplashPalette::darkStart : SplashPalette::lightStart));
    background.setColorAt(1, QColor(colors.isDark ? SplashPalette::darkEnd : SplashPalette::lightEnd));
    painter.fillRect(rect(), background);

    // One reading serves the texts and the dots, so they agree on the time within a frame.
    const qreal t = elapsedMs();
    const Layout &l = column();

    {
        const QRectF logo = l.logo;
        const QSizeF size = logo.size() * logoScale();
        // Scales about the centre, so the logo grows in place: 150 at rest starts as 90.
        const QRectF zoomed(logo.center() - QPointF(size.width() / 2, size.height() / 2), size);
        // Requested at the resting size and scaled while drawing, so the zoom does not ask for a
        // new size each frame. The empty source rectangle means the whole pixmap.
        painter.drawPixmap(zoomed, AppLogo::circularPixmap(qRound(logo.width()), devicePixelRatioF()),
                           QRectF());
    }

    const auto drawRising = [&](const QString &text, const QFont &font, const QColor &colour,
                                const QRectF &box, qreal delay) {
        // One value drives both opacity and offset: at 0.5 the text is half opaque and 50 below
        // its place, or less when fit is under 1.
        const qreal p = curve(false).valueForProgress(progress(t, delay, kRiseMs));
        if (p <= 0) return;
        // Saved and restored so that this opacity does not carry over to what is drawn next.
        painter.save();
        painter.setOpacity(p);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box.translated(0, kRiseDistance * (1 - p) * l.fit),
                         Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.restore();
    };
    drawRising(kProductName, l.nameFont, colors.primary, l.name, kNameDelayMs);
    drawRising(kSlogan, l.sloganFont, colors.textSecondary, l.slogan, kSloganDelayMs);

    // Fades evenly, without a curve. The pulses count from the start of the clock, not from this
    // fade: when the dots appear at 1500 ms, the first is already at its peak.
    const qreal dotsOpacity = progress(t, kDotsDelayMs, kDotsFadeMs);
    if (dotsOpacity > 0) {
        painter.save();
        painter.setOpacity(dotsOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.amber);
        const qreal slot = l.dotDiameter + 2 * l.dotMargin;
        for (int i = 0; i < 3; ++i) {
            // The first dot sits at the start edge: the right, in a right-to-left page.
            const int column = layoutDirection() == Qt::RightToLeft ? 2 - i : i;
            const QPointF centre(l.dots.left() + slot * column + slot / 2, l.dots.center().y());
            // Uses i, not the mirrored column, so the wave runs from the start edge in both
            // directions.
            const qreal radius = l.dotDiameter / 2 * pulseScale(t, i);
            painter.drawEllipse(centre, radius, radius);
        }
        painter.restore();
    }
}
