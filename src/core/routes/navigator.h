#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <vector>

class Page;
class QVariantAnimation;

// The end of one pushed page, awaited by push(). Its waiter resumes once: from the event loop
// after complete() (never inside the navigator's own step), or at once with an empty value when
// the completion is destroyed first (the navigator went with its pages still on it), so no
// waiting frame outlives the navigator.
class RouteCompletion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RouteCompletion() override;

    // The page left with `result`; this object deletes itself once its waiter has resumed.
    void complete(const QVariant &result);

    auto operator co_await() {
        struct Awaiter {
            RouteCompletion *completion;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { completion->m_waiter = waiter; }
            // Read while the completion is still alive: resuming is its last act.
            QVariant await_resume() const { return completion->m_result; }
        };
        return Awaiter{this};
    }

private:
    void resumeWaiter();

    QVariant m_result;
    std::coroutine_handle<> m_waiter;
};

// The page stack of the root window. Pages come from a factory (the route table) by name and
// slide in from the right over 300 ms; the page beneath stays still; popping runs the slide
// backwards. Every push, replace and pop is reported through the signals below.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<Page *(const QString &name, const QVariantMap &arguments)>;

    static constexpr int kTransitionMs = 300;

    explicit Navigator(PageFactory factory, QWidget *parent = nullptr);
    ~Navigator() override;

    // The root's page stack (AuthHelper's navigator key).
    static Navigator *root();
    // Whether the page is on the root stack (not closed, not on its way out): what a page checks
    // after every wait before it touches its state or navigates.
    static bool onRootStack(const Page *page);
    // Pushes a route on the root stack from wherever the caller sits (a header, a card); nobody
    // waits for that page to leave. A route the table refuses is written to the console.
    static void pushOnRoot(const QString &name, const QVariantMap &arguments = {});
    // Goes to a section page from the header: when a page of that route with the same arguments
    // is already on the root stack beneath the top, the pages above it leave (as if Back had been
    // pressed that many times) and it shows again as it was left; when it is the top page itself,
    // a new copy takes its place (replace); otherwise the page is pushed. So going back and forth
    // between sections never piles up copies, and Back still leads to where the user came from.
    static void goToSection(const QString &name, const QVariantMap &arguments = {});

    // Finishes with the value given to pop() when the pushed page leaves the stack
    // (an empty value when it was removed some other way, or when the navigator is destroyed
    // with the page still on it: the page is gone by then). A route whose arguments have the
    // wrong type throws RouteTypeError here, as do replace() and pushAndRemoveAll().
    QCoro::Task<QVariant> push(const QString &name, const QVariantMap &arguments = {});
    void replace(const QString &name, const QVariantMap &arguments = {});
    void pushAndRemoveAll(const QString &name, const QVariantMap &arguments = {});
    void pop(const QVariant &result = {});
    // Pops every page above `page` (which must be on this stack): the top one slides out, the
    // others leave at once; each ends with an empty value.
    void popTo(Page *page);
    bool canPop() const;

    Page *top() const;
    QList<Page *> pages() const;
    int depth() const;

    // Tests and the snapshot tool: run transitions instantly.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

Q_SIGNALS:
    void didPush(Page *route, Page *previous);
    void didReplace(Page *route, Page *old);
    void didPop(Page *route, Page *newTop);
    // A page left the stack; carries the value of pop() or an empty value.
    void pageFinished(Page *page, const QVariant &result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Page *build(const QString &name, const QVariantMap &arguments);
    static QCoro::Task<QVariant> untilFinished(RouteCompletion *completion);
    void showOnTop(Page *page, bool animate);
    void rememberFocus(Page *page);
    // Names the page in the window title and moves focus into it (back to the control that opened
    // the page above when returning).
    void arrive(Page *page, bool returning);
    void finish(Page *page, const QVariant &result);
    void updateCurrent();
    void slide(Page *page, bool entering, std::function<void()> done);

    PageFactory m_factory;
    QString m_baseTitle; // the window's own title, before any page named itself
    std::vector<QPointer<Page>> m_stack;
    QHash<Page *, QPointer<RouteCompletion>> m_completions;
};
