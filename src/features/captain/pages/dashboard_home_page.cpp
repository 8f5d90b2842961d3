/*
 * Builds the instructor's home page and keeps it in step with one statistics answer. The
 * constructor sets a default period, lays out the widgets and queues the first fetchStats();
 * refresh() and a newly chosen period run the same coroutine. An answer is stored in m_stats, then
 * setLoading() decides whether the tiles or the ring show, and showStats() pushes the figures into
 * tiles, charts and subscriptions. Both read hasContent() from the retry band, so the band has to
 * be updated before they are called. Appearance is handled apart from the data, by updateNarrow()
 * for width and restyle() for colours.
 */
#include "features/captain/pages/dashboard_home_page.h"

#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner_ring.h"
#include "features/captain/captain_nav.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/captain/widgets/grid_box.h"
#include "features/captain/widgets/mini_chart_card.h"
#include "features/captain/widgets/stat_card.h"
#include "features/captain/widgets/subscriptions_panel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

DashboardPage::Options homeFrame() {
    DashboardPage::Options options;
    options.widthSteps = {DashboardHomePage::kNarrowBelow};
    options.measure = DashboardPage::Measure::Window;
    return options;
}

const QDate kFirstDay(2023, 1, 1);

} // namespace

QString DashboardHomePage::rangeText(const std::optional<DateRange> &range) {
    if (!range) return kChoosePeriod;
    return arabicDayMonth(range->first) + QStringLiteral(" - ") + arabicDayMonth(range->second);
}

QDate DashboardHomePage::firstSelectableDay() {
    return kFirstDay;
}

// Adds 24 hours to the present moment and keeps the date, so on 10 May the last day offered is
// normally 11 May. It is worked out at each call, so a page left open overnight still offers the
// right days.
QDate DashboardHomePage::lastSelectableDay() {
    return QDateTime::currentDateTime().addSecs(86400).date();
}

