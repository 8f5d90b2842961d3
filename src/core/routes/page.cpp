/*
 * Gives a page its opaque styled background, its request scope and a first control for focus. A
 * nested widget reaches its page's scope by climbing its parents, and the question of being on the
 * stack goes to the navigator.
 */
#include "core/routes/page.h"

#include "core/routes/navigator.h"

#include <QPainter>
#include <QStyleOption>

Page::Page(QWidget *parent)
    : QWidget(parent) {
    // Opaque: the page beneath stays still and is hidden by this one.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("Page"));
    m_requests = new RequestScope(this);
}

RequestScope *Page::requestsOf(const QWidget *widget) {
    // Starts at the widget itself, so a page passed in gets its own scope.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *page = qobject_cast<const Page *>(w)) return page->requests();
    return nullptr;
}

bool Page::isOnStack(const Page *page) {
    return Navigator::onRootStack(page);
}

void Page::setRoute(const QString &name, const QVariantMap &arguments) {
    m_routeName = name;
    m_arguments = arguments;
}

void Page::paintEvent(QPaintEvent *event) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void Page::takeArrivalFocus() {
    if (QWidget *proxy = focusProxy()) {
        proxy->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the whole window: controls outside this page are skipped,
    // and coming back to the page ends the walk.
    for (QWidget *candidate = nextInFocusChain(); candidate && candidate != this;
         candidate = candidate->nextInFocusChain()) {
        // isVisibleTo() also holds for a page not yet shown, where isVisible() would refuse every
        // control.
        if (isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}
