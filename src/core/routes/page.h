#pragma once

#include "core/api/request_scope.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

// A page of the root's page stack. The navigator tells it its route name and arguments.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    const QString &routeName() const { return m_routeName; }
    const QVariantMap &arguments() const { return m_arguments; }
    void setRoute(const QString &name, const QVariantMap &arguments);

    // Whether this page is the top page of its stack (not covered, not leaving).
    bool isCurrent() const { return m_current; }

    // The page's requests: run them through requests()->run(...) and they are aborted when the
    // page leaves the stack.
    RequestScope *requests() const { return m_requests; }
    // The requests of the page that shows `widget` (a section of a page loading its own data);
    // null outside any page.
    static RequestScope *requestsOf(const QWidget *widget);

    // What a page checks after every await before it touches itself: it still exists and is still
    // on the page stack (possibly covered by another page), not closed or closing.
    template <class P> static bool stillShown(const QPointer<P> &page) { return isOnStack(page.data()); }
    static bool isOnStack(const Page *page);

    // Where focus goes when the page arrives: its first control reached with Tab (a page may
    // name another with setFocusProxy on itself). The window title names the page with its
    // windowTitle() property.
    virtual void takeArrivalFocus();

Q_SIGNALS:
    // Emitted when the page becomes the top page again (after the page above it was popped).
    void resumed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class Navigator;
    QString m_routeName;
    QVariantMap m_arguments;
    bool m_current = false;
    RequestScope *m_requests = nullptr;
    QPointer<QWidget> m_returnFocus; // the control that opened the page above this one
};
