#include "core/routes/navigator.h"

#include "core/cache/auth_helper.h"
#include "core/routes/page.h"

#include <QApplication>
#include <QEasingCurve>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace {
bool &animationsFlag() {
    static bool enabled = true;
    return enabled;
}
} // namespace

Navigator::Navigator(PageFactory factory, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory)) {
    setObjectName(QStringLiteral("Navigator"));
    // A page that rebuilds what held the focus (a loading placeholder replaced by its content, a
    // list refilled) would leave a keyboard user nowhere: the page hands it out again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now || !old) return;
        Page *page = top();
        if (!page || !page->isAncestorOf(old)) return;
        QMetaObject::invokeMethod(
            this,
            [this, page = QPointer<Page>(page)] {
                QWidget *root = window();
                if (!page || page != top() || !page->isVisible() || !root) return;
                // Only when it is truly lost: a window that merely went to the background keeps its
                // focus widget for when it comes back.
                if (QWidget *focused = root->focusWidget(); focused && focused != root) return;
                page->takeArrivalFocus();
            },
            Qt::QueuedConnection);
    });
}

Navigator::~Navigator() {
    // The pages go first, so that a waiter resumed by its completion's end finds its page gone.
    const auto completions = std::exchange(m_completions, {});
    for (const QPointer<Page> &page : std::exchange(m_stack, {}))
        delete page.data();
    for (const QPointer<RouteCompletion> &completion : completions)
        delete completion.data();
}

RouteCompletion::~RouteCompletion() {
    resumeWaiter();
}

void RouteCompletion::complete(const QVariant &result) {
    m_result = result;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<RouteCompletion> self(this);
            resumeWaiter(); // the waiter may tear the navigator down, and this with it
            if (self) deleteLater();
        },
        Qt::QueuedConnection);
}

void RouteCompletion::resumeWaiter() {
    if (const auto waiter = std::exchange(m_waiter, {})) waiter.resume();
}

Navigator *Navigator::root() {
    return qobject_cast<Navigator *>(AuthHelper::navigatorKey());
}

bool Navigator::onRootStack(const Page *page) {
    const Navigator *navigator = root();
    return page && navigator && navigator->pages().contains(const_cast<Page *>(page));
}

void Navigator::pushOnRoot(const QString &name, const QVariantMap &arguments) {
    Navigator *navigator = root();
    if (!navigator) return;
    try {
        navigator->push(name, arguments);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Navigator:" << e.what();
    }
}

void Navigator::goToSection(const QString &name, const QVariantMap &arguments) {
    Navigator *navigator = root();
    if (!navigator) return;
    const QList<Page *> stack = navigator->pages();
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        Page *page = stack[i];
        if (page->routeName() != name || page->arguments() != arguments) continue;
        try {
            if (i + 1 == stack.size())
                navigator->replace(name, arguments);
            else
                navigator->popTo(page);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Navigator:" << e.what();
        }
        return;
    }
    pushOnRoot(name, arguments);
}

void Navigator::setAnimationsEnabled(bool enabled) {
    animationsFlag() = enabled;
}
bool Navigator::animationsEnabled() {
    return animationsFlag();
}

Page *Navigator::build(const QString &name, const QVariantMap &arguments) {
    Page *page = m_factory(name, arguments);
    page->setRoute(name, arguments);
    page->setParent(this);
    page->setGeometry(rect());
    return page;
}

QCoro::Task<QVariant> Navigator::push(const QString &name, const QVariantMap &arguments) {
    // Built before any suspension so a route error reaches the caller at once.
    Page *previous = top();
    Page *page = build(name, arguments);
    rememberFocus(previous);
    m_stack.emplace_back(page);
    // The first page of an empty stack has nothing to slide over: it is there from the window's
    // first frame (so is pushAndRemoveAll's below).
    showOnTop(page, previous != nullptr);
    auto *completion = new RouteCompletion(this);
    m_completions.insert(page, completion);
    Q_EMIT didPush(page, previous);
    return untilFinished(completion);
}

QCoro::Task<QVariant> Navigator::untilFinished(RouteCompletion *completion) {
    // One completion per pushed page, completed once: a waiter is never resumed by another
    // page's ending, however many pages end before the resume runs.
    co_return co_await *completion;
}

void Navigator::replace(const QString &name, const QVariantMap &arguments) {
    Page *old = m_stack.empty() ? nullptr : m_stack.back().data();
    Page *page = build(name, arguments);
    if (!m_stack.empty()) m_stack.pop_back();
    m_stack.emplace_back(page);
    showOnTop(page, true);
    Q_EMIT didReplace(page, old);
    if (old) {
        old->m_current = false;
        // The old page leaves once the new one covers it.
        if (animationsEnabled())
            QTimer::singleShot(kTransitionMs, old, [this, old] { finish(old, {}); });
        else
            finish(old, {});
    }
}