DashboardHomePage::DashboardHomePage(Navigate onNavigate, QWidget *parent)
    : DashboardPage(homeFrame(), parent)
    , m_onNavigate(std::move(onNavigate)) {
    setObjectName(QStringLiteral("DashboardHomePage"));
    setWindowTitle(kTitle);
    const QDateTime opened = QDateTime::currentDateTime();
    // Both ends come from the same instant, so midnight passing between two clock readings cannot
    // skew the period. A page opened on 31 March starts with 1 March to 31 March, 30 days apart.
    m_range = DateRange{opened.addSecs(-qint64(kPeriodDays) * 86400).date(), opened.date()};

    QWidget *content = column();
    QVBoxLayout *layout = columnLayout();

    // The header row: the title and greeting, and the period at the other end.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title = new HeadingLabel(kTitle, 1, content);
    m_title->setObjectName(QStringLiteral("DashboardTitle"));
    m_title->setWordWrap(true);
    // A name that is absent or only spaces falls back to kDefaultName. Trimming is just for the
    // test; the name is shown as stored.
    const std::optional<QString> &name = AuthHelper::name();
    m_greeting =
        new QLabel(kGreeting + (name && !name->trimmed().isEmpty() ? *name : kDefaultName) + kWave, content);
    m_greeting->setObjectName(QStringLiteral("DashboardGreeting"));
    m_greeting->setWordWrap(true);
    // QLabel otherwise guesses the format from the text, and a name containing tags would be
    // rendered as markup instead of shown as written.
    m_greeting->setTextFormat(Qt::PlainText);
    m_greeting->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 15));
    titles->addWidget(m_title);
    titles->addWidget(m_greeting);
    header->addLayout(titles, 1);
    m_dateChip = new QPushButton(content);
    m_dateChip->setObjectName(QStringLiteral("DashboardDateChip"));
    AppStyle::setVariant(m_dateChip, "dateChip");
    m_dateChip->setIconSize(QSize(18, 18));
    m_dateChip->setCursor(Qt::PointingHandCursor);
    // The returned task is not kept: the coroutine starts at once and runs on by itself while the
    // picker is open.
    connect(m_dateChip, &QPushButton::clicked, this, [this] { chooseRange(); });
    header->addWidget(m_dateChip, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Said when the figures below are those of an earlier answer.
    m_staleBand = new LoadStateView(content);
    m_staleBand->setSpinnerShown(false); // the ring in the tiles' place says it
    connect(m_staleBand, &LoadStateView::retryRequested, this, &DashboardHomePage::refresh);
    layout->addWidget(m_staleBand);

    // The tiles, or a progress ring in their place while a request is under way.
    m_progress = new QWidget(content);
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 24, 0, 24);
    auto *ring = new SpinnerRing(AppTheme::instance()->colors().primary, 32, m_progress);
    ring->setObjectName(QStringLiteral("DashboardProgress"));
    progress->addWidget(ring, 0, Qt::AlignCenter);
    layout->addWidget(m_progress);

    // This shape and spacing hold only until updateNarrow(), called at the end of the constructor,
    // replaces them with ones that depend on the width class.
    m_tileGrid = new GridBox(
        [](int width) {
            return GridBox::Shape{width > 900 ? 4 : width > 600 ? 3 : 2, 1.4};
        },
        16, content);
    m_tileGrid->setObjectName(QStringLiteral("DashboardTiles"));
    const auto courses = [] { Navigator::pushOnRoot(Routes::captainCourses); };
    // The order matters: showStats() addresses the tiles by index, 0 students, 1 courses, 2
    // earnings, 3 balance. A tile inserted or moved here needs the same change there.
    m_tiles = {
        new StatCard(kStudentsTile, m_stats.studentCount(), QStringLiteral(":/assets/icons/students.svg"), {},
                     courses),
        new StatCard(kCoursesTile, m_stats.courseCount(), QStringLiteral(":/assets/icons/courses.svg"), {},
                     courses),
        new StatCard(kEarningsTile, m_stats.earnings() + kCurrency,
                     QStringLiteral(":/assets/icons/money.svg")),
        new StatCard(kBalanceTile, m_stats.balance() + kCurrency,
                     QStringLiteral(":/assets/icons/withdraw.svg"), StatCard::kWithdrawBadge,
                     [this] {
                         // The callback is optional, and calling an empty std::function throws.
                         if (m_onNavigate) m_onNavigate(CaptainNav::Withdraw);
                     }),
    };
    for (StatCard *tile : std::as_const(m_tiles))
        m_tileGrid->addCell(tile);
    layout->addWidget(m_tileGrid);

    // The analytics heading and the charts.
    auto *analytics = new QHBoxLayout;
    m_analytics = new HeadingLabel(kAnalytics, 2, content);
    m_analytics->setObjectName(QStringLiteral("DashboardAnalytics"));
    m_analytics->setFont(AppTypography::styled(AppTypography::Style::h5, 19, 700));
    m_analytics->setWordWrap(true);
    analytics->addWidget(m_analytics, 1);
    m_refreshButton = new QPushButton(kRefreshReport, content);
    m_refreshButton->setObjectName(QStringLiteral("DashboardRefresh"));
    AppStyle::setVariant(m_refreshButton, "dashText");
    m_refreshButton->setIconSize(QSize(18, 18));
    connect(m_refreshButton, &QPushButton::clicked, this, &DashboardHomePage::refresh);
    analytics->addWidget(m_refreshButton);
    layout->addLayout(analytics);

    m_chartGrid = new GridBox([](int) { return GridBox::Shape{1, 1.7}; }, 20, content);
    m_chartGrid->setObjectName(QStringLiteral("DashboardCharts"));
    // Students first, earnings second: showStats() updates the charts by these positions.
    m_charts = {new MiniChartCard(ChartItem::students(m_stats)),
                new MiniChartCard(ChartItem::earnings(m_stats))};
    for (MiniChartCard *chart : std::as_const(m_charts))
        m_chartGrid->addCell(chart);
    layout->addWidget(m_chartGrid);

    m_subscriptions = new SubscriptionsPanel(content);
    layout->addWidget(m_subscriptions);

    connect(this, &DashboardPage::widthClassChanged, this, &DashboardHomePage::updateNarrow);
    // These calls need the widgets above to exist. showStats() also gives the date chip its first
    // text, and setLoading(true) puts the ring in the tiles' place before the queued request
    // starts.
    restyle();
    updateNarrow();
    showStats();
    setLoading(true);
    // Asked once the page is on the stack, so that even an answer that comes at once finds it there.
    QMetaObject::invokeMethod(
        this, [this] { fetchStats(); }, Qt::QueuedConnection);
}

QPushButton *DashboardHomePage::retryButton() const {
    return m_staleBand->retryButton();
}

void DashboardHomePage::refresh() {
    fetchStats();
}

// Runs one statistics request for the current period. It can overlap with an earlier run, in which
// case only the newest may change the page; an older one ends silently, without statsLoaded().
QCoro::Task<> DashboardHomePage::fetchStats() {
    QPointer<DashboardHomePage> self(this);
    const quint64 generation = ++m_generation;
    setLoading(true);
    // The period is copied before the await, so a new choice made meanwhile does not alter this
    // request. The lambda below takes both dates by reference; they live in the coroutine's frame,
    // which lasts across the await. Without a period both are nullopt.
    const std::optional<QDate> start = m_range ? std::optional(m_range->first) : std::nullopt;
    const std::optional<QDate> end = m_range ? std::optional(m_range->second) : std::nullopt;
    std::optional<CaptainStats> answer;
    std::exception_ptr failure;
    try {
        answer = co_await requests()->run([&] { return sl().get<CaptainRepository>().getStats(start, end); });
    } catch (...) {
        // Kept for later because co_await cannot be used in a handler and the steps that end the
        // request are common to both outcomes.
        failure = std::current_exception();
    }
    if (failure) qDebug().noquote() << QStringLiteral("Error fetching stats: ") + failureText(failure);
    // From here on the page is reached through self, since it may have gone during the await. The
    // number check drops an answer overtaken by a newer request, for example one for a period
    // chosen in the meantime.
    if (!stillShown(self) || generation != self->m_generation) co_return;
    // On failure m_stats keeps the earlier figures, and m_stale then marks them as not current.
    if (answer) self->m_stats = std::move(*answer);
    self->m_stale = bool(failure);
    if (failure)
        self->m_staleBand->setFailed(failure);
    else
        self->m_staleBand->setLoaded();
    // Must follow the band's setFailed() or setLoaded(): setLoading() and showStats() both ask it
    // whether there is content to show.
    self->setLoading(false);
    self->showStats();
    Q_EMIT self->statsLoaded();
}

