// The lesson player: its arithmetic and keys, the controls' hiding, and the learning page end to
// end against the stand-in server with real demo videos decoded offscreen.

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/services/lesson_progress_queue.h"
#include "core/test_control.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/overlay_host.h"
#include "features/course/course_routes.h"
#include "features/course/pages/course_learning_screen.h"
#include "features/course/player/custom_video_controls.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/lesson_video.h"
#include "features/course/player/playback_math.h"
#include "features/course/player/playback_memory.h"
#include "features/course/player/player_keys.h"
#include "features/course/player/speed_sheet.h"
#include "features/course/widgets/learning_content_panel.h"
#include "features/course/widgets/player_area.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Used to count the posted ticks and to read their bodies; tests that expect no tick check that
// its count is 0.
const QString kProgressPath = QStringLiteral("/course-enrollments/lesson-progress");
constexpr qint64 kCourse = 1; // the demo course the demo student is enrolled in

// Lesson ids of the hand-made curricula below (their ticks are posted for course 1).
constexpr qint64 kFirst = 1;
constexpr qint64 kSecond = 2;
// The only lesson of the second unit, so it is row(1, 0) in the panel.
constexpr qint64 kThird = 3;

// "scheme:" + "//" + rest (two slashes in a literal confuse moc's scanner).
QString address(const char *scheme, const char *rest) {
    return QString::fromLatin1(scheme) + QStringLiteral(":/") + QLatin1Char('/') + QString::fromLatin1(rest);
}

} // namespace