void Navigator::pushAndRemoveAll(const QString &name, const QVariantMap &arguments) {
    // Built first: a route error leaves the stack as it was.
    Page *page = build(name, arguments);
    Page *previous = top();
    std::vector<QPointer<Page>> removed;
    removed.swap(m_stack);
    m_stack.emplace_back(page);
    showOnTop(page, previous != nullptr);
    Q_EMIT didPush(page, previous);
    for (const auto &old : removed) {
        if (!old) continue;
        old->m_current = false;
        if (animationsEnabled() && old == previous)
            QTimer::singleShot(kTransitionMs, old, [this, p = old.data()] { finish(p, {}); });
        else
            finish(old, {});
    }
}

void Navigator::pop(const QVariant &result) {
    if (m_stack.empty()) return;
    QPointer<Page> leaving = m_stack.back();
    m_stack.pop_back();
    Page *newTop = top();
    if (newTop) {
        newTop->show();
        newTop->lower();
    }
    updateCurrent();
    if (newTop) arrive(newTop, true);
    Q_EMIT didPop(leaving, newTop);
    if (newTop) Q_EMIT newTop->resumed();
    if (!leaving) return;
    leaving->m_current = false;
    slide(leaving, false, [this, leaving, result] {
        if (leaving) finish(leaving, result);
    });
}

void Navigator::popTo(Page *page) {
    const auto target = std::find(m_stack.begin(), m_stack.end(), page);
    if (!page || target == m_stack.end()) return;
    const size_t index = size_t(target - m_stack.begin());
    // The pages between leave without being seen; the top one slides away over the target.
    while (m_stack.size() > index + 2) {
        QPointer<Page> between = m_stack[m_stack.size() - 2];
        m_stack.erase(m_stack.end() - 2);
        if (between) {
            between->m_current = false;
            finish(between, {});
        }
    }
    if (m_stack.back() != page) pop();
}

bool Navigator::canPop() const {
    return m_stack.size() > 1;
}

Page *Navigator::top() const {
    return m_stack.empty() ? nullptr : m_stack.back().data();
}

QList<Page *> Navigator::pages() const {
    QList<Page *> list;
    for (const auto &page : m_stack)
        if (page) list.append(page);
    return list;
}

int Navigator::depth() const {
    return int(m_stack.size());
}

void Navigator::showOnTop(Page *page, bool animate) {
    page->show();
    page->raise();
    updateCurrent();
    arrive(page, false);
    if (animate)
        slide(page, true, [this] {
            // Pages fully covered by the new top are hidden to save painting.
            for (size_t i = 0; i + 1 < m_stack.size(); ++i)
                if (m_stack[i]) m_stack[i]->hide();
        });
}

void Navigator::rememberFocus(Page *page) {
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    if (page) page->m_returnFocus = page->isAncestorOf(focused) ? focused : nullptr;
}

void Navigator::arrive(Page *page, bool returning) {
    if (QWidget *root = window(); root && root != this) {
        if (m_baseTitle.isNull()) m_baseTitle = root->windowTitle();
        const QString title = page->windowTitle();
        root->setWindowTitle(title.isEmpty() ? m_baseTitle : title + QStringLiteral(" - ") + m_baseTitle);
    }
    // A dialog open over the stack keeps its focus; the page takes it when the dialog goes.
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    if (focused && !isAncestorOf(focused) && focused != window()) return;
    if (returning && page->m_returnFocus && page->m_returnFocus->isVisibleTo(page) &&
        page->m_returnFocus->isEnabled()) {
        page->m_returnFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (page->isAncestorOf(focused)) return; // the page chose its own (a first field)
    page->takeArrivalFocus();
}

void Navigator::finish(Page *page, const QVariant &result) {
    page->requests()->close(); // a page that has gone keeps nothing busy on the network
    Q_EMIT pageFinished(page, result);
    if (const QPointer<RouteCompletion> completion = m_completions.take(page)) completion->complete(result);
    page->hide();
    page->deleteLater();
}

void Navigator::updateCurrent() {
    for (size_t i = 0; i < m_stack.size(); ++i)
        if (m_stack[i]) m_stack[i]->m_current = (i + 1 == m_stack.size());
}

void Navigator::slide(Page *page, bool entering, std::function<void()> done) {
    if (!animationsEnabled() || width() <= 0) {
        page->move(0, 0);
        done();
        return;
    }
    auto *animation = new QVariantAnimation(page);
    animation->setObjectName(QStringLiteral("NavigatorSlide"));
    animation->setDuration(kTransitionMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Offset 1.0 -> 0.0 of the page width on entry; the same backwards on exit.
    animation->setStartValue(entering ? 1.0 : 0.0);
    animation->setEndValue(entering ? 0.0 : 1.0);
    connect(animation, &QVariantAnimation::valueChanged, page,
            [this, page](const QVariant &value) { page->move(int(value.toDouble() * width()), 0); });
    connect(animation, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
    page->move(entering ? width() : 0, 0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    for (const auto &page : m_stack) {
        if (!page) continue;
        page->resize(event->size());
        // A page sliding keeps its share of the new width: the first page of the program starts
        // its slide before the window is laid out, and must start from the window's edge.
        if (const auto *slide = page->findChild<QVariantAnimation *>(QStringLiteral("NavigatorSlide"),
                                                                     Qt::FindDirectChildrenOnly))
            page->move(int(slide->currentValue().toDouble() * width()), 0);
    }
}
