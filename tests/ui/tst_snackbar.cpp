#include "core/theme/app_colors.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/overlay_host.h"
#include "ui/app_fixture.h"

#include <QLabel>
#include <QtTest>

class TestSnackbar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppFixture::initProcess(); }
    void init() { AppFixture::initTest(); }

    // Two notices shown a while apart: both stay up, the latest on top in the same place, and
    // the first leaves on its own schedule while the second is still there.
    void noticesStackAndLeaveOnTheirOwnSchedule() {
        AppFixture app({1000, 700});
        // Long enough that the first is still in place when the second has dropped in, on a slow run.
        AppSnackbar::setDisplayDuration(6000);
        QWidget *page = app.open(QStringLiteral("/first"));

        AppSnackbar::showError(page, QStringLiteral("الخطأ الأول"));
        const QList<TopSnackBarWidget *> afterFirst = AppSnackbar::notices(page);
        QCOMPARE(afterFirst.size(), 1);
        QPointer<TopSnackBarWidget> first = afterFirst.first();
        QVERIFY(first->y() < 0); // drops in from above its place
        QCOMPARE(first->colour(), QColor(AppColors::error));
        QVERIFY(Contrast::ratio(first->colour(), Qt::white) >= 4.5); // its white text reads
        QVERIFY(first->width() <= TopSnackBarWidget::kMaxWidth);
        QCOMPARE(first->x() + first->width() / 2, app.root()->width() / 2); // centred

        // The second comes once the first has dropped into its place.
        QTRY_COMPARE_WITH_TIMEOUT(first->y(), TopSnackBarWidget::kTopMargin, 10000);
        AppSnackbar::showSuccess(page, QStringLiteral("تم الحفظ"));
        QCOMPARE(AppSnackbar::visibleMessages(page),
                 (QStringList{QStringLiteral("الخطأ الأول"), QStringLiteral("تم الحفظ")}));
        QPointer<TopSnackBarWidget> second = AppSnackbar::notices(page).last();
        QTRY_COMPARE_WITH_TIMEOUT(second->y(), TopSnackBarWidget::kTopMargin, 10000);
        QCOMPARE(first->y(), second->y());

        bool secondPresentWhenFirstLeft = false;
        connect(first, &QObject::destroyed, this, [&] { secondPresentWhenFirstLeft = !second.isNull(); });
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
        QVERIFY(secondPresentWhenFirstLeft);
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 10000);
        QVERIFY(AppSnackbar::visibleMessages(page).isEmpty());
    }

    // The notice belongs to the window, not to the page that showed it.
    void noticeOutlivesThePageThatShowedIt() {
        AppFixture app({700, 700});
        AppSnackbar::setDisplayDuration(60000);
        QPointer<QWidget> page = app.open(QStringLiteral("/shows-notice"));
        const QString message = QStringLiteral("<b>تعذر الاتصال</b>");
        AppSnackbar::showError(page, message);
        app.open(QStringLiteral("/next")); // removes every earlier page
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 10000);

        const auto notices = AppSnackbar::notices(app.root());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first()->isVisible());
        // Messages may come from the server: shown as they are, never as markup.
        auto *label = app.findByText<QLabel>(message, notices.first());
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void noContextUsesTheRootWindow() {
        AppFixture app({700, 500});
        app.open(QStringLiteral("/any"));
        AppSnackbar::showInfo(QStringLiteral("معلومة"));
        QCOMPARE(AppSnackbar::visibleMessages(app.root()), QStringList{QStringLiteral("معلومة")});
    }
};

QTEST_MAIN(TestSnackbar)
#include "tst_snackbar.moc"
