#pragma once

#include "app/my_app.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QTest>

#include <functional>
#include <memory>

// The root window of the program at a given size, for driving pages as a user would.
// Page transitions run instantly; the stores are fresh (see TestEnvironment).
//
// Between tests: a test class's init() calls AppFixture::initTest() (or AccountFixture::reset()),
// which empties the stores and puts every test hook of the program back as the program starts
// (TestHooks::resetAll). A test sets what it needs and undoes nothing.
//
// Waiting: for events, not for time. Replies are counted on the client side from the moment the
// window opened (ReplyLog); TestServer::holdAnswers() keeps an answer back until the test lets it go.
class AppFixture {
public:
    // Once per test process: test stores, theme, fonts, right to left, no transitions.
    static void initProcess();
    // Before each test: see above.
    static void initTest();

    explicit AppFixture(QSize size = {1280, 800});
    ~AppFixture();

    MyApp *root() const { return m_root.get(); }
    Navigator *navigator() const { return m_root->navigator(); }
    Page *top() const { return navigator()->top(); }

    // Opens a route as the only page and waits until it is on top.
    Page *open(const QString &route, const QVariantMap &arguments = {});
    Page *push(const QString &route, const QVariantMap &arguments = {});
    void resize(QSize size);

    // The first visible widget (label, button, or field by its placeholder) showing exactly `text`.
    QWidget *findByText(const QString &text, QWidget *within = nullptr) const;
    template <typename T> T *findByText(const QString &text, QWidget *within = nullptr) const {
        return qobject_cast<T *>(findByText(text, within));
    }
    // Every visible text in the window (labels, buttons), for assertions on what the user sees.
    QStringList visibleTexts(QWidget *within = nullptr) const;

    static void click(QWidget *widget);
    static void type(QWidget *field, const QString &text);
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

    // Until `count` replies to `path` (e.g. "/auth/login") have finished since the window opened,
    // and the code awaiting them has run on to its next wait.
    static bool waitForReplies(const QString &path, int count = 1, int timeoutMs = 10000);
    static int finishedReplies(const QString &path);
    // Until no request is under way, no keychain answer is awaited and the events they posted are
    // delivered: what a test waits for before checking that something did *not* happen.
    static bool waitUntilIdle(int timeoutMs = 10000);
    // Until the page of `route` is on top and shown.
    bool waitForTop(const QString &route, int timeoutMs = 10000) const;

private:
    std::unique_ptr<MyApp> m_root;
};
