#pragma once

#include "features/catalogue/models/course_model.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>
#include <QList>

class CardGridView;
class CourseGridModel;
class CustomTextField;
class HeadingLabel;
class LoadStateView;
class PageHeader;
class QLabel;

// "/my-courses": the courses the signed-in student is enrolled in, searched by title as the
// student types. A course opens its details in the purchased form; the list is read again (without
// placeholders) when that page closes.
class MyCoursesScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kPlaceholders = 4;
    static constexpr int kSpacing = 30;
    static inline const QString kTitle = QStringLiteral("دوراتي");
    static inline const QString kSubtitle =
        QStringLiteral("جميع الدورات التي اشتركت بها، تابع تقدمك وواصل تعلمك.");
    static inline const QString kBreadcrumb = QStringLiteral("الرئيسية / دوراتي");
    static inline const QString kSearchHint = QStringLiteral("ابحث في دوراتك...");
    static inline const QString kHeading = QStringLiteral("الدورات المشترك بها");
    static inline const QString kEmpty = QStringLiteral("لا توجد دورات مشترك بها");
    static inline const QString kEmptyHint =
        QStringLiteral("اشترك في دورة من قائمة الكورسات لتبدأ رحلة تعلمك");
    static inline const QString kPlatformTeacher = QStringLiteral("مُعلم منصة تيلفارا");

    explicit MyCoursesScreen(QWidget *parent = nullptr);

    // More than 1000 wide: 3 columns; more than 700: 2; else 1.
    static int columnsFor(int width);

    bool isLoading() const { return m_loading; }
    const QList<CourseModel> &courses() const { return m_courses; }
    // The courses the grid shows for the current search, in list order.
    QList<CourseModel> shownCourses() const;
    const CourseGridModel *model() const { return m_model; }
    CardGridView *grid() const { return m_grid; }
    CustomTextField *searchField() const { return m_search; }
    QWidget *emptyState() const { return m_empty; }
    LoadStateView *loadState() const { return m_state; }

    void setSearchText(const QString &text);
    // What a tap on a card does: the course's details, then the list read again.
    QCoro::Task<> openCourse(int row);

Q_SIGNALS:
    // A load of the list has ended, however it ended.
    void loaded();

private:
    QCoro::Task<> load();
    void refresh();
    void updateCompact();

    bool m_loading = true;
    QString m_searchText;
    QList<CourseModel> m_courses;
    QList<int> m_shown; // indexes into m_courses

    PageHeader *m_pageHeader = nullptr;
    CustomTextField *m_search = nullptr;
    HeadingLabel *m_heading = nullptr;
    CardGridView *m_grid = nullptr;
    CourseGridModel *m_model = nullptr;
    QWidget *m_empty = nullptr;
    LoadStateView *m_state = nullptr;
};
