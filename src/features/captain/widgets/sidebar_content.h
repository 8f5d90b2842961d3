#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class AppNetworkImage;
class ElidedLabel;
class QLabel;
class QToolButton;
class SidebarTile;

// What the dashboard sidebar and its drawer hold, top to bottom: the user block, the six entries
// (in a list that scrolls when the window is short) and the sign-out row. In the wide sidebar it
// can be collapsed to icons; in the drawer the labels always show and there is no collapse button.
class SidebarContent : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Sidebar, Drawer };

    static inline const QString kDefaultName = QStringLiteral("معلم");
    static inline const QString kInstructorLine = QStringLiteral("مدرب رئيسي");
    static inline const QString kStudentLine = QStringLiteral("طالب");
    static inline const QString kSignOut = QStringLiteral("تسجيل الخروج");
    static inline const QString kCollapse = QStringLiteral("طي القائمة");
    static inline const QString kExpand = QStringLiteral("توسيع القائمة");

    explicit SidebarContent(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setExpanded(bool expanded);
    bool labelsShown() const { return m_mode == Mode::Drawer || m_expanded; }
    void setCurrentRoute(const std::optional<QString> &route);

    const QList<SidebarTile *> &entries() const { return m_entries; }
    SidebarTile *signOutTile() const { return m_signOut; }
    // The button that collapses (expanded) or expands (collapsed) the wide sidebar; null in the drawer.
    QToolButton *toggleButton() const { return m_expanded ? m_collapse : m_expand; }
    QLabel *nameLabel() const;
    QLabel *roleLabel() const { return m_role; }
    // The stored photo, shown when there is one.
    AppNetworkImage *avatar() const { return m_avatar; }

    // The controls Tab reaches, top to bottom.
    QList<QWidget *> tabOrder() const;

Q_SIGNALS:
    void entryActivated(int index);
    void signOutActivated();
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    void updateUserBlock();

    Mode m_mode;
    bool m_expanded = true;
    QWidget *m_userBlock = nullptr;
    AppNetworkImage *m_avatar = nullptr;
    QLabel *m_avatarIcon = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_role = nullptr;
    QToolButton *m_collapse = nullptr;
    QToolButton *m_expand = nullptr;
    QList<SidebarTile *> m_entries;
    SidebarTile *m_signOut = nullptr;
};
