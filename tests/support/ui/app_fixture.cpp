#include "ui/app_fixture.h"

#include "app/injection_container.h"
#include "app/startup.h"
#include "core/reply_log.h"
#include "core/services/thumbnails.h"
#include "core/test_environment.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

void AppFixture::initProcess() {
    TestEnvironment::init();
    Navigator::setAnimationsEnabled(false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    static bool themed = false;
    if (!themed) {
        initInjection();
        AppTheme::loadFonts();
        AppTheme::apply(*qApp);
        // The test process ends as the program does: what the last test left waiting (a request,
        // a keychain answer, a shared load and those joined to it) is ended before the application
        // goes, so no coroutine stays suspended past the end.
        qAddPostRoutine([] { Startup::finishPendingWork(); });
        themed = true;
    }
}

void AppFixture::initTest() {
    TestEnvironment::resetState();
}

AppFixture::AppFixture(QSize size)
    : m_root(std::make_unique<MyApp>()) {
    ReplyLog::clear();
    m_root->resize(size);
    m_root->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
}

AppFixture::~AppFixture() {
    m_root.reset();
    // As the program does at exit: waiters that the window's end resumed from the event queue
    // (dialogs, panels, shared loads) run to their end before the test goes on or the process ends.
    QCoreApplication::sendPostedEvents();
}

Page *AppFixture::open(const QString &route, const QVariantMap &arguments) {
    navigator()->pushAndRemoveAll(route, arguments);
    waitForTop(route);
    return top();
}

Page *AppFixture::push(const QString &route, const QVariantMap &arguments) {
    navigator()->push(route, arguments);
    waitForTop(route);
    return top();
}

void AppFixture::resize(QSize size) {
    m_root->resize(size);
    // Delivers the layout requests the new size posted.
    QCoreApplication::processEvents();
}

namespace {
QString shownText(QWidget *widget) {
    if (auto *label = qobject_cast<QLabel *>(widget)) return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    return widget->property("text").toString();
}
} // namespace

QWidget *AppFixture::findByText(const QString &text, QWidget *within) const {
    QWidget *scope = within ? within : m_root.get();
    for (QWidget *widget : scope->findChildren<QWidget *>()) {
        if (!widget->isVisible()) continue;
        if (shownText(widget) == text) return widget;
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->placeholderText() == text)
            return widget;
    }
    return nullptr;
}

QStringList AppFixture::visibleTexts(QWidget *within) const {
    QStringList texts;
    QWidget *scope = within ? within : m_root.get();
    for (QWidget *widget : scope->findChildren<QWidget *>()) {
        if (!widget->isVisible()) continue;
        const QString text = shownText(widget);
        if (!text.isEmpty()) texts << text;
    }
    return texts;
}

void AppFixture::click(QWidget *widget) {
    QTEST_ASSERT(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void AppFixture::type(QWidget *field, const QString &text) {
    QTEST_ASSERT(field);
    field->setFocus();
    // QTest maps only ASCII to keys; anything else (Arabic, accents) goes as a key event that
    // carries its text, as an input method would deliver it.
    for (const QChar c : text) {
        if (c.unicode() < 0x7f)
            QTest::keyClick(field, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool AppFixture::waitFor(const std::function<bool()> &condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

bool AppFixture::waitForReplies(const QString &path, int count, int timeoutMs) {
    return ReplyLog::waitForFinished(path, count, timeoutMs);
}

int AppFixture::finishedReplies(const QString &path) {
    return ReplyLog::finished(path);
}

bool AppFixture::waitUntilIdle(int timeoutMs) {
    // Pictures are decoded on workers once their replies are in: let those end and hand their
    // results to the widgets, which may ask for more.
    Thumbnails *pictures = Thumbnails::instance();
    for (int round = 0; round < 20; ++round) {
        if (!ReplyLog::waitUntilIdle(timeoutMs)) return false;
        pictures->waitForDecodes();
        QCoreApplication::processEvents();
        if (pictures->pendingCount() == 0 && ReplyLog::waitUntilIdle(timeoutMs)) return true;
    }
    return false;
}

bool AppFixture::waitForTop(const QString &route, int timeoutMs) const {
    return waitFor([&] { return top() && top()->routeName() == route && top()->isVisible(); }, timeoutMs);
}
