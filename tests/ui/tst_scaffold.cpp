#include "core/routes/route_names.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/heading_label.h"
#include "features/captain/pages/dashboard_page.h"
#include "features/home/pages/home_screen.h"
#include "features/shell/pages/scaffold_page.h"
#include "features/shell/widgets/custom_footer.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/app_fixture.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The controls the Tab key visits, from the page's arrival focus round to where it started.
QList<QWidget *> tabWalk(QWidget *page) {
    QList<QWidget *> walk;
    QWidget *start = QApplication::focusWidget();
    for (QWidget *w = start; w && page->isAncestorOf(w) && walk.size() < 200;) {
        walk.append(w);
        QTest::keyClick(w, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (next == start || next == w) break;
        w = next;
    }
    return walk;
}

} // namespace

class TestScaffold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        HomeScreen::setLoadingDuration(10);
    }

    // The frame a content page gets: the scroll is a named frame outside the Tab order, and Tab
    // goes through the header, then the content, then the footer.
    void frameIsInVisualOrderForTheKeyboard() {
        AppFixture app;
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home);
        QCOMPARE(home->scrollArea()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(home->scrollArea()->accessibleName(), home->windowTitle());

        QTRY_VERIFY(home->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(home->hasLowerSections()); // the footer comes with the parts below the fold
        const QList<QWidget *> chain = tabWalk(home);
        QVERIFY(chain.size() > 5);
        const auto place = [&](QWidget *w) {
            if (home->header()->isAncestorOf(w)) return 0;
            if (home->footer()->isAncestorOf(w)) return 2;
            return 1;
        };
        int last = 0;
        for (QWidget *w : chain) {
            QVERIFY2(place(w) >= last,
                     qPrintable(w->objectName() + QLatin1Char(' ') + w->metaObject()->className()));
            last = place(w);
        }
        QCOMPARE(last, 2);
        QCOMPARE(place(chain.first()), 0);
    }

    // A control that gets the focus below the visible part of the page is scrolled into view.
    void focusedControlIsScrolledIntoView() {
        AppFixture app({1280, 600});
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home);
        QScrollBar *bar = home->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(home->hasLowerSections());
        QCOMPARE(bar->value(), 0);
        // The footer lays itself out again for the window's width: wait until it has.
        QTRY_VERIFY(!home->tabOrder().last()->size().isEmpty());
        QWidget *last = home->tabOrder().last();
        QVERIFY(home->footer()->isAncestorOf(last));
        last->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bar->value() > 0);
        const QRect shown(last->mapTo(home->scrollArea()->viewport(), QPoint(0, 0)), last->size());
        QVERIFY2(home->scrollArea()->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5 at %6/%7")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(home->scrollArea()->viewport()->height())
                                .arg(bar->value())
                                .arg(bar->maximum())));
    }

    // A focused control taller than the view shows the part being worked in, and follows it:
    // a long text's cursor line as the cursor moves, a table's current cell as it steps.
    void tallControlShowsWhereTheUserWorks() {
        ScaffoldPage::Options options;
        options.chrome = false;
        ScaffoldPage page(options);
        page.resize(420, 400);
        auto *above = new QLineEdit(page.column());
        auto *text = new QPlainTextEdit(page.column());
        text->setFixedHeight(900);
        text->setPlainText(QStringList(40, QStringLiteral("سطر")).join(u'\n'));
        auto *table = new QTableWidget(60, 2, page.column());
        table->setFixedHeight(60 * 30 + 40);
        table->verticalHeader()->setDefaultSectionSize(30);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (QWidget *w :
             {static_cast<QWidget *>(above), static_cast<QWidget *>(text), static_cast<QWidget *>(table)})
            page.columnLayout()->addWidget(w);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QApplication::setActiveWindow(&page);
        QWidget *viewport = page.scrollArea()->viewport();
        const auto inView = [viewport](QWidget *inner, const QRect &r) {
            return viewport->rect().contains(QRect(inner->mapTo(viewport, r.topLeft()), r.size()));
        };

        QTextCursor end = text->textCursor();
        end.movePosition(QTextCursor::End);
        text->setTextCursor(end);
        text->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inView(text->viewport(), text->cursorRect()));
        text->moveCursor(QTextCursor::Start);
        QTRY_VERIFY(inView(text->viewport(), text->cursorRect()));

        table->setCurrentCell(0, 0);
        table->setFocus(Qt::TabFocusReason);
        const auto cellShown = [&] {
            return inView(table->viewport(), table->visualRect(table->currentIndex()));
        };
        QTRY_VERIFY(cellShown());
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow(), 40);
        QTRY_VERIFY(cellShown());
    }

    // A click on a button half out of view activates it: the press gives it the focus, and the
    // page must not scroll it away before the release. The keyboard still brings it into view.
    void clickOnHalfVisibleButtonActivates_data() {
        QTest::addColumn<bool>("dashboard");
        QTest::newRow("content page") << false;
        QTest::newRow("instructor page") << true;
    }
    void clickOnHalfVisibleButtonActivates() {
        QFETCH(bool, dashboard);
        ScaffoldPage::Options scaffoldOptions;
        scaffoldOptions.chrome = false;
        std::unique_ptr<QWidget> page;
        QScrollArea *scroll = nullptr;
        QVBoxLayout *column = nullptr;
        if (dashboard) {
            auto *p = new DashboardPage(DashboardPage::Options{});
            page.reset(p);
            scroll = p->scrollArea();
            column = p->columnLayout();
        } else {
            auto *p = new ScaffoldPage(scaffoldOptions);
            page.reset(p);
            scroll = p->scrollArea();
            column = p->columnLayout();
        }
        page->resize(420, 400);
        auto *spacer = new QWidget;
        spacer->setFixedHeight(700);
        column->addWidget(spacer);
        auto *button = new QPushButton(QStringLiteral("اختر القسم"));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedHeight(80);
        column->addWidget(button);
        auto *below = new QWidget;
        below->setFixedHeight(600);
        column->addWidget(below);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QApplication::setActiveWindow(page.get());
        QWidget *viewport = scroll->viewport();
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Half of the button out of view below the bottom edge.
        const int inBody = button->mapTo(scroll->widget(), QPoint(0, 0)).y();
        bar->setValue(inBody - (viewport->height() - button->height() / 2));
        const int before = bar->value();
        const int top = button->mapTo(viewport, QPoint(0, 0)).y();
        QVERIFY(top < viewport->height() && top + button->height() > viewport->height());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // Through the window, as a real press and release arrive, near the view's bottom edge.
        const QPoint at =
            viewport->mapTo(page.get(), QPoint(button->mapTo(viewport, QPoint(button->width() / 2, 0)).x(),
                                               viewport->height() - 4));
        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(button->hasFocus());
        QCOMPARE(bar->value(), before);

        // The same button reached from the keyboard comes into view.
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bar->value() > before);
    }

    // The width classes follow the steps a page declares, on the width it measures.
    void widthClassFollowsTheDeclaredSteps_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("widthClass");
        QTest::newRow("below the first step") << 599 << 0;
        QTest::newRow("at the first step") << 600 << 1;
        QTest::newRow("between") << 899 << 1;
        QTest::newRow("at the second step") << 900 << 2;
    }
    void widthClassFollowsTheDeclaredSteps() {
        QFETCH(int, width);
        QFETCH(int, widthClass);
        ScaffoldPage::Options options;
        options.widthSteps = {600, 900};
        options.measure = ScaffoldPage::Measure::Window;
        ScaffoldPage page(options);
        QSignalSpy changes(&page, &ScaffoldPage::widthClassChanged);
        page.resize(width, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.widthClass(), widthClass);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.last().first().toInt(), widthClass);
    }

    // Screen readers find the page's headings, and a notice is an alert. (Its arrival is announced
    // with an Alert event, which only a running accessibility bridge receives.)
    void headingsAndNoticesSpeak() {
        AppFixture app;
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home);
        const auto headings = home->findChildren<HeadingLabel *>();
        QVERIFY(!headings.isEmpty());
        QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(headings.first());
        QVERIFY(heading);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), headings.first()->text());

        AppSnackbar::showError(home, QStringLiteral("تعذر الاتصال"));
        const auto notices = AppSnackbar::notices(app.root());
        QVERIFY(!notices.isEmpty());
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(notices.last());
        QVERIFY(notice);
        QCOMPARE(notice->role(), QAccessible::AlertMessage);
        QCOMPARE(notice->text(QAccessible::Name), QStringLiteral("تعذر الاتصال"));
    }
};

QTEST_MAIN(TestScaffold)
#include "tst_scaffold.moc"
