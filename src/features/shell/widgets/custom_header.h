#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QHBoxLayout;
class QPushButton;

// The clickable logo of the header: a picture drawn to fit 100 by 50.
class HeaderLogo : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderLogo(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return {100, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QImage m_image;
    bool m_keyboardFocus = false;
};

// The bell: the notification icon with a red badge holding the unread count when it is above 0.
class HeaderBell : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderBell(QWidget *parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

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

    struct Entry {
        QString key; // "platform", "myCourses", "library", "purchase", "contact"
        QString text;
        QString route;
        QVariantMap arguments;
    };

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

    // "logo_url" from the site settings to the address that is loaded: "/uploads..." on the
    // server origin, anything else as it is, none (or empty) the default logo.
    static QString logoAddressFor(const std::optional<QString> &logoUrl);
    static QString defaultLogoAddress();
    static void setDefaultLogoAddress(const QString &address); // tests; empty restores the setting
    // The address whose picture is shown; empty while none is, or when the bundled logo is shown
    // because neither the site's nor the default address could be loaded.
    QString shownLogoAddress() const { return m_shownLogo; }
    bool isShowingBundledLogo() const { return m_bundledLogo; }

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
    QWidget *buildUserMenu();
    QWidget *buildNarrowMenu();
    QCoro::Task<> loadSettings();
    QCoro::Task<> loadLogo(QString address);
    QCoro::Task<> runNarrowMenu();
    QCoro::Task<> runUserMenu();
    QCoro::Task<> runNotifications();

    bool m_isPlatform = false;
    bool m_narrow = false;
    std::optional<QString> m_logoUrl;
    QString m_shownLogo;
    bool m_bundledLogo = false;
    QImage m_logoImage;
    quint64 m_logoGeneration = 0;

    QWidget *m_row = nullptr;
    HeaderLogo *m_logo = nullptr;
    HeaderBell *m_bell = nullptr;
    QAbstractButton *m_userButton = nullptr;
    QAbstractButton *m_menuButton = nullptr;
    QPointer<QWidget> m_popup;
};
