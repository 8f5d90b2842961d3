#pragma once

#include "features/shell/widgets/header_bell.h"
#include "features/shell/widgets/header_entry.h"
#include "features/shell/widgets/header_logo.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class HeaderLogoLoader;
class QPushButton;

// The top bar of the student-facing pages: the logo, the main navigation, the bell with the
// unread count and the user's menu (or the sign-in and sign-up buttons when nobody is signed in).
// Wide from 850 pixels, narrow (a menu button in place of the entries) below. It follows the
// signed-in role and the notification list for as long as it is shown, and navigates through
// the root page stack, never through the page that holds it.
class CustomHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static constexpr int kNarrowBelow = 850;

    using Entry = HeaderEntry;

    explicit CustomHeader(bool isPlatform = false, QWidget *parent = nullptr);
    ~CustomHeader() override;

    bool isPlatform() const { return m_isPlatform; }
    bool isNarrow() const { return m_narrow; }

    // The navigation entries of the wide layout for the current role, in order.
    QList<Entry> entries() const;
    // The entries of the narrow menu for the current role, in order.
    QList<Entry> menuEntries() const;
    // The key of the entry drawn as selected, or empty.
    QString selectedEntry() const;
    // The route name of the page showing this header.
    QString currentRoute() const;

    // The logo's addresses and fallbacks: see HeaderLogoLoader.
    static QString logoAddressFor(const std::optional<QString> &logoUrl);
    static QString defaultLogoAddress();
    static void setDefaultLogoAddress(const QString &address); // tests; empty restores the setting
    QString shownLogoAddress() const;
    bool isShowingBundledLogo() const;

    HeaderLogo *logo() const { return m_logo; }
    HeaderBell *bell() const { return m_bell; }
    QAbstractButton *userButton() const { return m_userButton; }
    QAbstractButton *menuButton() const { return m_menuButton; }
    QPushButton *entryButton(const QString &key) const;

    // The open pop-up (narrow menu, user menu or notification panel), if any.
    QWidget *openPopup() const { return m_popup; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void openNarrowMenu();
    void openUserMenu();
    void openNotifications();

Q_SIGNALS:
    void rebuilt();
    void logoShown();
    void popupOpened(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void updateBadge();
    void activateEntry(const Entry &entry);
    QWidget *buildUserArea();
    QCoro::Task<> runNarrowMenu();
    QCoro::Task<> runUserMenu();
    QCoro::Task<> runNotifications();

    bool m_isPlatform = false;
    bool m_narrow = false;
    HeaderLogoLoader *m_logoLoader = nullptr;

    QWidget *m_row = nullptr;
    HeaderLogo *m_logo = nullptr;
    HeaderBell *m_bell = nullptr;
    QAbstractButton *m_userButton = nullptr;
    QAbstractButton *m_menuButton = nullptr;
    QPointer<QWidget> m_popup;
};
