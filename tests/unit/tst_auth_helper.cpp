/*
 * Checks how a member's session is kept in memory, in the preferences and in the secure store, and
 * how sign-in, start-up loading and sign-out move values between them. That state is shared by the
 * whole process, so init() wipes it before each test and no test builds on another. QCoro::waitFor
 * blocks until a coroutine has finished, so the assertions see completed writes. Slots ending in
 * _data supply the rows for the slot of the same name.
 */
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_cache_helper.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using Opt = std::optional<QString>;

class TestAuthHelper : public QObject {
    Q_OBJECT

    AuthHelper::SignIn instructor(Opt photo, Opt bio, Opt specialty) {
        // Token, email and status are not filled in here; a test that needs one sets it on the
        // returned value before signing in.
        AuthHelper::SignIn data;
        data.id = QStringLiteral("7");
        data.name = QStringLiteral("Huda");
        data.phone = QStringLiteral("0790000000");
        data.role = Roles::captain;
        data.photo = photo;
        data.bio = bio;
        data.specialty = specialty;
        return data;
    }

private Q_SLOTS:
    void initTestCase() { TestEnvironment::init(); }
    // Qt Test runs this before each data row too, not just before each function. The token removal
    // is awaited so that it cannot still be running when the test signs in.
    void init() {
        TestEnvironment::resetState();
        QCoro::waitFor(SecureCacheHelper().removeData());
    }

    void profileCompleteness_data() {
        QTest::addColumn<QString>("role");
        // The columns hold optionals so that a row can tell an absent value, Opt(), from an empty
        // one, Opt("").
        QTest::addColumn<Opt>("photo");
        QTest::addColumn<Opt>("bio");
        QTest::addColumn<Opt>("specialty");
        QTest::addColumn<bool>("complete");
        const Opt photo = QStringLiteral("/uploads/a.png");
        QTest::newRow("instructor complete") << Roles::captain << photo << Opt("Bio") << Opt("Maths") << true;
        // Text made of whitespace counts as missing, so "  " fails just as an absent value would.
        // The specialty row below does the same with a space and a tab.
        QTest::newRow("blank bio") << Roles::captain << photo << Opt("  ") << Opt("Maths") << false;
        QTest::newRow("teacher without photo")
            << Roles::teacher << Opt() << Opt("Bio") << Opt("Maths") << false;
        QTest::newRow("empty photo") << Roles::captain << Opt("") << Opt("Bio") << Opt("Maths") << false;
        QTest::newRow("blank specialty") << Roles::teacher << photo << Opt("Bio") << Opt(" \t") << false;
        // Completeness depends on the role: a student needs none of the three fields, while a
        // captain or teacher lacking one of them is incomplete.
        QTest::newRow("student always complete") << Roles::student << Opt() << Opt() << Opt() << true;
    }
    void profileCompleteness() {
        QFETCH(QString, role);
        QFETCH(Opt, photo);
        QFETCH(Opt, bio);
        QFETCH(Opt, specialty);
        QFETCH(bool, complete);
        auto data = instructor(photo, bio, specialty);
        // Replaces the captain role that instructor() fills in.
        data.role = role;
        QCoro::waitFor(AuthHelper::login(data));
        // The fallback is the opposite of the expected value, so a flag that was never written
        // fails the row. For "blank bio" the fallback is true and only a stored false passes.
        QCOMPARE(Preferences::flag(QStringLiteral("is_profile_complete"), !complete), complete);
    }