// Covers the player from the inside out: plain arithmetic and key mapping without a window, then
// the controls on their own, then the whole page against one server shared by all tests. Page
// tests sign in first, open the page with course() and wait with waitForLesson before they look at
// the video.
class TestLessonPlayer : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // Any name gives a well-formed address on the test server, even when no such file exists; the
    // failing-video test uses that.
    QString video(const char *name) const {
        return m_server->origin() + QStringLiteral("/uploads/seed/") + QString::fromLatin1(name);
    }

    void signInStudent() { AccountFixture::signInDemoStudent(*m_server); }

    // Two units: lessons 1 (45 s) and 2 (20 s), then lesson 3 with the given content.
    CourseRoute::LearningArguments course(const QString &third = {}) const {
        // The argument is tested with isNull, so leaving it out means the normal third video,
        // while an address that is given is used as it stands.
        CourseRoute::LearningArguments arguments;
        arguments.title = QStringLiteral("التفاضل والتكامل");
        // Ticks are posted and positions remembered under this id;
        // withoutACourseTicksStayOnThePage clears it.
        arguments.courseId = kCourse;
        arguments.teacherName = QStringLiteral("أحمد المدرب");
        // Lesson 1 plays lesson-2.mp4 and lesson 2 plays lesson-1.mp4. The files differ in length
        // (45 s and 20 s), so a test can tell from the duration which one is loaded.
        arguments.curriculum = {
            CourseUnitModel(
                QStringLiteral("المقدمة"),
                {CourseLessonModel(kFirst, QStringLiteral("تعريف المفاهيم"), video("lesson-2.mp4")),
                 CourseLessonModel(kSecond, QStringLiteral("أمثلة محلولة"), video("lesson-1.mp4"))}),
            CourseUnitModel(QStringLiteral("التطبيقات"),
                            {CourseLessonModel(kThird, QStringLiteral("تمارين"),
                                               third.isNull() ? video("lesson-3.mp4") : third)})};
        return arguments;
    }

    // Gives null when the page that opened is not the learning page, because of the qobject_cast.
    CourseLearningScreen *openLearning(AppFixture &app, const CourseRoute::LearningArguments &arguments) {
        return qobject_cast<CourseLearningScreen *>(
            app.open(Routes::courseLearning, CourseRoute::learning(arguments)));
    }

    // Until the page has prepared its lesson and, when it plays, shown a first picture.
    static bool waitForLesson(CourseLearningScreen *page) {
        // An outcome other than the player, such as the error or the missing lesson, also ends the
        // wait. True therefore does not mean that a video plays: tests that care check showing()
        // afterwards.
        return AppFixture::waitFor([page] {
            if (page->isVideoLoading()) return false;
            if (page->playerArea()->showing() != PlayerArea::Showing::Player) return true;
            // The loading flag can drop before anything is drawn, so a shown frame is required
            // too; the video may still be null at that moment.
            return page->video() && page->video()->framesShown() > 0;
        });
    }

    // Delivers the key straight to the given widget, whatever has the focus, and returns once it
    // has been handled, so its effect can be checked on the next line. It does not go through Qt's
    // shortcut handling; keysWorkAfterClickingALessonRow takes the route through the focused
    // widget instead.
    static void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString &text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        // Static and set once for the process, so overlays opened by any test skip their
        // transitions.
        OverlayHost::setAnimationsEnabled(false);
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // The server is shared, so its request log is emptied before every test; otherwise the exact
    // request counts would include earlier traffic.
    void init() {
        AppFixture::initTest();
        m_server->clearFaults();
        m_server->clearRequests();
    }

    // --- arithmetic ---

    void jumps_data() {
        // All values are in milliseconds. The target is position plus delta, kept between 0 and
        // the duration.
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("target");
        // 4'000 - 10'000 is -6'000, below the start, so the result is 0.
        QTest::newRow("back from 00:04 stops at the start") << 4'000LL << 60'000LL << -10'000LL << 0LL;
        // 54'000 + 10'000 is 64'000, past the end, so the result is 60'000.
        QTest::newRow("forward 6 s before the end stops at the end")
            << 54'000LL << 60'000LL << 10'000LL << 60'000LL;
        QTest::newRow("forward in the middle") << 30'000LL << 60'000LL << 10'000LL << 40'000LL;
        QTest::newRow("back in the middle") << 30'000LL << 60'000LL << -10'000LL << 20'000LL;
    }
    void jumps() {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(qint64, delta);
        QFETCH(qint64, target);
        QCOMPARE(PlaybackMath::jumpTarget(position, duration, delta), target);
    }

    void texts_data() {
        // The formatting functions run while the table is built and only their results are stored,
        // so a single test body can check three different functions.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // 3'900'000 ms is 65 minutes, and the minutes are not carried over into hours.
        QTest::newRow("an hour and five minutes has no hours part")
            << PlaybackMath::clockText(65 * 60'000) << QStringLiteral("65:00");
        // 187'000 ms is 187 s, or 3 minutes and 7 seconds; both parts are padded to two digits.
        QTest::newRow("both padded") << PlaybackMath::timeText(187'000, 65 * 60'000)
                                     << QStringLiteral("03:07 / 65:00");
        // 59'999 ms is one millisecond short of a minute. Rounding would show 01:00 too early.
        QTest::newRow("part seconds are cut") << PlaybackMath::clockText(59'999) << QStringLiteral("00:59");
        QTest::newRow("0.5") << PlaybackMath::speedLabel(0.5) << QStringLiteral("0.5x");
        QTest::newRow("0.75") << PlaybackMath::speedLabel(0.75) << QStringLiteral("0.75x");
        // Normal speed is the one with a word in its label; the others are just the number and an
        // x.
        QTest::newRow("normal") << PlaybackMath::speedLabel(1.0) << QStringLiteral("عادي (1.0x)");
        QTest::newRow("1.25") << PlaybackMath::speedLabel(1.25) << QStringLiteral("1.25x");
        // A plain number conversion would print 2, so the label has to keep one decimal on
        // purpose.
        QTest::newRow("2.0 keeps its decimal") << PlaybackMath::speedLabel(2.0) << QStringLiteral("2.0x");
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Steps move along a fixed list of speeds. At either end the speed stays put instead of
    // wrapping round, as the 2.0 and 0.5 cases show.
    void speedSteps() {
        QCOMPARE(PlaybackMath::stepSpeed(1.0, 1), 1.25);
        QCOMPARE(PlaybackMath::stepSpeed(1.0, -1), 0.75);
        QCOMPARE(PlaybackMath::stepSpeed(2.0, 1), 2.0);
        QCOMPARE(PlaybackMath::stepSpeed(0.5, -1), 0.5);
        QCOMPARE(PlaybackMath::stepSpeed(1.1, 1), 1.25); // off the list: the next one up
    }

    void muteGivesBackTheLastLevel() {
        PlaybackMath::Volume volume;
        // First the plain path: 0.4, muted to 0, and back to 0.4.
        volume.slide(0.4);
        volume.toggleMute();
        QCOMPARE(volume.level, 0.0);
        volume.toggleMute();
        QCOMPARE(volume.level, 0.4);
        // Dragged to 0, an unmute restores the last level above 0 the slider set.
        volume.slide(0.7);
        // Sliding to 0 counts as muted but must not replace the remembered level. After 0.7 and
        // then 0.0 the unmute gives 0.7, neither the older 0.4 nor silence.
        volume.slide(0.0);
        QVERIFY(volume.isMuted());
        volume.toggleMute();
        QCOMPARE(volume.level, 0.7);
    }

    void resumeRule_data() {
        // A saved position counts only if at least 10 s have been played and the last 10 s have
        // not begun. The lower bound is inclusive: 10'000 resumes, 9'000 does not.
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<bool>("resumes");
        // A 60-second lesson.
        QTest::newRow("in the first 10 s: from the start") << 9'000LL << false;
        QTest::newRow("just past 10 s") << 10'000LL << true;
        QTest::newRow("the middle") << 34'000LL << true;
        // 60'000 - 51'000 leaves 9'000 ms, less than the 10 s needed at the end.
        QTest::newRow("in the last 10 s: from the start") << 51'000LL << false;
    }
    void resumeRule() {
        QFETCH(qint64, saved);
        QFETCH(bool, resumes);
        QCOMPARE(PlaybackMath::resumes(saved, 60'000), resumes);
    }

    void keys_data() {
        // Keys, modifiers and actions are stored as int, so the enums need no metatype
        // registration; keys() casts the modifiers back.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << int(PlayerKey::PlayPause);
        QTest::newRow("K") << int(Qt::Key_K) << 0 << int(PlayerKey::PlayPause);
        QTest::newRow("left goes back") << int(Qt::Key_Left) << 0 << int(PlayerKey::Back);
        QTest::newRow("L goes forward") << int(Qt::Key_L) << 0 << int(PlayerKey::Forward);
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << int(PlayerKey::VolumeUp);
        QTest::newRow("M") << int(Qt::Key_M) << 0 << int(PlayerKey::Mute);
        QTest::newRow("F") << int(Qt::Key_F) << 0 << int(PlayerKey::FullScreen);
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << int(PlayerKey::LeaveFullScreen);
        // Depending on the keyboard layout and platform, Shift with the full stop arrives as
        // Key_Period or as Key_Greater, so this row and the next expect the same action.
        QTest::newRow("shift+.") << int(Qt::Key_Period) << int(Qt::ShiftModifier) << int(PlayerKey::Faster);
        QTest::newRow(">") << int(Qt::Key_Greater) << int(Qt::ShiftModifier) << int(PlayerKey::Faster);
        QTest::newRow("shift+,") << int(Qt::Key_Comma) << int(Qt::ShiftModifier) << int(PlayerKey::Slower);
        QTest::newRow("a plain . is nothing") << int(Qt::Key_Period) << 0 << int(PlayerKey::None);
        // With Ctrl held, a letter that otherwise has an action gives None, which leaves window
        // shortcuts alone.
        QTest::newRow("ctrl+F belongs to the window")
            << int(Qt::Key_F) << int(Qt::ControlModifier) << int(PlayerKey::None);
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QCOMPARE(int(playerKeyFor(key, Qt::KeyboardModifiers(modifiers))), action);
    }

    // --- the controls ---

    void controlsHideAndComeBack() {
        // The controls are built with two null pointers, so their hiding, speed choice and teacher
        // label are tested without a video behind them.
        AppFixture app;
        // Parented to the window root, so the host and the controls inside it are deleted with the
        // fixture.
        auto *host = new QWidget(app.root());
        host->setGeometry(0, 0, 640, 360);
        host->show();
        auto *controls = new CustomVideoControls(nullptr, nullptr, QStringLiteral("أحمد المدرب"), host);
        controls->setGeometry(host->rect());
        controls->show();
        // 30 ms instead of the normal interval, so each wait for the layer to hide is short.
        controls->setHideInterval(30);
        QVERIFY(!controls->isHiddenLayer());
        QVERIFY(AppFixture::waitFor([controls] { return controls->isHiddenLayer(); }));
        // Mouse movement over the picture brings it back and arms the timer again.
        QTest::mouseMove(controls, QPoint(100, 100));
        // Checked without waiting: the movement has to bring the layer back at once, before the
        // new 30 ms run out.
        QVERIFY(!controls->isHiddenLayer());
        QVERIFY(AppFixture::waitFor([controls] { return controls->isHiddenLayer(); }));
        // So does opening the speed sheet; the chosen speed is marked the next time.
        controls->openSpeedMenu();
        QVERIFY(!controls->isHiddenLayer());
        SpeedSheet *sheet = nullptr;
        // The sheet is looked up as the topmost overlay content on every poll; the cast gives null
        // while something else, or nothing, is on top.
        QVERIFY(AppFixture::waitFor([&] {
            sheet = qobject_cast<SpeedSheet *>(OverlayHost::of(app.root())->topmostContent());
            return sheet != nullptr;
        }));
        // Seven speeds, with 1.25x in the fourth place. A change to the list of speeds has to be
        // followed here and in the row indexes below.
        QCOMPARE(sheet->rows().size(), 7);
        QPushButton *fast = sheet->rows().at(3);
        QCOMPARE(fast->text(), QStringLiteral("1.25x"));
        AppFixture::click(fast);
        // The choice may reach the controls a moment after the click, hence the wait. The
        // remembered speed is then expected to have changed as well.
        QVERIFY(AppFixture::waitFor([controls] { return controls->speed() == 1.25; }));
        QCOMPARE(PlaybackMemory::instance().speed(), 1.25);
        controls->openSpeedMenu();
        // Looked up afresh, because the earlier pointer belongs to the first sheet.
        QVERIFY(AppFixture::waitFor([&] {
            sheet = qobject_cast<SpeedSheet *>(OverlayHost::of(app.root())->topmostContent());
            return sheet != nullptr;
        }));
        QVERIFY(sheet->rows().at(3)->isChecked());
        // The row before it is checked too, so a sheet that marked several speeds would fail.
        QVERIFY(!sheet->rows().at(2)->isChecked());
        OverlayHost::of(app.root())->dismissAll();
        // Without a teacher there is no corner label.
        auto *bare = new CustomVideoControls(nullptr, nullptr, std::nullopt, host);
        // No name means that the label is not created at all, rather than created empty.
        QVERIFY(!bare->teacherLabel());
        QCOMPARE(controls->teacherLabel()->text(), QStringLiteral("أحمد المدرب"));
    }

    // --- the learning page ---

    void addresses_data() {
        // addressOf turns a lesson's content into a playable address, or into nothing when it is
        // refused. In this table only http and https addresses and empty content are accepted.
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << address("https", "cdn.example.com/a.mp4") << true;
        QTest::newRow("http with a query, unchanged") << address("http", "h/v.mp4?t=1") << true;
        // Empty content is not an error: it gives a placeholder video, which addresses() expects
        // on the test server's own origin.
        QTest::newRow("empty: the placeholder") << QString() << true;
        QTest::newRow("a file") << address("file", "/etc/passwd") << false;
        QTest::newRow("another scheme") << address("smb", "server/share/v.mp4") << false;
        QTest::newRow("no scheme") << QStringLiteral("videos/a.mp4") << false;
    }
    void addresses() {
        QFETCH(QString, content);
        QFETCH(bool, accepted);
        const std::optional<QUrl> url = CourseLearningScreen::addressOf(content);
        // Comes before any use of the url: on a mismatch QCOMPARE returns, so an empty optional is
        // not read below.
        QCOMPARE(url.has_value(), accepted);
        // Comparing the full text proves that the address, including a query such as ?t=1, comes
        // through unchanged.
        if (accepted && !content.isEmpty()) QCOMPARE(url->toString(), content);
        if (content.isEmpty()) QVERIFY(url->toString().startsWith(m_server->origin()));
    }

    void playsTheFirstLessonWithOurControls() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(page);
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Player);
        QVERIFY(page->player()->controls()->isVisible());
        // A first picture proves only decoding; an advancing position proves that the lesson plays
        // by itself.
        QVERIFY(AppFixture::waitFor([page] { return page->video()->position() > 0; }));
        QCOMPARE(page->lessonTitle()->text(), QStringLiteral("الدرس 1: تعريف المفاهيم"));
        QCOMPARE(page->teacherName()->text(), QStringLiteral("أحمد المدرب"));
        // 45 s identifies the first lesson's file, since the second one lasts 20 s.
        QCOMPARE(page->video()->duration(), 45'000);
        QVERIFY(page->panel()->row(0, 0)->isCurrent());
        // Only the unit that holds the current lesson starts expanded.
        QVERIFY(page->panel()->isUnitExpanded(0));
        QVERIFY(!page->panel()->isUnitExpanded(1));
        QVERIFY(page->isWide());
        // Narrow: the panel goes under the player, without its close button.
        app.resize({420, 800});
        QVERIFY(AppFixture::waitFor([page] { return !page->isWide(); }));
        QVERIFY(!page->panel()->closeButton()->isVisible());
        // The picture keeps 16:9 in whole pixels. For a page 420 wide this is 3780 / 16, cut to
        // 236.
        QCOMPARE(page->playerArea()->height(), int(page->width() * 9 / 16));
    }

    void switchingLessonsLeavesNothingPlayingBehind() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        // A QPointer turns null when its object is deleted, which is how the release of the old
        // video is noticed further down.
        QPointer<LessonVideo> first = page->video();
        QVERIFY(AppFixture::waitFor([&] { return first->isPlaying(); }));

        AppFixture::click(page->panel()->row(0, 1));
        // Checked straight after the click: loading has to begin within it, as the ignored tap
        // below depends on that state.
        QVERIFY(page->isVideoLoading());
        QVERIFY(!first->isPlaying()); // silent while the next one prepares
        // A row tapped while loading is ignored.
        AppFixture::click(page->panel()->row(1, 0));
        // Still unit 0, lesson 1: the tap on the second unit's lesson changed nothing and was not
        // queued for later.
        QCOMPARE(page->currentUnit(), 0);
        QCOMPARE(page->currentLesson(), 1);
        QVERIFY(waitForLesson(page));
        QPointer<LessonVideo> second = page->video();
        QVERIFY(second != first);
        QCOMPARE(second->duration(), 20'000);
        // The first is released once the second is ready; until then it never played again.
        QVERIFY(AppFixture::waitFor([&] { return first.isNull(); }));
        // The search covers the whole page, so a forgotten video or player anywhere in it would
        // show up as a second match.
        QCOMPARE(page->findChildren<LessonVideo *>().size(), 1);
        QCOMPARE(page->findChildren<LessonPlayer *>().size(), 1);
        // The playing row again does nothing.
        AppFixture::click(page->panel()->row(0, 1));
        QVERIFY(!page->isVideoLoading());
        // The same object as before, so the lesson was not prepared again and playback was not
        // interrupted.
        QCOMPARE(page->video(), second.data());
        QCOMPARE(page->lessonTitle()->text(), QStringLiteral("الدرس 2: أمثلة محلولة"));
    }

    void aVideoThatFailsShowsTheErrorAndARetry_data() {
        QTest::addColumn<QString>("content");
        // Tells the two failures apart: a missing file is asked for and not found, while a file
        // address is refused before any request goes out.
        QTest::addColumn<bool>("requested");
        // A plain marker, which the test body turns into a full address on the running server.
        QTest::newRow("missing on the server") << QStringLiteral("missing") << true;
        QTest::newRow("not http") << address("file", "/tmp/lesson.mp4") << false;
    }
    void aVideoThatFailsShowsTheErrorAndARetry() {
        QFETCH(QString, content);
        QFETCH(bool, requested);
        signInStudent();
        AppFixture app;
        const QString third = content == u"missing" ? video("lesson-missing.mp4") : content;
        CourseLearningScreen *page = openLearning(app, course(third));
        QVERIFY(waitForLesson(page));
        // Drops the first lesson's requests, so the log starts at the click on the failing lesson.
        m_server->clearRequests();
        AppFixture::click(page->panel()->row(1, 0));
        QVERIFY(waitForLesson(page));
        // waitForLesson also returns on an error, so the outcome has to be checked here.
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Error);
        QVERIFY(page->playerArea()->message()->isVisible());
        QCOMPARE(page->playerArea()->message()->text(), PlayerArea::kVideoError);
        QVERIFY(page->playerArea()->retryButton()->isVisible());
        QCOMPARE(m_server->requests(QStringLiteral("/uploads/seed/lesson-missing.mp4")).size() > 0,
                 requested);
        // A retry tries again.
        QSignalSpy attempts(page, &CourseLearningScreen::lessonReady);
        AppFixture::click(page->playerArea()->retryButton());
        QVERIFY(AppFixture::waitFor([&] { return attempts.count() == 1; }));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Error);
        // The panel stays usable: another lesson plays.
        AppFixture::click(page->panel()->row(0, 0));
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Player);
    }

    // A stream that breaks while it plays is opened again where it was, once; breaking again
    // shows the error. (The break is the media player's own error signal, as a pipeline sends it.)
    void aBrokenStreamIsReopenedOnceWhereItWas() {
        // Seeks to 12 s, breaks the stream, and expects a new video at the same place; a second
        // break of that lesson has to end in the error instead.
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        QPointer<LessonVideo> first = page->video();
        first->seek(12'000);
        QVERIFY(AppFixture::waitFor([&] { return first->position() >= 12'000; }));
        // Emits the error on the real QMediaPlayer inside the video, so the page's own handling
        // runs. The QVERIFY in here leaves only the lambda, not the test.
        const auto breakStream = [](LessonVideo *video) {
            auto *player = video->findChild<QMediaPlayer *>();
            QVERIFY(player);
            Q_EMIT player->errorOccurred(QMediaPlayer::ResourceError,
                                         QStringLiteral("Internal data stream error."));
        };
        breakStream(first);
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Player);
        QPointer<LessonVideo> second = page->video();
        // A different object shows that the stream was really opened again and that the broken
        // video was not just left running.
        QVERIFY(second && second != first);
        QVERIFY(AppFixture::waitFor([&] { return second->position() >= 12'000; }));
        // Unlike a return to a remembered lesson, the reopening happens without telling the user.
        QVERIFY(!page->playerArea()->resumeNotice()->isVisible());
        QVERIFY(AppFixture::waitFor([&] { return first.isNull(); }));

        breakStream(second);
        // Waits for the error itself, because the area may still show the player for a moment
        // after the break.
        QVERIFY(
            AppFixture::waitFor([&] { return page->playerArea()->showing() == PlayerArea::Showing::Error; }));
        // After giving up, the page keeps no video, so nothing is left that could play on behind
        // the error.
        QVERIFY(!page->video());
        // Another lesson has its own reopening.
        AppFixture::click(page->panel()->row(0, 1));
        QVERIFY(waitForLesson(page));
        // The first lesson has used up its one reopening, yet this lesson gets through its own
        // first break, so the allowance is not shared across the page.
        breakStream(page->video());
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Player);
    }

    void withoutALessonTheAreaSaysSo_data() {
        QTest::addColumn<bool>("emptyCurriculum");
        QTest::newRow("no units") << true;
        QTest::newRow("a first unit without lessons") << false;
    }
    void withoutALessonTheAreaSaysSo() {
        QFETCH(bool, emptyCurriculum);
        signInStudent();
        AppFixture app;
        // Prepending the empty unit moves the usual units to indexes 1 and 2, so row(1, 0) further
        // down is the first lesson, not the third.
        CourseRoute::LearningArguments arguments = course();
        if (emptyCurriculum)
            arguments.curriculum.clear();
        else
            arguments.curriculum.prepend(CourseUnitModel(QStringLiteral("قريباً"), {}));
        CourseLearningScreen *page = openLearning(app, arguments);
        // With no lesson to prepare there is no picture to wait for, so the test waits for the
        // page to come to rest.
        QVERIFY(AppFixture::waitUntilIdle());
        QVERIFY(!page->isVideoLoading());
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::NoLesson);
        QCOMPARE(page->playerArea()->message()->text(), PlayerArea::kNoLesson);
        QVERIFY(!page->video());
        // Without units there is no row to click, so the rest applies only to the other case.
        if (emptyCurriculum) return;
        // A lesson of a later unit can still be chosen.
        AppFixture::click(page->panel()->row(1, 0));
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->playerArea()->showing(), PlayerArea::Showing::Player);
    }

    void resumesWhereTheLessonWasLeft() {
        signInStudent();
        {
            // The first window lives in its own block and is destroyed before the second opens, so
            // only PlaybackMemory can carry the position across.
            AppFixture app;
            CourseLearningScreen *page = openLearning(app, course());
            QVERIFY(waitForLesson(page));
            page->video()->seek(12'000);
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 12'000; }));
            // Removes the learning page from the stack, an ordinary way of leaving it, after which
            // the position has to be saved.
            app.navigator()->pushAndRemoveAll(Routes::home);
            QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
        }
        const std::optional<qint64> saved = PlaybackMemory::instance().position(kCourse, kFirst);
        // The optional is tested before it is read. The value may lie above 12'000, since the
        // video kept playing after the seek.
        QVERIFY(saved && *saved >= 12'000);

        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        QVERIFY(page->playerArea()->resumeNotice()->isVisible());
        QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 12'000; }));
        // Part seconds are cut, so any saved position from 12'000 to 12'999 reads 00:12.
        QCOMPARE(page->playerArea()->resumeText()->text(), QStringLiteral("يُستأنف من 00:12"));
        AppFixture::click(page->playerArea()->fromStartButton());
        // A small allowance instead of exactly 0, because the lesson plays on after the jump.
        QVERIFY(AppFixture::waitFor([page] { return page->video()->position() < 5'000; }));
        QVERIFY(!page->playerArea()->resumeNotice()->isVisible());
    }

    // A lesson row clicked in the panel does not take the player's keys: Space pauses, the arrows
    // seek and F fills the screen, wherever the click left the focus.
    void keysWorkAfterClickingALessonRow() {
        // Sends keys to whatever has the focus after a mouse click, so a row that kept Space or
        // the arrows for itself would fail here.
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        QWidget *row = page->panel()->row(0, 1);
        AppFixture::click(row);
        QTRY_COMPARE(page->currentLesson(), 1);
        QCOMPARE(page->currentLesson(), 1);
        QVERIFY(waitForLesson(page));
        LessonVideo *video = page->video();
        QVERIFY(AppFixture::waitFor([video] { return video->isPlaying(); }));
        // Falls back to the window root when nothing has the focus, as clicking a row may leave it
        // that way.
        const auto key = [&](int k, const QString &text = {}) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app.root(), Qt::Key(k), Qt::NoModifier);
            Q_UNUSED(text)
        };
        key(Qt::Key_Space);
        QVERIFY(AppFixture::waitFor([video] { return !video->isPlaying(); }));
        // Space must only pause, not activate the clicked row or leave the page.
        QCOMPARE(app.top(), page);
        video->seek(2'000);
        // An exact position can be expected because Space has paused the video.
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 2'000; }));
        key(Qt::Key_Right);
        // 2'000 + 10'000, well inside this 20 s lesson, so the end does not cut the jump short.
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 12'000; }));
        key(Qt::Key_F);
        QVERIFY(page->player()->isFullScreen());
        key(Qt::Key_Escape);
        QVERIFY(!page->player()->isFullScreen());
        // Escape leaves full screen and stops there; the page must not be closed by the same key.
        QCOMPARE(app.top(), page);
    }

    // A lesson left for another one resumes where it was left, and the page opens again on the
    // lesson last watched in the course.
    void aLessonLeftBySwitchingResumes() {
        signInStudent();
        {
            AppFixture app;
            CourseLearningScreen *page = openLearning(app, course());
            QVERIFY(waitForLesson(page));
            // 26 s into the 45 s lesson, clear of the first and the last 10 s, so coming back to
            // it resumes.
            page->video()->seek(26'000);
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 26'000; }));
            AppFixture::click(page->panel()->row(0, 1));
            QVERIFY(waitForLesson(page));
            page->video()->seek(8'000);
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 8'000; }));
            // Going back to the first lesson within the same page has to find the position stored
            // when the row was switched.
            AppFixture::click(page->panel()->row(0, 0));
            QVERIFY(waitForLesson(page));
            QCOMPARE(page->currentLesson(), 0);
            QVERIFY(page->playerArea()->resumeNotice()->isVisible());
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 26'000; }));
            AppFixture::click(page->panel()->row(0, 1));
            QVERIFY(waitForLesson(page));
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 8'000; }));
            page->video()->seek(9'000);
            QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 9'000; }));
        }
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        QCOMPARE(page->currentUnit(), 0);
        // The arguments are the same as before, yet the page opens on the second lesson, so the
        // choice comes from what was remembered for the course.
        QCOMPARE(page->currentLesson(), 1);
        QVERIFY(AppFixture::waitFor([page] { return page->video()->position() >= 9'000; }));
    }

    void nearTheEndStartsFromTheBeginning() {
        signInStudent();
        // Written straight into the memory, which saves playing the lesson to that point. 45 - 40
        // leaves 5 s, inside the last 10, so the position is not used.
        PlaybackMemory::instance().setPosition(kCourse, kFirst, 40'000); // 5 s before the end of 45
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        // An upper limit rather than 0, because some playback has passed while waiting for the
        // first picture.
        QVERIFY(page->video()->position() < 5'000);
        QVERIFY(!page->playerArea()->resumeNotice()->isVisible());
    }

    void theLastHalfSecondRewindsAndTicksNothing() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        // Taken before the end is reached, so lessons the student had already completed do not
        // disturb the comparison.
        const QSet<QString> before = page->completedLessons();
        page->video()->seek(44'000);
        // 44'000 + 10'000 is cut to the 45'000 of the lesson, which lands exactly on the end.
        page->player()->controls()->jump(10'000); // to the end
        // Reaching the end has to stop the video and also take it back to the start, so both are
        // awaited together.
        QVERIFY(AppFixture::waitFor(
            [page] { return !page->video()->isPlaying() && page->video()->position() < 1'000; }));
        QCOMPARE(page->completedLessons(), before);
        // Proving that nothing was sent needs a pause first: a tick posted late would otherwise
        // slip past the count.
        QVERIFY(AppFixture::waitUntilIdle());
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(0));
    }

    void keysDriveThePlayer() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        LessonPlayer *player = page->player();
        LessonVideo *video = page->video();
        player->setFocus();
        // Paused first, so the positions after each jump can be compared exactly.
        video->pause();
        video->seek(2'000);
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 2'000; }));
        press(player, Qt::Key_Right);
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 12'000; }));
        press(player, Qt::Key_J);
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 2'000; }));
        // With a control focused the arrows still jump rather than move the focus.
        page->player()->controls()->fullScreenButton()->setFocus();
        // The key goes to the focused button, where an arrow would normally move the focus. The
        // position has to change by 10 s and the button has to keep the focus.
        press(page->player()->controls()->fullScreenButton(), Qt::Key_Right);
        QVERIFY(AppFixture::waitFor([video] { return video->position() == 12'000; }));
        QVERIFY(page->player()->controls()->fullScreenButton()->hasFocus());
        player->setFocus();
        // Shift with the full stop moves one step up the speed list, from 1.0 to 1.25.
        press(player, Qt::Key_Period, Qt::ShiftModifier, QStringLiteral(">"));
        QCOMPARE(video->speed(), 1.25);
        press(player, Qt::Key_M);
        QCOMPARE(video->volume(), 0.0);
        press(player, Qt::Key_M);
        // The second press brings back full volume, the level before the mute.
        QCOMPARE(video->volume(), 1.0);
        press(player, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QVERIFY(AppFixture::waitFor([video] { return video->isPlaying(); }));
        // Full screen lifts the player over the window; Escape puts it back where it was.
        press(player, Qt::Key_F);
        QVERIFY(player->isFullScreen());
        // Full screen moves the same player widget under the window root, so the video goes on
        // without being opened again.
        QCOMPARE(player->parentWidget(), app.root());
        QCOMPARE(player->geometry(), app.root()->rect());
        press(player, Qt::Key_Escape);
        QVERIFY(!player->isFullScreen());
        QCOMPARE(player->parentWidget(), page->playerArea());
        // Qt hides a widget when its parent changes, so the player has to be shown again after the
        // move back.
        QVERIFY(player->isVisible());
        // The choices outlive the page: the next lesson and the next start use them, and they
        // belong to the computer, so signing out keeps them.
        QCOMPARE(PlaybackMemory::instance().speed(), 1.25);
        // Waits for the logout coroutine to finish, so the speed is read after the account's data
        // has been dealt with.
        QCoro::waitFor(AuthHelper::logout());
        QCOMPARE(PlaybackMemory::instance().speed(), 1.25);
    }

    void aTextFieldKeepsItsKeys() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        LessonVideo *video = page->video();
        QVERIFY(AppFixture::waitFor([video] { return video->isPlaying(); }));
        // A text field placed inside the page, where its unhandled keys could reach the player.
        auto *field = new QLineEdit(page);
        field->show();
        field->setFocus();
        // On the player, k and the space toggle playback, f fills the screen and m mutes. All five
        // characters have to end up as text, and the checks below look at each of those effects.
        QTest::keyClicks(field, QStringLiteral("k f m"));
        QCOMPARE(field->text(), QStringLiteral("k f m"));
        QVERIFY(video->isPlaying());
        QVERIFY(!page->player()->isFullScreen());
        QCOMPARE(video->volume(), 1.0);
    }

    void ticksGoThroughTheProgressQueue() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        // Clicks the row's own tick control, not the row, which would open the lesson.
        AppFixture::click(page->panel()->row(1, 0)->toggle());
        // The tick shows at once, before the server has answered.
        QVERIFY(page->completedLessons().contains(QString::number(kThird)));
        QVERIFY(page->panel()->row(1, 0)->toggle()->isChecked());
        // One of three lessons is 33.3 percent, shown as the whole number 33.
        QCOMPARE(page->panel()->progressText()->text(), QStringLiteral("نسبة الإنجاز: 33%"));
        QCOMPARE(page->panel()->progressCount()->text(), QStringLiteral("1 / 3 مكتمل"));
        // The tick is sent through a queue, so the test waits for the reply before it counts
        // requests.
        QVERIFY(AppFixture::waitForReplies(kProgressPath));
        // Exactly one: a tick sent twice would be noticed here.
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(1));
        const TestServer::Json sent = m_server->lastBody(kProgressPath);
        QCOMPARE(sent["course_id"].get<qint64>(), kCourse);
        QCOMPARE(sent["lesson_id"].get<qint64>(), kThird);
        QCOMPARE(sent["completed"].get<bool>(), true);
        // Ticking chose nothing: the first lesson still plays.
        QCOMPARE(page->currentUnit(), 0);
    }

    void withoutACourseTicksStayOnThePage() {
        signInStudent();
        AppFixture app;
        CourseRoute::LearningArguments arguments = course();
        // Without a course id the ticks have no course to be posted for.
        arguments.courseId.reset();
        CourseLearningScreen *page = openLearning(app, arguments);
        QVERIFY(waitForLesson(page));
        AppFixture::click(page->panel()->row(0, 1)->toggle());
        QVERIFY(page->completedLessons().contains(QString::number(kSecond)));
        // Gives a wrongly queued tick time to go out, so the count of 0 means something.
        QVERIFY(AppFixture::waitUntilIdle());
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(0));
    }

    void thePanelClosesAndOpensFromItsTab() {
        signInStudent();
        AppFixture app;
        CourseLearningScreen *page = openLearning(app, course());
        QVERIFY(waitForLesson(page));
        page->panel()->closeButton()->click();
        // The state changes at once, while the tab appears only after the panel has made room,
        // hence the wait on the next line.
        QVERIFY(!page->isPanelOpen());
        QVERIFY(AppFixture::waitFor([page] { return page->panelTab()->isVisible(); }));
        QCOMPARE(page->panelHolder()->isVisible(), false);
        AppFixture::click(page->panelTab());
        // The holder has to regain its full width and the tab has to go, so a panel that opened
        // only partly would not pass.
        QVERIFY(AppFixture::waitFor([page] {
            return page->panelHolder()->width() == LearningContentPanel::kWidth &&
                   !page->panelTab()->isVisible();
        }));
    }
};

// As the class with Q_OBJECT is declared in this .cpp, its moc output has to be included at the
// end, after the class.
QTEST_MAIN(TestLessonPlayer)
#include "tst_lesson_player.moc"
