#pragma once

#include "features/library/models/library_node.h"
#include "features/shell/pages/scaffold_page.h"

#include <QCoroTask>

#include <optional>

class LoadStateView;
class CardGridView;
class ModernFileView;
class PageHeader;
class QVBoxLayout;

// One level of the library: a folder as a grid of cards (one per child) or a document as a file
// page whose button opens it in the system's browser. Opening a child pushes another library
// page for it, so the page stack is the path walked down the tree. Only the root asks the server
// for the tree; every other level shows the nodes it was handed.
class LibraryScreen : public ScaffoldPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    static constexpr int kMaxContentWidth = 1000;
    static constexpr int kPlaceholderCards = 6;

    static inline const QString kRootHeaderTitle = QStringLiteral("مكتبة تيلفارا الشاملة");
    static inline const QString kRootSubtitle =
        QStringLiteral("تصفح أقسام المكتبة للوصول إلى الملفات والمناهج التعليمية بكل سهولة وبجودة عالية.");
    static inline const QString kSubtitle = QStringLiteral("تصفح المحتويات المتاحة في هذا القسم.");
    static inline const QString kHome = QStringLiteral("الرئيسية");
    static inline const QString kRootCrumb = QStringLiteral("مكتبة تيلفارا");
    static inline const QString kEmpty = QStringLiteral("لا توجد محتويات في هذا القسم حالياً");
    static inline const QString kLoadError = QStringLiteral("خطأ في جلب بيانات المكتبة");
    static inline const QString kOpenError = QStringLiteral("عذرا، لا يمكن فتح هذا الرابط حالياً");
    static inline const QString kDownloadLabel = QStringLiteral("تحميل الكتاب الآن");

    // The page of the "/library" route; its arguments are read by LibraryRoute::read().
    static LibraryScreen *fromArguments(const QVariantMap &arguments);

    explicit LibraryScreen(LibraryNode node, std::optional<QString> parentTitle = std::nullopt,
                           QWidget *parent = nullptr);

    const LibraryNode &currentNode() const { return m_node; }
    bool isLoading() const { return m_loading; }
    bool isNarrow() const { return m_narrow; }

    PageHeader *pageHeader() const { return m_pageHeader; }
    // The folder grid (cards or loading placeholders); null on a document or an empty folder.
    CardGridView *grid() const { return m_grid; }
    // The document body; null on a folder or while loading.
    ModernFileView *fileView() const { return m_fileView; }
    // The empty state; null unless an empty folder is shown.
    QWidget *emptyState() const { return m_empty; }
    LoadStateView *loadState() const { return m_state; }

    // What a tap on the card of child `row` does.
    void openChild(int row);
    // What the file page's button does.
    void openDocument();
    // The back arrow, Alt+Left and the mouse's back button: back to the level above.
    void goBack();

    // "الرئيسية", or "الرئيسية / " and the parent's title.
    static QString breadcrumbFor(const std::optional<QString> &parentTitle);

Q_SIGNALS:
    // The root's request has ended, however it ended.
    void loaded();

protected:
    void themeChanged() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> loadTree();
    void finishLoading();
    void updateHeader();
    void rebuildBody();
    void updateNarrow();
    void applyGrid();

    LibraryNode m_node;
    std::optional<QString> m_parentTitle;
    bool m_loading = false;
    bool m_narrow = false;

    PageHeader *m_pageHeader = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    CardGridView *m_grid = nullptr;
    ModernFileView *m_fileView = nullptr;
    QWidget *m_empty = nullptr;
    LoadStateView *m_state = nullptr;
};
