#pragma once

#include "features/captain/models/captain_stats.h"
#include "features/captain/pages/dashboard_page.h"
#include "features/captain/widgets/date_range_picker.h"

#include <QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class LoadStateView;
class GridBox;
class HeadingLabel;
class MiniChartCard;
class QLabel;
class QPushButton;
class SpinnerRing;
class StatCard;
class SubscriptionsPanel;

// The instructor's landing page: four statistic tiles, two monthly charts and the latest
// subscriptions, all from one statistics request over a period the instructor can change.
//
// A failed request keeps the figures of the last answer on screen and says above them that they are
// not current, with a button that asks again (F5, Ctrl+R and pulling past the top ask too).
class DashboardHomePage : public DashboardPage {
    Q_OBJECT
public:
    using Navigate = std::function<void(int index)>;

    static constexpr int kNarrowBelow = 700;
    static constexpr int kPeriodDays = 30;
    static inline const QString kTitle = QStringLiteral("لوحة التحكم");
    static inline const QString kGreeting = QStringLiteral("مرحباً بك يا ");
    static inline const QString kDefaultName = QStringLiteral("كابتن");
    static inline const QString kWave = QStringLiteral(" 👋");
    static inline const QString kChoosePeriod = QStringLiteral("اختر الفترة");
    static inline const QString kAnalytics = QStringLiteral("تحليلات الأداء والنمو");
    static inline const QString kRefreshReport = QStringLiteral("تحديث التقرير");
    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");
    static inline const QString kCurrency = QStringLiteral(" د.أ");
    static inline const QString kStudentsTile = QStringLiteral("إجمالي الطلاب");
    static inline const QString kCoursesTile = QStringLiteral("الدورات المنشورة");
    static inline const QString kEarningsTile = QStringLiteral("صافي الأرباح");
    static inline const QString kBalanceTile = QStringLiteral("الرصيد المتاح");

    explicit DashboardHomePage(Navigate onNavigate = {}, QWidget *parent = nullptr);

    const std::optional<DateRange> &range() const { return m_range; }
    bool isLoading() const { return m_loading; }
    bool isNarrow() const { return m_narrow; }
    // Whether the figures shown are those of an earlier answer because the last request failed.
    bool isStale() const { return m_stale; }
    const CaptainStats &stats() const { return m_stats; }

    // The date chip's text: the period's ends as "d MMM" joined by " - ", or "اختر الفترة".
    static QString rangeText(const std::optional<DateRange> &range);
    // The days the picker offers: from 1 January 2023 to one day after now.
    static QDate firstSelectableDay();
    static QDate lastSelectableDay();

    QPushButton *dateChip() const { return m_dateChip; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    LoadStateView *staleBand() const { return m_staleBand; }
    QPushButton *retryButton() const;
    QList<StatCard *> tiles() const { return m_tiles; }
    QList<MiniChartCard *> charts() const { return m_charts; }
    GridBox *tileGrid() const { return m_tileGrid; }
    GridBox *chartGrid() const { return m_chartGrid; }
    SubscriptionsPanel *subscriptions() const { return m_subscriptions; }

    // Asks for the statistics of the current period again.
    void refresh() override;
    // Opens the picker; a confirmed period is kept and asked for, a dismissed one changes nothing.
    QCoro::Task<> chooseRange();

Q_SIGNALS:
    // A statistics request has ended, however it ended.
    void statsLoaded();

protected:
    void themeChanged() override;

private:
    QCoro::Task<> fetchStats();
    void showStats();
    void setLoading(bool loading);
    void updateNarrow();
    void restyle();

    Navigate m_onNavigate;
    std::optional<DateRange> m_range;
    CaptainStats m_stats;
    bool m_loading = true;
    bool m_stale = false;
    bool m_narrow = false;
    quint64 m_generation = 0; // the newest request: an older answer never replaces a newer one

    HeadingLabel *m_title = nullptr;
    QLabel *m_greeting = nullptr;
    QPushButton *m_dateChip = nullptr;
    LoadStateView *m_staleBand = nullptr;
    QWidget *m_progress = nullptr;
    GridBox *m_tileGrid = nullptr;
    QList<StatCard *> m_tiles;
    HeadingLabel *m_analytics = nullptr;
    QPushButton *m_refreshButton = nullptr;
    GridBox *m_chartGrid = nullptr;
    QList<MiniChartCard *> m_charts;
    SubscriptionsPanel *m_subscriptions = nullptr;
};