// Swaps the ring and the tiles. Charts and subscriptions are left alone, so during a reload they
// stay on screen with the earlier figures. If the first request fails, the ring goes but the tiles
// stay hidden.
void DashboardHomePage::setLoading(bool loading) {
    m_loading = loading;
    // The tiles keep their place in the focus order; only they wait for the answer.
    m_progress->setVisible(loading);
    // No figures made of zeros: the tiles show once an answer has given them.
    m_tileGrid->setVisible(!loading && m_staleBand->hasContent());
}

// Copies m_stats and m_range into the widgets and can be called at any time, also before an
// answer, when charts and subscriptions are filled but kept hidden.
void DashboardHomePage::showStats() {
    m_tiles[0]->setValue(m_stats.studentCount());
    m_tiles[1]->setValue(m_stats.courseCount());
    m_tiles[2]->setValue(m_stats.earnings() + kCurrency);
    m_tiles[3]->setValue(m_stats.balance() + kCurrency);
    m_charts[0]->setItem(ChartItem::students(m_stats));
    m_charts[1]->setItem(ChartItem::earnings(m_stats));
    m_subscriptions->setRecords(m_stats.recentSubscriptions());
    m_chartGrid->setVisible(m_staleBand->hasContent());
    m_subscriptions->setVisible(m_staleBand->hasContent());
    const QString period = rangeText(m_range);
    m_dateChip->setText(period);
    // With a period set, the accessible name puts the prompt before the dates, so a screen reader
    // says what they are for. Without one the text is already the prompt, and prefixing would say
    // it twice.
    m_dateChip->setAccessibleName(m_range ? kChoosePeriod + QStringLiteral(": ") + period : period);
}

QCoro::Task<> DashboardHomePage::chooseRange() {
    QPointer<DashboardHomePage> self(this);
    // Without a current period the picker opens on the last 30 days.
    const DateRange initial =
        m_range.value_or(DateRange{QDate::currentDate().addDays(-kPeriodDays), QDate::currentDate()});
    const std::optional<DateRange> chosen =
        co_await DateRangePicker::pick(this, initial, firstSelectableDay(), lastSelectableDay());
    // chosen is empty when the picker was dismissed. The page itself may also have gone while the
    // picker was open, so it is checked before any member is touched.
    if (!chosen || !stillShown(self)) co_return;
    self->m_range = chosen;
    // Puts the new period on the chip at once, while the figures are still those of the previous
    // one until fetchStats() brings its answer.
    self->showStats();
    co_await self->fetchStats();
}

// Applies the width class to everything that depends on it. It runs once from the constructor and
// again on each widthClassChanged.
void DashboardHomePage::updateNarrow() {
    m_narrow = widthClass() == 0;
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h2, m_narrow ? 22 : 28, 800));
    const bool narrow = m_narrow;
    // The rule is kept by the grid and called later, so it captures a copy of the flag. The column
    // limits are exclusive: 901 gives 4 columns, 900 gives 3 and 600 gives 2. Only the second
    // value of the shape differs between narrow and wide.
    m_tileGrid->setShapeRule([narrow](int width) {
        return GridBox::Shape{width > 900 ? 4 : width > 600 ? 3 : 2, narrow ? 1.2 : 1.4};
    });
    m_tileGrid->setSpacing(narrow ? 12 : 16);
    m_chartGrid->setShapeRule([narrow](int width) {
        // Above 800 the two charts stand side by side; at 800 or less they are stacked.
        if (width > 800) return GridBox::Shape{2, 1.8};
        return GridBox::Shape{1, narrow ? 1.6 : 1.7};
    });
    // Narrow pages drop the button to leave the heading the room; the shortcuts, the pull and the
    // band's retry still ask again.
    m_refreshButton->setVisible(!narrow);
    m_subscriptions->setNarrow(narrow);
}

void DashboardHomePage::themeChanged() {
    restyle();
}

// Icons are made with a fixed colour, so they have to be built anew when the theme changes. Each
// colour is fitted to what lies behind it: the surface for the chip, the page background for the
// refresh button.
void DashboardHomePage::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    AppStyle::setTone(m_analytics, AppStyle::Tone::Main);
    AppStyle::setVariant(m_greeting, "dashMuted");
    const QColor brand = Contrast::readable(c.primary, c.surface);
    m_dateChip->setIcon(AppIcon::icon(QStringLiteral("calendar"), brand, 18));
    m_refreshButton->setIcon(
        AppIcon::icon(QStringLiteral("refresh"), Contrast::readable(c.primary, c.pageBackground), 18));
}
