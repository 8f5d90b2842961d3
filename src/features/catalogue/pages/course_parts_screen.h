#pragma once

#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

class CardGridView;
class CourseGridModel;
class PageHeader;

// "/course-parts": the parts of a study track (the mid-term and the final part) as two course
// cards, shown after a short wait; each opens the course page.
class CoursePartsScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 700;
    static constexpr int kLoadingMs = 1500;
    static constexpr int kPlaceholders = 4;
    static inline const QString kDefaultTitle = QStringLiteral("تفاصيل المسار");
    static inline const QString kSubtitle = QStringLiteral(
        "يحتوي هذا المسار على مجموعة من الأقسام الفرعية التي تغطي المادة بالكامل بشكل تسلسلي ومدروس.");
    static inline const QString kHeading = QStringLiteral("اختر المسار / الجزء للبدء");
    static inline const QString kSampleTeacher = QStringLiteral("د. سامر الخطيب");

    explicit CoursePartsScreen(const QString &title, QWidget *parent = nullptr);

    // Wider than 1100: 3 columns; wider than 700: 2; else 1 (the window's width).
    static int columnsFor(int windowWidth);

    const QString &title() const { return m_title; }
    bool isLoading() const { return m_loading; }
    CardGridView *grid() const { return m_grid; }
    PageHeader *pageHeader() const { return m_pageHeader; }
    void openCard(int row);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void applyLayout();

    QString m_title;
    bool m_loading = true;
    PageHeader *m_pageHeader = nullptr;
    CardGridView *m_grid = nullptr;
    CourseGridModel *m_model = nullptr;
};
