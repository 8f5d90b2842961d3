/*
 * Drives the home page through a real window against a local test server, checking layout,
 * loading, navigation, the opinions carousel, the feedback form and what happens to requests when
 * the page closes. Each test first scripts the server's answers and the static timings, then
 * builds an AppFixture and opens the page, because the page starts loading as soon as it is
 * opened. One server serves the whole run, and init() puts its faults, its request log and the
 * timings back before every test. Results that arrive through the event loop are polled for with a
 * time limit, while checks made without waiting assert that something holds at that very moment.
 * One test uses a carousel on its own, with neither page nor server.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/thumbnails.h"
#include "core/test_control.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/carousel.h"
#include "core/widgets/carousel_dots.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/shimmer.h"
#include "core/widgets/spinner_ring.h"
#include "features/home/models/comment_model.h"
#include "features/home/pages/home_screen.h"
#include "features/home/widgets/feedback_form.h"
#include "features/home/widgets/home_cards.h"
#include "features/home/widgets/testimonial_card.h"
#include "features/home/widgets/testimonials_section.h"
#include "features/shell/widgets/custom_footer.h"
#include "ui/app_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

using Json = TestServer::Json;

namespace {

// Names are numbered from 1 while record indexes start at 0, so index 2 is the card whose name
// ends in 3. Starting from Json::array() makes a count of 0 give an empty list rather than null.
Json comments(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(
            {{"name", "كاتب " + std::to_string(i + 1)}, {"description", "طالب"}, {"message", "رأي"}});
    return list;
}

// "/comments" answers GET with `body` and `status`.
void answerComments(TestServer &server, const Json &body, int status = 200) {
    // The method is set because the feedback form posts to the same path: a scripted GET answer
    // leaves sending a message alone.
    TestServer::Fault fault;
    fault.path = QStringLiteral("/comments");
    fault.method = QStringLiteral("GET");
    fault.status = status;
    fault.body = body;
    server.addFault(fault);
}

// Drags from the carousel's centre by `dx`, starting on whatever the user would grab there (the
// card's message), so the drag must reach the strip through the card.
void drag(Carousel *carousel, int dx) {
    // childAt() returns the innermost child under the point, or null where there is none, in which
    // case the carousel itself takes the press. The centre is then mapped into that widget's
    // coordinates, since QTest mouse positions are relative to the widget they are sent to.
    const QPoint centre = carousel->rect().center();
    QWidget *grabbed = carousel->childAt(centre);
    if (!grabbed) grabbed = carousel;
    const QPoint start = grabbed->mapFrom(carousel, centre);
    QTest::mousePress(grabbed, Qt::LeftButton, {}, start);
    // Two moves make it a drag in progress rather than a single jump: for a dx of 100 the pointer
    // is reported at 50, then at 100. Both offsets count from the press point, not from each
    // other.
    QTest::mouseMove(grabbed, start + QPoint(dx / 2, 0));
    QTest::mouseMove(grabbed, start + QPoint(dx, 0));
    QTest::mouseRelease(grabbed, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

// The card drawn at the carousel's centre.
QString centredName(Carousel *carousel) {
    // geometry() is relative to a card's parent and is compared directly with the carousel's
    // centre, so this relies on the cards sharing the carousel's origin. With no card there, or no
    // name label on it, the result is empty and the caller's comparison fails.
    for (auto *card : carousel->findChildren<TestimonialCard *>()) {
        if (card->geometry().contains(carousel->rect().center()))
            if (auto *name = card->findChild<QLabel *>(QStringLiteral("TestimonialName")))
                return name->text();
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. The server outlives the tests, whereas each test makes its own
// AppFixture, so no page carries over from one to the next.
class TestHome : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // Opens the page and waits until it has settled: sections loaded, lower parts built, opinions
    // answered. Tests that need to see an earlier state call app.open() themselves. A timeout is
    // not reported here, so the page is still returned and the caller's own checks have to notice;
    // null means the route did not give a HomeScreen.
    HomeScreen *openHome(AppFixture &app, const QVariantMap &arguments = {}) {
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home, arguments));
        if (home)
            AppFixture::waitFor([home] {
                // The order matters: testimonials() is null until the lower sections exist, so
                // hasLowerSections() has to be tested before it is dereferenced.
                return !home->isLoading() && home->hasLowerSections() && !home->testimonials()->isLoading();
            });
        return home;
    }

    // Resizes the window so that the page's scrolling body is exactly `width` wide.
    bool noticeShown(const QString &message) {
        // Polls, because a notice may appear only after a reply or a later turn of the event loop.
        // The text must match a visible message exactly.
        return AppFixture::waitFor([&] { return AppSnackbar::visibleMessages().contains(message); });
    }

private Q_SLOTS:
    // Runs once, before the first test. If the server cannot start, the failure here makes Qt Test
    // skip the tests instead of letting each one time out.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    // Runs before every test and every data row. The two durations are static, so a value set by
    // one test, such as an advance interval of 100, would otherwise leak into the next.
    void init() {
        AppFixture::initTest();
        m_server->clearFaults();
        m_server->clearRequests();
        HomeScreen::setLoadingDuration(50);
        TestimonialsSection::setAdvanceInterval(3600 * 1000); // no advance unless a test asks
    }

    // The wide layout starts at a window of 851, whatever the page's scroll bar takes from it.
    void windowWiderThan850IsWide_data() {
        // The two rows sit on either side of the limit, so an off-by-one in the comparison fails
        // one of them.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("850 narrow") << 850 << false;
        QTest::newRow("851 wide") << 851 << true;
    }

    void windowWiderThan850IsWide() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // The window opens wide and is resized afterwards, so the narrow row also proves that a
        // live page changes its layout, not just that a new one picks the right layout.
        AppFixture app({1280, 800});
        HomeScreen *home = openHome(app);
        QVERIFY(home);
        app.resize(QSize(width, 800));
        QTRY_COMPARE(home->isWide(), wide);
        // In the 851 row the viewport is therefore at most 850 and the page is still wide, which
        // shows that the window's width decides and not the viewport's.
        QVERIFY(home->scrollArea()->viewport()->width() < width); // the scroll bar takes its share
        QCOMPARE(home->findChild<HomeTopBanner *>()->height(), wide ? 700 : 250);
        // The layout also shows in the cards: a fixed width when wide, and a card stretched beyond
        // that width in the narrow column.
        const QWidget *card = home->cardHandler(QStringLiteral("طلاب الجامعات"));
        if (wide)
            QCOMPARE(card->width(), CategoryCard::kWideWidth);
        else
            QVERIFY(card->width() > CategoryCard::kWideWidth); // the column's full width
    }

    void placeholdersGiveWayToTheFourSections() {
        // Longer than the 50 set by init(), so that the placeholders are still there when the
        // checks below run. openHome() would wait until they had gone.
        HomeScreen::setLoadingDuration(400);
        AppFixture app;
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home->isLoading());
        QCOMPARE(home->findChildren<ShimmerCategoryCard *>().size(), 4);
        QVERIFY(home->findChildren<CategoryCard *>().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 10000);
        // Awaited separately from isLoading(): a cleared flag does not prove that the placeholder
        // widgets have been destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(home->findChildren<ShimmerCategoryCard *>().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(home->hasLowerSections(), 10000);
        QCOMPARE(home->findChildren<CategoryCard *>().size(), 4);
        QCOMPARE(home->findChildren<FeatureCard *>().size(), 3);
        // Every picture the page names is shipped with the program.
        for (CategoryCard *card : home->findChildren<CategoryCard *>())
            QVERIFY2(card->hasPicture(), qPrintable(card->title()));
        // The icons are looked up by name, so a missing one would not show up when the program is
        // built.
        for (const char *icon : {"card", "star", "book", "profile"})
            QVERIFY2(AppIcon::exists(QLatin1String(icon)), icon);
        QVERIFY(home->findChild<HomeTopBanner *>()->hasImage());
        QVERIFY(home->findChild<ContactInfoSection *>()->hasImage());
    }

    // The parts below the sections come after the page's first frame, in their places down the
    // page, and join the Tab order between the sections and the footer.
    void lowerPartsFollowTheFirstFrame() {
        AppFixture app({1280, 800});
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home);
        // The spy has to exist before control returns to the event loop, since a signal emitted
        // earlier is not recorded. The next checks confirm that open() returned before the lower
        // parts were built.
        QSignalSpy built(home, &HomeScreen::lowerSectionsBuilt);
        QVERIFY(!home->hasLowerSections());
        QVERIFY(!home->testimonials() && !home->feedbackForm());
        // isVisibleTo() asks whether the footer would show if the page did, so the answer does not
        // depend on the window. The footer already exists at this point but is kept hidden.
        QVERIFY(!home->footer()->isVisibleTo(home));
        QVERIFY(built.wait(10000));
        // Exactly one emission: building the lower parts twice would duplicate them down the page.
        QCOMPARE(built.size(), 1);
        QVERIFY(home->footer()->isVisibleTo(home));
        QVERIFY(home->cardHandler(QStringLiteral("مميزات تيلفارا")));

        // Down the page: banner, features, opinions, feedback form, contact band, footer.
        QVERIFY(AppFixture::waitUntilIdle());
        QWidget *body = home->scrollArea()->widget();
        // Positions are taken relative to the scrolled body, so they do not change with the scroll
        // position.
        const auto top = [body](const QWidget *w) { return w->mapTo(body, QPoint(0, 0)).y(); };
        const QList<const QWidget *> order{home->findChild<HomeTopBanner *>(),
                                           home->cardHandler(QStringLiteral("مميزات تيلفارا")),
                                           home->testimonials(),
                                           home->feedbackForm(),
                                           home->findChild<ContactInfoSection *>(),
                                           home->footer()};
        // Compares each part with the one before it, hence the start at 1. The null check on
        // order[i] comes first because top() dereferences it.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QVERIFY2(order[i], qPrintable(QString::number(i)));
            QVERIFY2(top(order[i - 1]) < top(order[i]), qPrintable(QString::number(i)));
        }

        // Tab reaches the feedback form's fields before the footer's controls.
        const QList<QWidget *> tabs = home->tabOrder();
        // Gives the place in the Tab order of the first widget inside the part, or -1 if there is
        // none. A footer without tab stops would give -1 and fail the last check, as the form's
        // index is known to be at least 0.
        const auto firstIn = [&](const QWidget *part) {
            for (qsizetype i = 0; i < tabs.size(); ++i)
                if (part->isAncestorOf(tabs[i])) return i;
            return qsizetype(-1);
        };
        QVERIFY(firstIn(home->feedbackForm()) >= 0);
        QVERIFY(firstIn(home->footer()) > firstIn(home->feedbackForm()));
    }

    // The whole page, footer included, can be scrolled into view at both layouts.
    void footerIsReachableAtTheBottom_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow") << QSize(400, 800);
        QTest::newRow("wide") << QSize(1280, 800);
    }

    void footerIsReachableAtTheBottom() {
        QFETCH(QSize, size);
        AppFixture app(size);
        HomeScreen *home = openHome(app);
        // The settings fill the footer and change its height, so measuring before they arrive
        // would measure an unfinished page.
        QTRY_VERIFY_WITH_TIMEOUT(home->footer()->hasSettings(), 10000);
        QScrollBar *bar = home->scrollArea()->verticalScrollBar();
        QWidget *viewport = home->scrollArea()->viewport();
        QRect footer;
        // The page lays itself out again once the settings have filled the footer: scrolled to the
        // end, the footer's bottom comes into view once that layout has settled.
        const bool reached = AppFixture::waitFor([&] {
            // Scrolls again on every poll, because the maximum grows as the page is laid out and
            // an earlier end is then no longer the end.
            bar->setValue(bar->maximum());
            footer = QRect(home->footer()->mapTo(viewport, QPoint(0, 0)), home->footer()->size());
            // QRect::bottom() is top + height - 1. In a viewport 800 high an exact fit gives 799,
            // and the limit of 801 leaves two pixels of tolerance.
            return footer.bottom() <= viewport->height() + 1;
        });
        QVERIFY2(reached,
                 qPrintable(
                     QStringLiteral("footer ends at %1 of %2").arg(footer.bottom()).arg(viewport->height())));
        // Guards against a footer that fits only because the layout squeezed it below the height
        // its content needs.
        QVERIFY(footer.height() >= home->footer()->sizeHint().height());
    }

    // Each row pairs a card with its one expected effect: a route to open, a notice to show, or,
    // when both are empty, nothing at all.
    void cardActions_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("route"); // empty: stays on the home page
        QTest::addColumn<QString>("notice");
        QTest::newRow("universities") << "طلاب الجامعات" << Routes::universities << "";
        QTest::newRow("secondary school") << "طلاب التوجيهي"
                                          << ""
                                          << "قريباً سيتم توفير هذا القسم";
        QTest::newRow("library") << "مكتبة تيلفارا" << Routes::library << "";
        QTest::newRow("packages") << "بكجات تيلفارا"
                                  << ""
                                  << "قريباً سيتم توفير هذا القسم";
        QTest::newRow("cards") << "بطاقات مدفوعة مسبقاً" << Routes::purchase << "";
        QTest::newRow("features") << "مميزات تيلفارا"
                                  << ""
                                  << "";
        QTest::newRow("study plan") << "خطة دراسية متكاملة"
                                    << ""
                                    << "";
    }

    void cardActions() {
        QFETCH(QString, title);
        QFETCH(QString, route);
        QFETCH(QString, notice);
        AppFixture app;
        HomeScreen *home = openHome(app);
        QWidget *card = home->cardHandler(title);
        QVERIFY(card);
        // A card further down may be outside the viewport, and the click has to land on something
        // the user could see.
        home->scrollArea()->ensureWidgetVisible(card);
        AppFixture::click(card);
        if (!route.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), route, 10000);
            // The library page needs to be told what to show, so for this route the presence of
            // the argument is checked as well as the name.
            if (route == Routes::library) QVERIFY(app.top()->arguments().contains(QStringLiteral("node")));
            return;
        }
        if (!notice.isEmpty()) QVERIFY(noticeShown(notice));
        // Waiting for idle first gives a late navigation or notice time to happen. A depth of 1
        // then means that the home page is still the only page on the stack.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.navigator()->depth(), 1);
        if (notice.isEmpty()) QVERIFY(AppSnackbar::visibleMessages().isEmpty());
    }

    void carouselStartsMidStripAndWrapsBackwards() {
        answerComments(*m_server, comments(3), 200);
        AppFixture app;
        HomeScreen *home = openHome(app);
        TestimonialsSection *section = home->testimonials();
        Carousel *carousel = section->carousel();
        QCOMPARE(section->count(), 3);
        // Three records repeated 1000 times make 3000 pages. The strip starts at the middle, 1500,
        // which leaves room to drag both ways, and 1500 mod 3 = 0 puts the first record there.
        QCOMPARE(carousel->pageCount(), 3000);
        QCOMPARE(carousel->currentPage(), 1500);
        QCOMPARE(section->currentIndex(), 0);
        QCOMPARE(section->dots()->count(), 3);
        home->scrollArea()->ensureWidgetVisible(carousel);
        QTRY_COMPARE_WITH_TIMEOUT(centredName(carousel), QStringLiteral("كاتب 1"), 10000);

        // Right to left: the previous page lies to the right, so dragging to the left brings it in.
        drag(carousel, -carousel->width() / 4);
        QTRY_VERIFY_WITH_TIMEOUT(!carousel->isAnimating(), 10000);
        // One page back from 1500 is 1499 = 3 × 499 + 2, so the index wraps from 0 to 2 and the
        // third record is centred. The dots have to follow the record index, not the page number.
        QCOMPARE(carousel->currentPage(), 1499);
        QCOMPARE(section->currentIndex(), 2);
        QCOMPARE(section->dots()->current(), 2);
        QCOMPARE(centredName(carousel), QStringLiteral("كاتب 3"));

        // And forwards again, twice, past the start.
        for (int i = 0; i < 2; ++i) {
            // Each drag waits for the previous one to settle, so it starts from a whole page: 1499
            // to 1500, then 1500 to 1501. As 1501 mod 3 = 1, the second record ends up centred.
            drag(carousel, carousel->width() / 4);
            QTRY_VERIFY_WITH_TIMEOUT(!carousel->isAnimating(), 10000);
        }
        QCOMPARE(carousel->currentPage(), 1501);
        QCOMPARE(centredName(carousel), QStringLiteral("كاتب 2"));

        // Turning narrow starts the strip again mid-way, on the same testimonial.
        app.resize({600, 800});
        QTRY_VERIFY_WITH_TIMEOUT(!home->isWide(), 10000);
        // The middle page 1500 plus the current index 1 gives 1501, the same number as before the
        // resize. After widening again only the index is compared, as that is what the reader sees
        // kept.
        QCOMPARE(carousel->currentPage(), 1501);
        QCOMPARE(section->currentIndex(), 1);
        app.resize({1280, 800});
        QTRY_VERIFY_WITH_TIMEOUT(home->isWide(), 10000);
        QCOMPARE(section->currentIndex(), 1);
    }

    // A touch-pad swipe settles when the gesture ends (its last event carries no movement), and
    // turns the page by the same quarter-page rule as a drag.
    void touchPadSwipeSettles_data() {
        QTest::addColumn<qreal>("pages");
        QTest::addColumn<int>("turn");
        // The threshold is 0.25 of a page: 0.35 passes it, 0.1 does not, and -0.35 passes it in
        // the other direction. The turn column is the resulting change in page number.
        QTest::newRow("a third of a page turns it") << 0.35 << 1;
        QTest::newRow("a tenth snaps back") << 0.1 << 0;
        QTest::newRow("a third backwards") << -0.35 << -1;
    }

    void touchPadSwipeSettles() {
        QFETCH(qreal, pages);
        QFETCH(int, turn);
        answerComments(*m_server, comments(3), 200);
        AppFixture app;
        HomeScreen *home = openHome(app);
        Carousel *carousel = home->testimonials()->carousel();
        home->scrollArea()->ensureWidgetVisible(carousel);
        const int start = carousel->currentPage();
        // Sends the wheel event straight to the carousel with the given phase, as a touch pad
        // would. sendEvent() delivers it before returning, so the four calls below are handled in
        // order.
        auto swipe = [carousel](Qt::ScrollPhase phase, int dx) {
            const QPointF at = QRectF(carousel->rect()).center();
            QWheelEvent event(at, carousel->mapToGlobal(at), QPoint(dx, 0), QPoint(dx, 0), Qt::NoButton,
                              Qt::NoModifier, phase, false);
            QApplication::sendEvent(carousel, &event);
        };
        // Right to left: a swipe with the fingers moving right brings the next page in.
        const int total = qRound(pages * carousel->width() * carousel->pageFraction());
        swipe(Qt::ScrollBegin, 0);
        swipe(Qt::ScrollUpdate, total / 2);
        // Taking the remainder instead of a second half keeps an odd total whole: 175 is sent as
        // 87 and 88.
        swipe(Qt::ScrollUpdate, total - total / 2);
        swipe(Qt::ScrollEnd, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!carousel->isAnimating(), 10000);
        // position() can lie between pages, so this proves that the strip came to rest on a whole
        // page. currentPage() alone would not show that.
        QCOMPARE(carousel->position(), qreal(start + turn));
        QCOMPARE(carousel->currentPage(), start + turn);
    }

    void carouselAdvancesOnItsOwn_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("three") << 3;
        // With one record every page shows the same card and the index stays 0, so movement can be
        // seen only in the page number.
        QTest::newRow("a single one still moves") << 1;
    }

    void carouselAdvancesOnItsOwn() {
        QFETCH(int, count);
        answerComments(*m_server, comments(count), 200);
        // Set before the page is opened, so the carousel starts out with the short interval.
        TestimonialsSection::setAdvanceInterval(100);
        AppFixture app;
        HomeScreen *home = openHome(app);
        Carousel *carousel = home->testimonials()->carousel();
        home->scrollArea()->ensureWidgetVisible(carousel);
        QCOMPARE(home->testimonials()->dots()->count(), count);
        QVERIFY(home->testimonials()->isAutoAdvancing());
        // The start is the middle of count × 1000 pages, so 1500 for three records and 500 for
        // one. At least one page further is accepted because several turns may pass between two
        // polls.
        QTRY_VERIFY_WITH_TIMEOUT(carousel->currentPage() >= count * 500 + 1, 10000);
        // No events are processed between the two reads, so the page cannot turn in between and
        // the comparison is stable although the timer is running.
        QCOMPARE(home->testimonials()->currentIndex(), Carousel::wrap(carousel->currentPage(), count));
    }

    // A page covered by another stops its timers: the opinions stop turning (and start again
    // when the page shows), and the loading sheen rests while no placeholder is visible.
    void coveredPageStopsItsTimers() {
        answerComments(*m_server, comments(3), 200);
        TestimonialsSection::setAdvanceInterval(100);
        AppFixture app;
        HomeScreen *home = openHome(app);
        Carousel *carousel = home->testimonials()->carousel();
        QVERIFY(carousel->isAdvanceTimerActive());
        app.push(Routes::contactUs);
        // Covering the page takes effect through the event loop, so its becoming hidden is
        // awaited. The timer must already be stopped at that point, which is why the next check
        // does not wait.
        QTRY_VERIFY_WITH_TIMEOUT(!home->isVisible(), 10000);
        QVERIFY(!carousel->isAdvanceTimerActive());
        QVERIFY(home->testimonials()->isAutoAdvancing()); // it still means to, once shown
        app.navigator()->pop();
        QTRY_VERIFY_WITH_TIMEOUT(carousel->isAdvanceTimerActive(), 10000);

        // A separate window with a single placeholder makes the shared clock depend on something
        // this test can show and hide. The card belongs to the holder and is destroyed with it.
        QWidget holder;
        holder.resize(400, 300);
        new ShimmerCategoryCard(&holder);
        holder.show();
        QTRY_VERIFY_WITH_TIMEOUT(Shimmer::isClockRunning(), 10000);
        app.root()->hide(); // nothing else shimmers
        holder.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!Shimmer::isClockRunning(), 10000);
        holder.show();
        // Stopping was given time above, but starting is checked at once: the clock must run again
        // as soon as a placeholder is shown, or the sheen would appear frozen.
        QVERIFY(Shimmer::isClockRunning());
    }

    // Every home page shows the same banner and contact picture, decoded once off the window's
    // thread at the size shown and kept in the shared picture cache within its byte budget: a
    // second home page decodes nothing again.
    void homePagesShareTheDecodedPictures() {
        AppFixture app({1280, 800});
        HomeScreen *first = openHome(app);
        Thumbnails *pictures = Thumbnails::instance();
        // grab() paints the widget, even one that is scrolled out of view, and painting is what
        // asks for the picture. The wait that follows lets the decoding finish, so the byte count
        // below is a settled baseline.
        first->findChild<HomeTopBanner *>()->grab();
        first->findChild<ContactInfoSection *>()->grab();
        QTRY_COMPARE_WITH_TIMEOUT(pictures->pendingCount(), 0, 10000);
        const qint64 used = pictures->usedBytes();
        QVERIFY(used > 0);
        QVERIFY(used <= pictures->budgetBytes());
        // Painted now, the banner shows the picture rather than its plain stand-in.
        const QImage shown = first->findChild<HomeTopBanner *>()->grab().toImage();
        QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2) !=
                AppTheme::instance()->colors().divider);

        auto *second =
            qobject_cast<HomeScreen *>(app.push(Routes::home, {{QStringLiteral("isPlatform"), true}}));
        QVERIFY(second);
        QTRY_VERIFY(second->hasLowerSections());
        second->findChild<HomeTopBanner *>()->grab();
        second->findChild<ContactInfoSection *>()->grab();
        // Checked right after painting, without waiting: a fresh decode would still be pending
        // here, or would have raised the number of bytes used. Both pictures must therefore have
        // come from the cache.
        QCOMPARE(pictures->pendingCount(), 0);
        QCOMPARE(pictures->usedBytes(), used);
    }

    // A light/dark switch while the page is open recolours the opinion cards in place and keeps
    // the carousel's place.
    void opinionsFollowAThemeSwitch() {
        answerComments(*m_server, comments(3), 200);
        AppFixture app;
        HomeScreen *home = openHome(app);
        Carousel *carousel = home->testimonials()->carousel();
        home->scrollArea()->ensureWidgetVisible(carousel);
        // Moves off the starting page first. Had the theme switch rebuilt the strip at its middle,
        // the page number would change and the last check would catch it.
        carousel->jumpTo(carousel->currentPage() + 1);
        const int page = carousel->currentPage();

        AppTheme::instance()->setDark(true, false);
        // The values are gathered first and compared at the end, because a failing QCOMPARE leaves
        // the function at once and the dark theme would stay on for later tests. A missing label
        // gives an invalid colour, which fails the comparison instead of crashing.
        const auto *message = carousel->findChild<QLabel *>(QStringLiteral("TestimonialMessage"));
        const QColor darkText = message ? message->palette().color(QPalette::WindowText) : QColor();
        const int pageAfter = carousel->currentPage();
        AppTheme::instance()->setDark(false, false); // before any check can fail
        const QColor lightText = message ? message->palette().color(QPalette::WindowText) : QColor();

        QCOMPARE(darkText, ThemeColors::dark().textMain);
        QCOMPARE(lightText, ThemeColors::light().textMain);
        QCOMPARE(pageAfter, page);
    }

    void noOpinionsShowNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty list") << 200 << QByteArray("[]");
        // Valid JSON with a success status but of the wrong shape: it has to be treated like an
        // empty list, not like an error.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"data": []})");
    }

    void noOpinionsShowNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        answerComments(*m_server, Json::parse(body.toStdString()), status);
        AppFixture app;
        HomeScreen *home = openHome(app);
        QVERIFY(!home->testimonials()->isVisible());
        QVERIFY(!home->testimonials()->isAutoAdvancing());
        // Only once the page is idle does the absence of a notice mean anything, since one could
        // still have been on its way.
        QVERIFY(app.waitUntilIdle());
        QVERIFY(AppSnackbar::visibleMessages().isEmpty());
    }

    // A failed load is not "no opinions": the section stays with the cause and a retry, no cards.
    void failedOpinionsShowTheFailedBlock() {
        answerComments(*m_server, Json::parse(R"({"message": "boom"})"), 500);
        AppFixture app;
        HomeScreen *home = openHome(app);
        TestimonialsSection *section = home->testimonials();
        // openHome() waits only for loading to end, which a failure does as well, so the failed
        // state is checked separately. Unlike with an empty list, the section stays visible.
        QTRY_VERIFY_WITH_TIMEOUT(section->loadState()->isFailed(), 10000);
        QVERIFY(section->isVisible());
        QVERIFY(!section->isAutoAdvancing());
        QCOMPARE(section->count(), 0);
        QVERIFY(app.findByText(LoadStateView::kRetry, section));
        QVERIFY(app.waitUntilIdle());
        QVERIFY(AppSnackbar::visibleMessages().isEmpty());
    }

    // Opinions are other users' words: markup in them is shown as typed, never rendered.
    void opinionsShowMarkupAsText() {
        const std::string markup = "<b>x</b><img src=\"file:///etc/passwd\">";
        answerComments(*m_server,
                       Json::array({{{"name", markup}, {"description", markup}, {"message", markup}}}));
        AppFixture app;
        HomeScreen *home = openHome(app);
        auto *card = home->testimonials()->carousel()->findChild<TestimonialCard *>();
        QVERIFY(card);
        for (const char *name : {"TestimonialName", "TestimonialDescription"}) {
            auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY(label);
            // Both conditions are needed: the text is kept exactly as received, and the plain
            // format stops QLabel from guessing that it is rich text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->text(), QString::fromStdString(markup));
        }
        auto *message = card->findChild<QLabel *>(QStringLiteral("TestimonialMessage"));
        QVERIFY(message);
        // The message is held to a different rule than the other two labels: its text must contain
        // the escaped form, with the opening bracket turned into an entity, so that no image tag
        // is left to load.
        QVERIFY(!message->text().contains(QStringLiteral("<img")));
        QVERIFY(message->text().contains(QStringLiteral("&lt;img")));
    }

    // The common carousel bound to plain records: page p shows record p mod count, the next page
    // lies towards the reading end, only the pages near the view exist, and new records start
    // again from page 0.
    void carouselBindsRecordsToPages() {
        Carousel carousel;
        carousel.setLayoutDirection(Qt::RightToLeft);
        // At half of a width of 400 a page is 200 wide. The centred page covers x from 100 to 299,
        // so the probes at 200, 50 and 350 hit the current page and its left and right neighbours.
        carousel.setPageGeometry(0.5, 0);
        carousel.resize(400, 100);
        QSignalSpy indexChanged(&carousel, &Carousel::currentIndexChanged);
        const auto label = [](const QString &text, QWidget *parent) { return new QLabel(text, parent); };
        carousel.setRecords(
            std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, label);
        QCOMPARE(carousel.pageCount(), 3 * Carousel::kCopies);
        // Reads the text of whichever page covers x at mid-height, 50 of 100. It returns an empty
        // string where there is no page, so a gap in the strip fails the comparison.
        const auto textAt = [&carousel](int x) {
            for (auto *page : carousel.findChildren<QLabel *>())
                if (page->geometry().contains(x, 50)) return page->text();
            return QString();
        };

        // The middle page shows record 0, so one page before it wraps to record 2. Its neighbours
        // are the middle page itself with "a" and the page before with "b".
        carousel.jumpTo(carousel.middlePage() - 1); // backwards from the middle: the last record
        QCOMPARE(carousel.currentIndex(), 2);
        QCOMPARE(textAt(200), QStringLiteral("c"));
        QCOMPARE(textAt(50), QStringLiteral("a")); // right to left: the next page on the left
        QCOMPARE(textAt(350), QStringLiteral("b"));
        // The jump crosses a large number of pages but must be announced once, with the final
        // index and not with those passed on the way.
        QCOMPARE(indexChanged.size(), 1);
        QCOMPARE(indexChanged.last().at(0).toInt(), 2);
        QVERIFY(carousel.findChildren<QLabel *>().size() <= 7);

        // Without a start argument new records begin at page 0. Every remaining label must read
        // "x", so the pages of the old records have to be gone by the time setRecords() returns.
        carousel.setRecords(std::vector<QString>{QStringLiteral("x")}, label);
        QCOMPARE(carousel.currentPage(), 0);
        QCOMPARE(carousel.count(), 1);
        for (auto *page : carousel.findChildren<QLabel *>())
            QCOMPARE(page->text(), QStringLiteral("x"));

        // Started in the middle, only the pages around the middle are ever made.
        int made = 0;
        carousel.setRecords(
            std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
            [&made](const QString &text, QWidget *parent) {
                ++made;
                return new QLabel(text, parent);
            },
            Carousel::Start::Middle);
        QCOMPARE(carousel.currentPage(), carousel.middlePage());
        QCOMPARE(textAt(200), QStringLiteral("a"));
        // Counts builder calls against the labels that exist. Had pages around 0 been built first
        // and then dropped, more would have been made than are left.
        QCOMPARE(made, int(carousel.findChildren<QLabel *>().size()));
    }

    void testimonialFallbackTexts() {
        // The keys are present but null, which is a different case from absent keys, and reading
        // them must lead to the fallback texts rather than to an exception.
        const CommentModel bare =
            CommentModel::fromJson(Json{{"name", nullptr}, {"member_username", nullptr}});
        QCOMPARE(TestimonialCard::nameOf(bare), QStringLiteral("مستخدم"));
        QCOMPARE(TestimonialCard::descriptionOf(bare), QStringLiteral("طالب"));
        const CommentModel named(QStringLiteral("sara"), QStringLiteral("خريجة"));
        QCOMPARE(TestimonialCard::nameOf(named), QStringLiteral("sara"));
        QCOMPARE(TestimonialCard::descriptionOf(named), QStringLiteral("خريجة"));
    }

    // An empty name means that the field is left as the page filled it. The guest row has spaces
    // around both texts to check that they are trimmed, while texts of spaces only must count as
    // empty.
    void feedbackForm_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<QString>("notice");
        QTest::newRow("guest sends") << false << " سارة "
                                     << " رائع " << false << FeedbackForm::kSent;
        QTest::newRow("signed-in user sends") << true << ""
                                              << "رائع" << false << FeedbackForm::kSent;
        QTest::newRow("spaces only name") << false << "   "
                                          << "رائع" << false << FeedbackForm::kEmptyError;
        QTest::newRow("spaces only message") << false << "سارة"
                                             << "  " << false << FeedbackForm::kEmptyError;
        QTest::newRow("server refuses") << false << "سارة"
                                        << "رائع" << true << FeedbackForm::kFailed;
    }

    void feedbackForm() {
        QFETCH(bool, signedIn);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, serverFails);
        QFETCH(QString, notice);
        // Signing in comes before the page is opened, because the form takes the name when it is
        // built. QCoro::waitFor() runs an event loop until the coroutine has finished.
        if (signedIn) {
            AuthHelper::SignIn user;
            user.id = QStringLiteral("1");
            user.name = QStringLiteral("طالب تجريبي");
            user.phone = QStringLiteral("0790000001");
            user.role = QStringLiteral("طالب");
            QCoro::waitFor(AuthHelper::login(user));
        }
        // Limited to POST so that the opinions still load normally and only the sending is
        // refused.
        if (serverFails)
            m_server->addFault(QStringLiteral("/comments"), 500, Json{{"message", "down"}},
                               QStringLiteral("POST"));
        AppFixture app;
        HomeScreen *home = openHome(app);
        FeedbackForm *form = home->feedbackForm();
        if (signedIn)
            QCOMPARE(form->nameField()->text(), QStringLiteral("طالب تجريبي"));
        else
            QVERIFY(form->nameField()->text().isEmpty());
        if (!name.isEmpty()) form->nameField()->setText(name);
        form->messageField()->setText(message);
        // Remembered before the click, because a successful send changes the fields and the checks
        // below need what was there.
        const QString typedName = form->nameField()->text();
        home->scrollArea()->ensureWidgetVisible(form);
        AppFixture::click(form->sendButton());
        QVERIFY(noticeShown(notice));
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSending(), 10000);

        const Json sent = m_server->requests(QStringLiteral("/comments"));
        int posts = 0;
        // Loading the opinions also requests this path, so only the POSTs are counted.
        for (const Json &request : sent)
            posts += request.value("method", "") == "POST";
        // A rejected form must not reach the server and must leave the text alone, spaces
        // included, for the user to correct.
        if (notice == FeedbackForm::kEmptyError) {
            QCOMPARE(posts, 0);
            QCOMPARE(form->messageField()->text(), message);
            return;
        }
        QCOMPARE(posts, 1);
        // After a refusal both fields keep their text, so the user can send again without
        // retyping.
        if (notice == FeedbackForm::kFailed) {
            QCOMPARE(form->nameField()->text(), typedName);
            QCOMPARE(form->messageField()->text(), message);
            return;
        }
        const Json body = m_server->lastBody(QStringLiteral("/comments"));
        QCOMPARE(QString::fromStdString(body.at("name").get<std::string>()), typedName.trimmed());
        QCOMPARE(QString::fromStdString(body.at("message").get<std::string>()), message.trimmed());
        QVERIFY(form->messageField()->text().isEmpty());
        // The message is cleared after a success, but a signed-in user keeps the name that was
        // filled in, while a guest's name field is emptied.
        QCOMPARE(form->nameField()->text(), signedIn ? typedName : QString());
    }

    // A ring off screen must not keep the animation timer running for as long as the page lives.
    void spinnersTurnOnlyWhileShown() {
        TestServer::Fault slow;
        slow.path = QStringLiteral("/comments");
        slow.method = QStringLiteral("POST");
        // Holding the answer keeps the form in its sending state for as long as the test needs, so
        // the spinning ring can be checked without depending on timing.
        slow.hold = slow.path; // sending until released
        m_server->addFault(slow);
        AppFixture app;
        HomeScreen *home = openHome(app);
        // Names each turning ring by the object name of its parent, so a failure shows which one
        // is spinning and not just how many.
        auto spinning = [home] {
            QStringList names;
            for (SpinnerRing *ring : home->findChildren<SpinnerRing *>())
                if (ring->isSpinning()) names.append(ring->parentWidget()->objectName());
            return names;
        };
        // Opinions loading, the opinions' load-state block (its own ring kept hidden), send button.
        QCOMPARE(home->findChildren<SpinnerRing *>().size(), 3);
        QCOMPARE(spinning(), QStringList());
        FeedbackForm *form = home->feedbackForm();
        form->nameField()->setText(QStringLiteral("سارة"));
        form->messageField()->setText(QStringLiteral("رائع"));
        form->send();
        // No wait here: the ring has to be turning by the time send() returns.
        QCOMPARE(spinning(), QStringList{QStringLiteral("FeedbackSend")});
        m_server->release(slow.hold);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSending(), 10000);
        QCOMPARE(spinning(), QStringList());
    }

    void pageClosedWhileARequestIsInFlight_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("opinions loading") << "GET";
        QTest::newRow("feedback sending") << "POST";
    }

    void pageClosedWhileARequestIsInFlight() {
        QFETCH(QString, method);
        const QString path = QStringLiteral("/comments");
        // Held for the given method only. In the POST row the opinions can therefore finish
        // loading, and the request in flight is the message alone.
        m_server->holdAnswers(path, method);
        AppFixture app;
        // openHome() is not used because it waits for the opinions, whose answer is held back in
        // the GET row.
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(QSignalSpy(home, &HomeScreen::lowerSectionsBuilt).wait(10000));
        if (method == QLatin1String("POST")) {
            QTRY_VERIFY_WITH_TIMEOUT(!home->testimonials()->isLoading(), 10000);
            home->feedbackForm()->nameField()->setText(QStringLiteral("سارة"));
            home->feedbackForm()->messageField()->setText(QStringLiteral("رائع"));
            home->feedbackForm()->send();
            QVERIFY(home->feedbackForm()->isSending());
        } else {
            QVERIFY(home->testimonials()->isLoading());
            QVERIFY(m_server->waitUntilHeld(path)); // the request has left
        }
        // A baseline, not zero: in the POST row the opinions' reply on this path has already
        // finished, so one more than this is the reply under test.
        const int finished = app.finishedReplies(path);
        app.open(QStringLiteral("/elsewhere"));
        QTRY_VERIFY_WITH_TIMEOUT(app.navigator()->depth() == 1 && app.top()->routeName() == "/elsewhere",
                                 10000);
        if (method == QLatin1String("GET")) {
            // The page's own request ends with the page, before any answer; the answer finds no one.
            QVERIFY(app.waitForReplies(path, finished + 1));
            m_server->release(path);
            QVERIFY(app.waitUntilIdle());
        } else {
            // A message being sent is not taken back: its answer arrives after the page has gone.
            m_server->release(path);
            QVERIFY(app.waitForReplies(path, finished + 1));
        }
        // Neither ending may have reopened, replaced or stacked a page.
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void headerTakesThePlatformArgument() {
        AppFixture app;
        HomeScreen *home = openHome(app, {{QStringLiteral("isPlatform"), true}});
        QVERIFY(home->isPlatform());
        QVERIFY(home->header());
        QVERIFY(home->footer());
        QVERIFY(app.findByText(ContactInfoSection::phoneNumber(), home));
    }
};

// Supplies main() with an application object and runs the class. The moc include after it is
// needed because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestHome)
#include "tst_home.moc"
