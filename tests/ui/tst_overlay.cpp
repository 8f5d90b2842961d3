/*
 * Opens dialogs, sheets, drawers and popups over a shown window and checks how each ends, where it
 * sits, who holds the focus and what stacks on top, then checks the drawing effect that several
 * animations share on one widget. Each test gets a new 800 by 600 right-to-left window with a
 * small page beneath an OverlayHost. Opening a layer yields a task. The test acts through mouse,
 * keys or the host and then waits on that task, which gives an optional: a value when the layer
 * was closed with one, empty when it was dismissed.
 */
#include "core/widgets/app_snackbar.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/transform_effect.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <QCoroTask>

namespace {

// A dialog body: two fields and a button that answers true.
QWidget *makeDialogContent() {
    // Built without a parent, because the host gives it one: after a show call,
    // content->parentWidget() is the layer. The object names are what the tests look the children
    // up by, and the fixed 300 by 200 size keeps click positions predictable.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dialog"));
    auto *layout = new QVBoxLayout(content);
    auto *first = new QLineEdit(content);
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLineEdit(content);
    second->setObjectName(QStringLiteral("second"));
    auto *yes = new QPushButton(QStringLiteral("نعم"), content);
    yes->setObjectName(QStringLiteral("yes"));
    // Closes by passing the button itself, so close() has to find the layer from a widget deep
    // inside the content, not just from the content.
    QObject::connect(yes, &QPushButton::clicked, yes, [yes] { OverlayHost::close(yes, true); });
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(yes);
    content->setFixedSize(300, 200);
    return content;
}

// Only looks at the task and does not run the event loop, so a caller must give pending work time
// to finish before a false here means anything.
template <typename T> bool finished(const QCoro::Task<T> &task) {
    return task.isReady();
}

} // namespace

class TestOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppFixture::initProcess(); }

    // The host is created after the page widgets and so stacks above them as the last child. It is
    // not put in the layout, yet the geometry tests rely on it covering the whole window.
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        m_window->resize(800, 600);
        auto *layout = new QVBoxLayout(m_window.get());
        m_pageField = new QLineEdit(m_window.get());
        m_pageButton = new QPushButton(QStringLiteral("page"), m_window.get());
        layout->addWidget(m_pageField);
        layout->addWidget(m_pageButton);
        layout->addStretch();
        m_host = new OverlayHost(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The order matters: QApplication::focusWidget() stays null without an active window, and
        // the tests send keys to it and compare it with m_pageField.
        QApplication::setActiveWindow(m_window.get());
        m_pageField->setFocus();
    }

    // Deletes the page widgets and the host too, as they are children of the window. The raw
    // pointers dangle until the next init() sets them.
    void cleanup() { m_window.reset(); }

    void resultReachesTheAwaitingCode() {
        QWidget *content = makeDialogContent();
        auto task = m_host->showDialog<bool>(content);
        // Checked with no wait in between: the layer must be up by the time showDialog returns,
        // not at some later turn of the event loop.
        QCOMPARE(m_host->layerCount(), 1);
        QCOMPARE(m_host->topmostContent(), content);

        QTest::mouseClick(content->findChild<QPushButton *>(QStringLiteral("yes")), Qt::LeftButton);
        const std::optional<bool> answer = QCoro::waitFor(task);
        QCOMPARE(answer, std::optional<bool>(true));
        QCOMPARE(m_host->layerCount(), 0);
    }

    // A layer should close only when it is dismissable and the user clicked outside or pressed
    // Escape. A click on the content leaves it open even then.
    void dismissal_data() {
        QTest::addColumn<bool>("dismissable");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissable, outside click") << true << "outside" << true;
        QTest::newRow("dismissable, Escape") << true << "escape" << true;
        QTest::newRow("dismissable, click on content") << true << "inside" << false;
        QTest::newRow("not dismissable, outside click") << false << "outside" << false;
        QTest::newRow("not dismissable, Escape") << false << "escape" << false;
    }

    void dismissal() {
        QFETCH(bool, dismissable);
        QFETCH(QString, how);
        QFETCH(bool, closes);

        QWidget *content = makeDialogContent();
        DialogOptions options;
        options.dismissable = dismissable;
        auto task = m_host->showDialog<bool>(content, options);
        // The layer fills the host, so it takes clicks beside the content. It is fetched now
        // because both may be gone once the dialog closes.
        QWidget *layer = content->parentWidget();

        // A centred 300 by 200 dialog in 800 by 600 starts at (250, 200), so (5, 5) is well
        // outside it. The inside click is also addressed to the layer, at the middle of the
        // content's rectangle, so the layer must judge by position.
        if (how == QLatin1String("outside"))
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == QLatin1String("inside"))
            QTest::mouseClick(layer, Qt::LeftButton, {}, content->geometry().center());
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : layer,
                            Qt::Key_Escape);

        if (closes) {
            // An empty optional means dismissed without an answer, which differs from an answer of
            // false.
            QCOMPARE(QCoro::waitFor(task), std::optional<bool>());
            QCOMPARE(m_host->layerCount(), 0);
        } else {
            // Pending events run first, so that a close that was merely delayed would show up in
            // the checks below.
            QVERIFY(AppFixture::waitUntilIdle());
            QVERIFY(!finished(task));
            QCOMPARE(m_host->layerCount(), 1);
            // A dialog that ignores the user still closes from code. This also ends the task, and
            // its result is a real false rather than an empty optional.
            OverlayHost::close(content, false);
            QCOMPARE(QCoro::waitFor(task), std::optional<bool>(false));
        }
    }

    // Escape belongs to the topmost layer: a locked dialog over a dismissable one keeps both.
    void escapeOnlyReachesTheTopmostLayer() {
        auto below = m_host->showDialog<bool>(makeDialogContent());
        DialogOptions locked;
        locked.dismissable = false;
        QWidget *top = makeDialogContent();
        auto above = m_host->showDialog<bool>(top, locked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(AppFixture::waitUntilIdle());
        QCOMPARE(m_host->layerCount(), 2);
        // The dismissable option holds back user gestures only; a dismiss from code closes the
        // locked dialog all the same.
        OverlayHost::dismiss(top);
        QCOMPARE(QCoro::waitFor(above), std::optional<bool>());
        QCOMPARE(m_host->layerCount(), 1);
        // The key goes to whatever has the focus now, so this passes only if the focus came back
        // to the lower dialog when the upper one went.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(below), std::optional<bool>());
    }

    void focusMovesInStaysInsideAndReturns() {
        QCOMPARE(QApplication::focusWidget(), m_pageField);
        QWidget *content = makeDialogContent();
        auto task = m_host->showDialog<bool>(content);
        auto *first = content->findChild<QLineEdit *>(QStringLiteral("first"));
        // Nothing is clicked and no wait is made: showing the dialog must itself move the focus to
        // its first field.
        QCOMPARE(QApplication::focusWidget(), first);

        // Tab round the dialog several times: focus never reaches the page beneath.
        for (int i = 0; i < 7; ++i) {
            // The dialog has three focus stops, so seven steps from the first field wrap past the
            // last one twice, at steps three and six.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(content->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(content->isAncestorOf(QApplication::focusWidget()));

        OverlayHost::dismiss(content);
        // The focus must be back in the page by the time the task ends, so the comparison needs no
        // further wait.
        QCoro::waitFor(task);
        QCOMPARE(QApplication::focusWidget(), m_pageField);
    }

    void mouseGoesThroughOnlyWhileEmpty() {
        // childAt() passes over hidden widgets and those transparent to the mouse, so it tells
        // whether a click at this point would get through the host to the button.
        const QPoint onButton = m_pageButton->geometry().center();
        QCOMPARE(m_window->childAt(onButton), m_pageButton);
        auto task = m_host->showDialog<bool>(makeDialogContent());
        QVERIFY(m_window->childAt(onButton) != m_pageButton);
        m_host->dismissAll();
        QCoro::waitFor(task);
        QCOMPARE(m_window->childAt(onButton), m_pageButton);
    }

    void closingTheWindowEndsEveryLayer() {
        auto dialog = m_host->showDialog<QString>(makeDialogContent());
        auto sheet = m_host->showBottomSheet<int>(makeDialogContent());
        // close() leaves the window object alive until cleanup(), so the layers have to end on the
        // closing itself, not on destruction. Two result types are used to show that each ends
        // empty, whatever its type.
        m_window->close();
        QCOMPARE(QCoro::waitFor(dialog), std::optional<QString>());
        QCOMPARE(QCoro::waitFor(sheet), std::optional<int>());
    }

    void popupPlacement_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("expected");
        // Right to left: the panel's right edge lines up with the anchor's right edge, 4 below.
        QTest::newRow("below, start edges aligned") << QRect(500, 100, 100, 40) << QRect(400, 144, 200, 150);
        // Lining up the right edges gives 20 + 100 - 200 = -80, which is moved to 0.
        QTest::newRow("kept inside the window") << QRect(20, 100, 100, 40) << QRect(0, 144, 200, 150);
        // Below, the panel would start at 520 + 40 + 4 = 564 and end at 714, past the window's
        // 600. Above, it starts at 520 - 4 - 150 = 366.
        QTest::newRow("above when no room below") << QRect(500, 520, 100, 40) << QRect(400, 366, 200, 150);
    }

    void popupPlacement() {
        QFETCH(QRect, anchor);
        QFETCH(QRect, expected);
        // Left out of the layout so that the given geometry stands, and shown by hand because a
        // child added to a visible window starts hidden.
        auto *anchorWidget = new QWidget(m_window.get());
        anchorWidget->setGeometry(anchor);
        anchorWidget->show();
        auto *panel = new QWidget;
        panel->setFixedSize(200, 150);
        auto task = m_host->showPopup<bool>(panel, anchorWidget);
        QCOMPARE(panel->geometry(), expected);
        m_host->dismissAll();
        QCoro::waitFor(task);
    }

    void drawerAndSheetHugTheirEdges() {
        auto *drawer = new QWidget;
        // Only the width is fixed; the host stretches the drawer to the full height. The sheet
        // below is the other way round: its height is fixed and its width follows the host.
        drawer->setFixedWidth(280);
        auto drawerTask = m_host->showDrawer<bool>(drawer);
        QTRY_COMPARE(drawer->geometry(),
                     QRect(800 - 280, 0, 280, 600)); // the right edge in RTL, once slid in
        auto *sheet = new QWidget;
        sheet->setFixedHeight(220);
        auto sheetTask = m_host->showBottomSheet<bool>(sheet);
        // 600 - 220 puts the top at 380. The drawer is still open underneath, so two kinds of
        // layer are stacked here.
        QTRY_COMPARE(sheet->geometry(), QRect(0, 600 - 220, 800, 220));
        m_host->dismissAll();
        QCoro::waitFor(drawerTask);
        QCoro::waitFor(sheetTask);
    }

    void noticesStayAboveDialogs() {
        auto task = m_host->showDialog<bool>(makeDialogContent());
        AppSnackbar::showInfo(m_window.get(), QStringLiteral("تنبيه"));
        auto second = m_host->showDialog<bool>(makeDialogContent());
        // Qt keeps child widgets in stacking order, the last one on top, so a higher index means
        // drawn above.
        const QObjectList order = m_host->children();
        const auto noticeAt = order.indexOf(m_host->noticeLayer());
        // The second dialog opened after the notice appeared, so the notice layer must be brought
        // back to the top whenever a layer is added.
        for (QWidget *content : m_host->layerContents())
            QVERIFY(order.indexOf(content->parentWidget()) < noticeAt);
        QCOMPARE(AppSnackbar::visibleMessages(m_window.get()), QStringList{QStringLiteral("تنبيه")});
        m_host->dismissAll();
        QCoro::waitFor(task);
        QCoro::waitFor(second);
    }

    // With the entrance animations on, every kind of layer runs its entrance and its exit to the
    // end: the content ends in place and plainly drawn, and the layer goes once closed.
    void animatedLayersRunToTheEnd_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"dialog", "sheet", "popup", "drawer"})
            QTest::newRow(kind) << kind;
    }
    void animatedLayersRunToTheEnd() {
        QFETCH(QString, kind);
        QWidget *content = makeDialogContent();
        // The type is spelled out because showDialog<bool> and its siblings yield a task of an
        // optional, not of a bool.
        QCoro::Task<std::optional<bool>> task =
            kind == QLatin1String("dialog")  ? m_host->showDialog<bool>(content)
            : kind == QLatin1String("sheet") ? m_host->showBottomSheet<bool>(content)
            : kind == QLatin1String("popup") ? m_host->showPopup<bool>(content, m_pageButton)
                                             : m_host->showDrawer<bool>(content);
        // Taken before closing; it turns null when the layer is deleted, which is how the end of
        // the exit is seen.
        const QPointer<QWidget> layer = content->parentWidget();
        // Both conditions are needed: the effect must be gone and the content must lie wholly
        // within the host, which a panel still sliding in from an edge does not.
        QTRY_VERIFY_WITH_TIMEOUT(
            content->graphicsEffect() == nullptr && m_host->rect().contains(content->geometry()), 10000);
        if (kind == QLatin1String("dialog")) QCOMPARE(content->geometry().center(), m_host->rect().center());
        OverlayHost::close(content, true);
        QCOMPARE(QCoro::waitFor(task), std::optional<bool>(true));
        // Waited for on its own, since the result may reach the caller before the exit has
        // finished and the layer is deleted.
        QTRY_VERIFY_WITH_TIMEOUT(layer.isNull(), 10000);
    }

    // Two animations moving one widget each hold their own share of its drawing: one ending
    // leaves the other's, and the plain drawing comes back only when both have ended.
    void transformSharesAreIndependent() {
        auto *widget = new QWidget(m_window.get());
        QPointer<QWidget> guard(widget);
        // Asks the widget anew on each call, as the effect is replaced and removed along the way.
        // It gives null when there is no effect or one of another kind.
        auto effectOf = [&] { return qobject_cast<TransformEffect *>(widget->graphicsEffect()); };
        {
            TransformHandle fade(widget);
            TransformHandle zoom(widget);
            fade.set({0.9, QPointF(0, -4), 0.5});
            zoom.setScale(0.8);
            QVERIFY(effectOf());
            QCOMPARE(effectOf()->partCount(), 2);
            // The shares multiply: 0.9 * 0.8 = 0.72. The zoom adds no offset and leaves the
            // opacity alone, so those two stay as the fade set them.
            QVERIFY(qFuzzyCompare(effectOf()->scale(), 0.72));
            QCOMPARE(effectOf()->offset(), QPointF(0, -4));
            QVERIFY(qFuzzyCompare(effectOf()->opacity(), 0.5));

            fade.reset();
            QVERIFY(effectOf());
            QVERIFY(qFuzzyCompare(effectOf()->scale(), 0.8));
            zoom.setScale(0.9); // the share left keeps working on the same widget
            QVERIFY(qFuzzyCompare(effectOf()->scale(), 0.9));

            // Another effect put on the widget replaces ours; a share set afterwards starts afresh.
            widget->setGraphicsEffect(new QGraphicsOpacityEffect);
            // setGraphicsEffect() deleted the shared effect, so the handle must notice that its
            // share is gone and install a new one, which then has a single part.
            zoom.setScale(0.95);
            QVERIFY(effectOf());
            QCOMPARE(effectOf()->partCount(), 1);
        }
        // The fade was reset by hand, but the zoom was not: leaving the block destroys its handle,
        // and that must remove the last share and the effect with it.
        QVERIFY(!widget->graphicsEffect());

        // A share that outlives its widget lets go quietly.
        TransformHandle late(widget);
        late.setScale(0.5);
        // Takes the effect along with the widget, so the two calls that follow must do nothing
        // rather than touch either.
        delete widget;
        late.setScale(0.7);
        late.reset();
        QVERIFY(guard.isNull());
    }

private:
    // Owns everything the three pointers below point to.
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_pageField = nullptr;
    QPushButton *m_pageButton = nullptr;
    OverlayHost *m_host = nullptr;
};

QTEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
