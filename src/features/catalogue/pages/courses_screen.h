#pragma once

#include "features/catalogue/catalogue_routes.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/widgets/course_filter_sheet.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class CardGridView;
class CourseGridModel;
class CourseSearchBar;
class HeadingLabel;
class LoadStateView;
class PageHeader;
class QLabel;
class QToolButton;

// "/courses": the courses of one department, searched as the user types. Courses whose titles
// differ only by a part in brackets are one card ("إصدارات متعددة") that opens the group's
// courses; a single course's card opens its details.
class CoursesScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kPlaceholders = 6;
    static constexpr int kSpacing = 30;

    static inline const QString kSubtitle =
        QStringLiteral("مجموعة من أقوى الدورات التعليمية المصممة لرفع مستواك بأسلوب عصري ومبسط.");
    static inline const QString kBreadcrumb = QStringLiteral("الرئيسية / الكورسات");
    static inline const QString kHeading = QStringLiteral("جميع الكورسات");
    static inline const QString kVersionsPrefix = QStringLiteral("إصدارات ");
    static inline const QString kEmpty = QStringLiteral("لا يوجد كورسات متاحة حالياً");
    static inline const QString kNoneForFilter = QStringLiteral("لا توجد كورسات تطابق التصفية");
    // What a search that finds nothing shows.
    static QString noMatchText(const QString &search) {
        return QStringLiteral("لا توجد نتائج مطابقة لـ «") + search + QStringLiteral("»");
    }
    static inline const QString kLoadError = QStringLiteral("خطأ في جلب بيانات الكورسات");
    static inline const QString kFiltersApplied =
        QStringLiteral("تم تطبيق خيارات الفلترة بنجاح! ✔️");
    static inline const QString kCloseGroup = QStringLiteral("العودة إلى كل الكورسات");

    explicit CoursesScreen(CatalogueRoute::CoursesArguments arguments, QWidget *parent = nullptr);

    // More than 1000 wide: 3 columns; more than 700: 2; else 1.
    static int columnsFor(int width);

    bool isLoading() const { return m_loading; }
    bool isCompact() const { return m_compact; }
    const CourseCatalogue &catalogue() const { return m_catalogue; }
    const CourseGridModel *model() const { return m_model; }
    CardGridView *grid() const { return m_grid; }
    CourseSearchBar *searchBar() const { return m_searchBar; }
    PageHeader *pageHeader() const { return m_pageHeader; }
    QLabel *emptyText() const { return m_empty; }
    LoadStateView *loadState() const { return m_state; }
    QWidget *groupRow() const { return m_groupRow; }
    const std::optional<QString> &openGroupName() const { return m_openGroupName; }
    const CourseFilterSheet::Choices &filterChoices() const { return m_choices; }

    // What a tap on the card of `row` does: a course opens its details, a group opens.
    void openCard(int row);
    // The group row's back arrow: back to all courses, with the current search.
    void closeGroup();
    // Sets the search text, as typing does.
    void setSearchText(const QString &text);
    // Applies the filter sheet's choices, as its button does.
    void applyFilters(const CourseFilterSheet::Choices &choices);
    // Opens the filter sheet.
    QCoro::Task<> showFilters();

Q_SIGNALS:
    // The courses' request has ended, however it ended.
    void loaded();

private:
    QCoro::Task<> load();
    void refresh();
    void updateCompact();
    CourseCatalogue::Price priceChoice() const;

    CatalogueRoute::CoursesArguments m_arguments;
    bool m_loading = true;
    bool m_compact = false;
    QString m_search;
    CourseFilterSheet::Choices m_choices;
    CourseCatalogue m_catalogue;
    std::optional<QList<int>> m_openGroup;
    std::optional<QString> m_openGroupName;

    PageHeader *m_pageHeader = nullptr;
    CourseSearchBar *m_searchBar = nullptr;
    HeadingLabel *m_heading = nullptr;
    QWidget *m_groupRow = nullptr;
    QLabel *m_groupLabel = nullptr;
    QToolButton *m_groupBack = nullptr;
    CardGridView *m_grid = nullptr;
    CourseGridModel *m_model = nullptr;
    QLabel *m_empty = nullptr;
    LoadStateView *m_state = nullptr;
};