    void loginStoresFieldsAndToken() {
        // The spy is attached before the sign-in so that it catches the role change; the whole
        // sign-in must emit it exactly once.
        QSignalSpy roleChanged(AuthHelper::roleNotifier(), &TextNotifier::changed);
        auto data = instructor(QStringLiteral("p.png"), QStringLiteral("b"), QStringLiteral("s"));
        data.token = QStringLiteral("secret-token");
        data.email = QStringLiteral("h@example.com");
        QCoro::waitFor(AuthHelper::login(data));

        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::role(), Opt(Roles::captain));
        QCOMPARE(AuthHelper::roleNotifier()->value(), Opt(Roles::captain));
        QCOMPARE(roleChanged.count(), 1);
        QCOMPARE(Preferences::text(QStringLiteral("user_id")), Opt("7"));
        QCOMPARE(Preferences::text(QStringLiteral("user_email")), Opt("h@example.com"));
        // The copy in memory may be absent, but if there is one it must match. The secure store on
        // the next line has to hold the token either way.
        QVERIFY(!AuthHelper::token() || AuthHelper::token() == Opt("secret-token"));
        QCOMPARE(QCoro::waitFor(SecureCacheHelper().getData()), Opt("secret-token"));
        // The token is never mirrored in the preferences.
        for (const QString &key : Preferences::store().allKeys())
            QVERIFY2(Preferences::store().value(key).toString() != QLatin1String("secret-token"),
                     qPrintable(key));
    }

    // A sign-in without a status must leave the earlier one in place, both in memory and in the
    // preferences. Only the logout at the end clears it.
    void statusKeptWhenSignInGivesNone() {
        auto first = instructor({}, {}, {});
        first.status = Statuses::pending;
        QCoro::waitFor(AuthHelper::login(first));
        QVERIFY(AuthHelper::isPendingOtp());

        QCoro::waitFor(AuthHelper::login(instructor({}, {}, {})));
        QCOMPARE(AuthHelper::status(), Opt(Statuses::pending));
        QCOMPARE(Preferences::text(QStringLiteral("user_status")), Opt(Statuses::pending));

        QCoro::waitFor(AuthHelper::logout());
        QCOMPARE(AuthHelper::status(), Opt());
    }

    void isPendingOtpOnlyForExactText_data() {
        QTest::addColumn<Opt>("status");
        QTest::addColumn<bool>("pending");
        QTest::newRow("pending") << Opt(Statuses::pending) << true;
        QTest::newRow("active") << Opt(Statuses::active) << false;
        // The status is compared as it stands, without trimming: one trailing space is enough to
        // make it not pending.
        QTest::newRow("padded") << Opt(Statuses::pending + QLatin1Char(' ')) << false;
        QTest::newRow("absent") << Opt() << false;
    }
    void isPendingOtpOnlyForExactText() {
        QFETCH(Opt, status);
        QFETCH(bool, pending);
        auto data = instructor({}, {}, {});
        // The "absent" row relies on the reset between rows, because a sign-in without a status
        // would keep the one stored by the row before.
        data.status = status;
        QCoro::waitFor(AuthHelper::login(data));
        QCOMPARE(AuthHelper::isPendingOtp(), pending);
    }

    // Start-up loading happens once. Calling init() first uses that load up, so the reads at the
    // end have nothing left that could pick up the keys written back.
    void logoutClearsEveryKeyAndDoesNotReload() {
        QCoro::waitFor(AuthHelper::init()); // as at start-up
        auto data = instructor(QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("s"));
        data.token = QStringLiteral("t");
        QCoro::waitFor(AuthHelper::login(data));
        // Keys of other features and the saved locale go too.
        Preferences::setText(QStringLiteral("saved_phone"), QStringLiteral("0791111111"));
        Preferences::setFlag(QStringLiteral("remember_me"), true);
        Preferences::setText(QStringLiteral("locale"), QStringLiteral("ar"));
        Preferences::setFlag(QStringLiteral("fav_course_3"), true);

        QCoro::waitFor(AuthHelper::logout());
        // Logout empties the whole preferences store rather than a list of session keys, so a
        // value that has to survive it cannot be kept there.
        QVERIFY(Preferences::store().allKeys().isEmpty());
        QCOMPARE(QCoro::waitFor(SecureCacheHelper().getData()), Opt());
        QCOMPARE(AuthHelper::roleNotifier()->value(), Opt());

        // Something writing the old state back must not be picked up: init() does not reload.
        Preferences::setFlag(QStringLiteral("is_logged_in"), true);
        Preferences::setText(QStringLiteral("user_id"), QStringLiteral("7"));
        QVERIFY(!QCoro::waitFor(AuthHelper::isLoggedIn()));
        QCOMPARE(QCoro::waitFor(AuthHelper::getMemberId()), Opt());
    }

    // The preferences are filled before init(), as an earlier run would leave them, but without
    // is_profile_complete. Loading has to work it out from the role and the three fields: a
    // teacher with "x.png", "bio" and "physics" is complete, so true is stored.
    void initLoadsOnceAndComputesCompletenessOnce() {
        Preferences::setFlag(QStringLiteral("is_logged_in"), true);
        Preferences::setText(QStringLiteral("user_role"), Roles::teacher);
        Preferences::setText(QStringLiteral("user_id"), QStringLiteral("9"));
        Preferences::setText(QStringLiteral("user_photo"), QStringLiteral("x.png"));
        Preferences::setText(QStringLiteral("user_bio"), QStringLiteral("bio"));
        Preferences::setText(QStringLiteral("user_specialty"), QStringLiteral("physics"));
        QCoro::waitFor(AuthHelper::init());
        QVERIFY(AuthHelper::initialised());
        QCOMPARE(AuthHelper::roleNotifier()->value(), Opt(Roles::teacher));
        QCOMPARE(Preferences::flag(QStringLiteral("is_profile_complete"), false), true);
        QCOMPARE(QCoro::waitFor(AuthHelper::getMemberId()), Opt("9"));
        QCOMPARE(QCoro::waitFor(AuthHelper::getMemberId()), Opt("9")); // reading leaves the field
        QCOMPARE(AuthHelper::memberId(), Opt("9"));
    }

    // A captain without photo, bio and specialty would be worked out as incomplete. Reading true
    // after init() therefore shows that a flag already present is kept.
    void existingCompletenessIsNotRecomputed() {
        Preferences::setFlag(QStringLiteral("is_logged_in"), true);
        Preferences::setText(QStringLiteral("user_role"), Roles::captain);
        Preferences::setFlag(QStringLiteral("is_profile_complete"), true); // stale: nothing else stored
        QCoro::waitFor(AuthHelper::init());
        QCOMPARE(Preferences::flag(QStringLiteral("is_profile_complete"), false), true);
    }

    void updatePhoto() {
        QCoro::waitFor(AuthHelper::login(instructor(QStringLiteral("old"), {}, {})));
        // Attached after the sign-in, so its role change is not counted and the final count covers
        // the photo updates alone.
        QSignalSpy roleChanged(AuthHelper::roleNotifier(), &TextNotifier::changed);
        // An absent photo means no change, not removal: "old" stays. A real value replaces both
        // the copy in memory and the stored one.
        AuthHelper::updatePhoto(std::nullopt);
        QCOMPARE(AuthHelper::photo(), Opt("old"));
        AuthHelper::updatePhoto(QStringLiteral("new"));
        QCOMPARE(AuthHelper::photo(), Opt("new"));
        QCOMPARE(Preferences::text(QStringLiteral("user_photo")), Opt("new"));
        QCOMPARE(roleChanged.count(), 0);
    }
};

// No GUI is needed, only an application object for the event loop that waitFor uses. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAuthHelper)
#include "tst_auth_helper.moc"
