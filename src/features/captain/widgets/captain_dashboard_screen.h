#pragma once

#include "features/captain/pages/dashboard_page.h"
#include "features/captain/widgets/sidebar_content.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class Navigator;
class QToolButton;
class QVariantAnimation;
class SidebarContent;
class SpinnerRing;

// The frame around the page stack for instructors: a sidebar beside every page on windows wider
// than 800, a top bar with a menu button that opens the same content in a drawer on narrower ones.
// It sits above the page stack, so it outlives page changes; it follows the published name of the
// page on top (marking that entry, hiding itself on the sign-in pages). Until the profile flag has
// been read from the preferences it shows only a progress ring.
//
// F6 moves the focus between the frame and the page; Tab leaves an instructor page into the sidebar.
class CaptainDashboardScreen : public QWidget, public FocusSurroundings {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 800;
    static constexpr int kExpandedWidth = 240;
    static constexpr int kCollapsedWidth = 72;
    static constexpr int kResizeMs = 280;
    static constexpr int kDrawerWidth = 240;
    static constexpr int kTopBarHeight = 56;
    static inline const QString kMenu = QStringLiteral("القائمة");

    explicit CaptainDashboardScreen(Navigator *content, QWidget *parent = nullptr);
    ~CaptainDashboardScreen() override;

    Navigator *content() const { return m_content; }
    bool isReady() const { return m_profileComplete.has_value(); }
    // The preference "is_profile_complete" once read (absent counts as false).
    std::optional<bool> profileComplete() const { return m_profileComplete; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool isWide() const { return m_wide; }
    // Whether the frame shows around the page (false on the sign-in pages).
    bool isFramed() const { return m_framed; }

    SidebarContent *sidebar() const { return m_sidebarContent; }
    QWidget *sidebarPanel() const { return m_sidebar; }
    QWidget *topBar() const { return m_topBar; }
    QToolButton *menuButton() const { return m_menuButton; }
    // The drawer's content while it is open.
    SidebarContent *drawer() const { return m_drawer; }
    void openDrawer();

    // What tapping an entry and the sign-out row do (from the sidebar or the drawer).
    void activateEntry(int index);
    void signOut();

    bool takeFocusFromPage(bool next) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void readProfileFlag();
    void routeChanged(const std::optional<QString> &route);
    void updateLayout();
    void closeDrawer();
    void swapFocusRegion();
    QList<QWidget *> frameTabOrder() const;

    Navigator *m_content = nullptr;
    SpinnerRing *m_spinner = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_topBar = nullptr;
    QToolButton *m_menuButton = nullptr;
    QWidget *m_sidebar = nullptr;
    SidebarContent *m_sidebarContent = nullptr;
    QPointer<SidebarContent> m_drawer;
    QVariantAnimation *m_resize = nullptr;
    std::optional<bool> m_profileComplete;
    std::optional<QString> m_route;
    bool m_expanded = true;
    bool m_wide = true;
    bool m_framed = true;
};
