#pragma once

#include "features/home/models/category_model.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class CardGridView;
class CategoryCardPainter;
class CategoryGridModel;
class HeadingLabel;
class LoadStateView;
class PageHeader;

// A catalogue step that lists universities or a university's departments as a grid of picture
// cards: the banner, a heading, the grid (placeholders while loading), the footer. The layout is
// compact when the window is narrower than 700; the grid's columns follow the width it is given.
class CategoryScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static inline const QString kChooseLabel = QStringLiteral("اختر القسم");

    struct Design {
        QString windowTitle;
        QString title;
        QString subtitle;
        QString watermarkIcon;
        QString breadcrumb;
        QString heading;
        QString loadError;
        QString defaultPicture;
        qreal aspectCompact = 1.4;
        qreal aspectWide = 1.2;
        int spacing = 30;
        int placeholders = 4;
        int picture = 210;
        int pictureCompact = 140;
        int namePlaceholder = 150;
        int namePlaceholderCompact = 100;
        int pillPlaceholder = 100;
        std::function<int(int width)> columns;
    };

    bool isLoading() const { return m_loading; }
    bool isCompact() const { return m_compact; }
    CardGridView *grid() const { return m_grid; }
    PageHeader *pageHeader() const { return m_pageHeader; }
    HeadingLabel *heading() const { return m_heading; }
    LoadStateView *loadState() const { return m_state; }
    const CategoryGridModel *model() const { return m_model; }

    // What a tap on the card of `row` does.
    virtual void openCard(int row) = 0;

Q_SIGNALS:
    // The list's request has ended, however it ended.
    void loaded();

protected:
    CategoryScreen(Design design, QWidget *parent = nullptr);

    // Loads the list (nothing to load: the page shows an empty grid and no notice).
    virtual std::optional<QCoro::Task<std::vector<CategoryModel>>> request() = 0;
    void start();

private:
    QCoro::Task<> load();
    void finish(std::vector<CategoryModel> categories);
    void updateCompact();

    Design m_design;
    bool m_loading = true;
    bool m_compact = false;
    PageHeader *m_pageHeader = nullptr;
    HeadingLabel *m_heading = nullptr;
    CardGridView *m_grid = nullptr;
    CategoryGridModel *m_model = nullptr;
    LoadStateView *m_state = nullptr;
    std::shared_ptr<CategoryCardPainter> m_painter;
};

// "/universities": every university; a tap opens its departments.
class UniversitiesScreen : public CategoryScreen {
    Q_OBJECT
public:
    static inline const QString kLoadError = QStringLiteral("خطأ في جلب بيانات الجامعات");
    static inline const QString kDefaultPicture = QStringLiteral(":/assets/images/defaults/university.jpg");

    explicit UniversitiesScreen(QWidget *parent = nullptr);
    // More than 1000 wide: 3 columns; more than 700: 2; else 1.
    static int columnsFor(int width);
    void openCard(int row) override;

protected:
    std::optional<QCoro::Task<std::vector<CategoryModel>>> request() override;
};

// "/departments": the departments of one university; a tap opens their courses.
class DepartmentsScreen : public CategoryScreen {
    Q_OBJECT
public:
    static inline const QString kLoadError = QStringLiteral("خطأ في جلب بيانات الأقسام");
    static inline const QString kDefaultPicture = QStringLiteral(":/assets/images/defaults/college.jpg");

    explicit DepartmentsScreen(std::optional<qint64> universityId, QWidget *parent = nullptr);
    // More than 1000 wide: 4 columns; more than 700: 3; more than 500: 2; else 1.
    static int columnsFor(int width);
    std::optional<qint64> universityId() const { return m_universityId; }
    void openCard(int row) override;

protected:
    std::optional<QCoro::Task<std::vector<CategoryModel>>> request() override;

private:
    std::optional<qint64> m_universityId;
};
