#pragma once

#include "core/routes/page.h"

class CustomButton;
class CustomHeader;
class QLabel;
class Navigator;

// Shown for a route whose page is not built yet. It is never a dead end: the header is there (the
// home page, the user's menu), a back button and Escape, Alt+Left or the mouse's back button return
// to the page beneath when there is one, and a signed-in user can sign out from the page itself,
// so a start that lands here for want of a page (an instructor's dashboard) still has a way out.
class FallbackPage : public Page {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("هذه الصفحة غير متاحة بعد");
    static inline const QString kMessage =
        QStringLiteral("هذه الصفحة قيد الإعداد وستتوفر في إصدار قادم من البرنامج.");
    static inline const QString kBackText = QStringLiteral("رجوع");
    static inline const QString kSignOutText = QStringLiteral("تسجيل الخروج");

    explicit FallbackPage(const QString &name, QWidget *parent = nullptr);

    CustomHeader *header() const { return m_header; }
    // Shown while there is a page beneath to return to.
    CustomButton *backButton() const { return m_back; }
    // Shown while someone is signed in.
    CustomButton *signOutButton() const { return m_signOut; }

    // Returns to the page beneath when this page is on top, one is beneath it, and no dialog or
    // menu is open over it; otherwise does nothing.
    void goBack();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Navigator *navigator() const;
    bool canGoBack() const;
    void updateActions();
    void restyle();

    CustomHeader *m_header = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_route = nullptr;
    CustomButton *m_back = nullptr;
    CustomButton *m_signOut = nullptr;
};
