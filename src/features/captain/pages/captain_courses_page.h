#pragma once

#include "features/captain/models/captain_records.h"
#include "features/captain/pages/dashboard_page.h"

#include <QCoroTask>

#include <vector>

class CardGridView;
class CourseGridModel;
class PageHeading;
class QLabel;
class LoadStateView;

// The courses the administrators gave the signed-in instructor, as cards that open the course's
// details in instructor mode.
//
// A failed request keeps the last list (or the empty state) and says above it that it could not be
// loaded, with a button that asks again (F5, Ctrl+R and pulling past the top ask too).
class CaptainCoursesPage : public DashboardPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    static constexpr qreal kCardAspect = 1.12;
    static constexpr int kSpacing = 16;
    static inline const QString kTitle = QStringLiteral("دوراتي");
    static inline const QString kSubtitle = QStringLiteral("الدورات التي أضافها الأدمن لك");
    static inline const QString kEmpty = QStringLiteral("لا توجد دورات حالياً");
    static inline const QString kDefaultTeacher = QStringLiteral("مُعلم منصة تيلفارا");
    static inline const QString kCurrency = QStringLiteral(" د.أ");

    explicit CaptainCoursesPage(QWidget *parent = nullptr);

    // 4 columns above 1000, 2 above 700, else 1.
    static int columnsFor(int width);

    bool isLoading() const { return m_loading; }
    bool isStale() const { return m_stale; }
    const std::vector<CaptainCourse> &courses() const { return m_courses; }
    CardGridView *grid() const { return m_grid; }
    CourseGridModel *model() const { return m_model; }
    QLabel *emptyLabel() const { return m_empty; }
    LoadStateView *staleBand() const { return m_staleBand; }

    void refresh() override;
    // Opens the details of the course of a card.
    void openCourse(int row) const;

Q_SIGNALS:
    // A request for the list has ended, however it ended.
    void coursesLoaded();

private:
    QCoro::Task<> fetch();
    void showState();

    std::vector<CaptainCourse> m_courses;
    bool m_loading = true;
    bool m_stale = false;
    quint64 m_generation = 0;

    PageHeading *m_heading = nullptr;
    LoadStateView *m_staleBand = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_empty = nullptr;
    CardGridView *m_grid = nullptr;
    CourseGridModel *m_model = nullptr;
};
