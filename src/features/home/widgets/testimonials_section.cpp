/*
 * Shows the opinions from the server as a carousel with dots, with a ring while they load and a
 * retry view when the request fails. The constructor builds all three blocks at once, and the
 * load() coroutine later fills the carousel or records the failure. showState() alone decides
 * which blocks are visible, from m_loading, the carousel's count and the state view's failure
 * flag, so it has to run after any of these change. A retry goes through the same path as the
 * first load.
 */
#include "features/home/widgets/testimonials_section.h"

#include "core/routes/page.h"
#include "core/utils/test_hooks.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/widgets/carousel.h"
#include "core/widgets/carousel_dots.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner_ring.h"
#include "features/home/repositories/home_repository.h"
#include "features/home/widgets/testimonial_card.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The interval is shared by every section; 0 means that no override is set.
int &advanceOverride() {
    static int ms = 0;
    return ms;
}

} // namespace

// The value is read when a load finishes and starts the carousel, so a section already advancing
// keeps the interval it started with.
void TestimonialsSection::setAdvanceInterval(int ms) {
    advanceOverride() = ms;
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("TestimonialsSection", [] { TestimonialsSection::setAdvanceInterval(0); });
} // namespace
int TestimonialsSection::advanceInterval() {
    // An override of 50 gives 50 ms; 0 or -1 falls back to kAdvanceMs, 4000.
    return advanceOverride() > 0 ? advanceOverride() : kAdvanceMs;
}

TestimonialsSection::TestimonialsSection(bool wide, QWidget *parent)
    : QWidget(parent)
    , m_wide(wide) {
    setObjectName(QStringLiteral("TestimonialsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_loadingBox = new QWidget(this);
    m_loadingBox->setFixedHeight(kHeight);
    auto *loadingLayout = new QVBoxLayout(m_loadingBox);
    loadingLayout->addWidget(new SpinnerRing(AppTheme::instance()->colors().amber, 36, m_loadingBox), 0,
                             Qt::AlignCenter);
    column->addWidget(m_loadingBox);

    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    m_carousel = new Carousel(m_content);
    m_carousel->setObjectName(QStringLiteral("TestimonialCarousel"));
    m_carousel->setFixedHeight(kHeight);
    m_carousel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyWidth();
    contentLayout->addWidget(m_carousel);
    m_dots = new CarouselDots(m_content);
    contentLayout->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addWidget(m_content);
    m_state = new LoadStateView(this);
    m_state->setSpinnerShown(false); // the section's own ring says it
    connect(m_state, &LoadStateView::retryRequested, this, [this] {
        // load() does not set m_loading itself, so it is raised here, and showState() brings the
        // ring back before the new request starts.
        m_loading = true;
        showState();
        load();
    });
    column->addWidget(m_state);
    connect(m_carousel, &Carousel::currentIndexChanged, m_dots, &CarouselDots::setCurrent);

    showState();
    load();
}

int TestimonialsSection::count() const {
    return m_carousel->count();
}

int TestimonialsSection::currentIndex() const {
    return m_carousel->currentIndex();
}

bool TestimonialsSection::isAutoAdvancing() const {
    return m_carousel->isAutoAdvancing();
}

QCoro::Task<> TestimonialsSection::load() {
    // The section can be destroyed while the request is awaited. The pointer then reads null, and
    // both ways out of the await check it before touching a member.
    QPointer self(this);
    std::vector<CommentModel> comments;
    m_state->setLoading();
    try {
        // Owned by the page: a page that closes takes its request with it.
        comments = co_await RequestScope::runIn(Page::requestsOf(this),
                                                [] { return sl().get<HomeRepository>().getComments(); });
    } catch (...) {
        if (!self) co_return;
        // The failure is recorded before showState(), which keeps the section visible on
        // isFailed() although the carousel is empty.
        m_state->setFailed(std::current_exception());
        m_loading = false;
        showState();
        co_return;
    }
    if (!self) co_return;
    m_loading = false;
    m_state->setLoaded();
    // Resting in the middle at once: the cards around page 0 are never made.
    m_carousel->setRecords(
        std::move(comments),
        [](const CommentModel &comment, QWidget *parent) { return new TestimonialCard(comment, parent); },
        Carousel::Start::Middle);
    // count() asks the carousel, so the dots are set only after setRecords(). An empty list starts
    // no auto-advance, and showState() then hides the section.
    m_dots->setCount(count());
    if (count() > 0) m_carousel->startAutoAdvance(advanceInterval(), kAdvanceAnimationMs);
    showState();
}

void TestimonialsSection::showState() {
    m_loadingBox->setVisible(m_loading);
    m_content->setVisible(!m_loading && count() > 0);
    // Nothing at all when there is honestly nothing to show; a failure says so with a retry.
    // Never shown as a window of its own.
    const bool shown = m_loading || count() > 0 || m_state->isFailed();
    if (!shown)
        hide();
    else if (parentWidget())
        show();
}

void TestimonialsSection::applyWidth() {
    if (m_wide)
        m_carousel->setPageGeometry(0.5, 460);
    else
        m_carousel->setPageGeometry(0.85, 0);
}

// Repeating the current layout returns early and leaves the carousel where it is. Otherwise the
// index is read before the page geometry changes, then used to choose the page to jump to.
void TestimonialsSection::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    const int index = currentIndex();
    applyWidth();
    m_carousel->jumpTo(m_carousel->middlePage(index));
}
