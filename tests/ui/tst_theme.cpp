/*
 * Checks that the application theme follows the platform's light or dark preference and that the
 * choice reaches fonts, palette, style sheet and drawn widgets. The switching tests install a
 * probe driven by a local flag on the process-wide theme object, flip the flag and ask for a
 * refresh, either directly or by a platform event. Theme and environment override outlive a single
 * test, so cleanup() goes back to light and the override is unset again after use. The check box
 * test works on rendered pixels and compares contrast ratios instead of exact colours.
 */
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

namespace {
// Answers from a flag that belongs to the test, so the answer can change after the probe has been
// handed over. It keeps just the pointer: the flag must live as long as the probe may be asked.
class FakeProbe : public SystemThemeProbe {
public:
    explicit FakeProbe(bool *dark)
        : m_dark(dark) {}
    bool prefersDark(const QPalette &) const override { return *m_dark; }

private:
    bool *m_dark;
};

// Builds a platform palette in which the window colour is the one thing set, the input the real
// probe is judged by.
QPalette paletteWithWindow(const QColor &colour) {
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    return palette;
}
} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Comes before the application is set up, so that an override left in the caller's shell
        // cannot choose the theme.
        qunsetenv("TILVARA_THEME");
        AppFixture::initProcess();
    }

    void cleanup() {
        // The probe goes first: it points at a local variable of the test that has just returned
        // and must not be asked again. Going back to light then gives the next test a known start,
        // which switchingInstallsPaletteAndStyleSheet() needs to count its first refresh as a
        // change.
        AppTheme::instance()->setProbe(nullptr);
        AppTheme::instance()->setDark(false, false);
    }

    void shippedFontsResolve() {
        QVERIFY(QFontDatabase::families().contains(AppTypography::family));
        // QFontInfo reports the font that was really matched, not the one requested, so a silent
        // fallback to a system font fails here.
        QCOMPARE(QFontInfo(AppTypography::h1()).family(), AppTypography::family);
        QCOMPARE(QFontInfo(AppTypography::bodySmall()).family(), AppTypography::family);
        // The product name's display family is not shipped: it must still land on our font.
        QCOMPARE(QFontInfo(QFont(AppTypography::displayFamily)).family(), AppTypography::family);
    }

    void probeChoosesTheme_data() {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QColor>("platformWindow");
        QTest::addColumn<bool>("dark");
        QTest::newRow("no override, light platform") << QString() << QColor(Qt::white) << false;
        QTest::newRow("no override, dark platform") << QString() << QColor(0x20, 0x20, 0x20) << true;
        QTest::newRow("forced dark over light") << QStringLiteral("dark") << QColor(Qt::white) << true;
        // Upper case shows that the override is matched regardless of case: "LIGHT" wins over the
        // dark 0x20 grey and gives false.
        QTest::newRow("forced light over dark")
            << QStringLiteral("LIGHT") << QColor(0x20, 0x20, 0x20) << false;
        // An unknown word counts as no override, so the dark window colour decides and the answer
        // is true.
        QTest::newRow("unknown value ignored") << QStringLiteral("blue") << QColor(0x20, 0x20, 0x20) << true;
    }

    void probeChoosesTheme() {
        QFETCH(QString, env);
        QFETCH(QColor, platformWindow);
        QFETCH(bool, dark);
        if (env.isEmpty())
            qunsetenv("TILVARA_THEME");
        else
            qputenv("TILVARA_THEME", env.toUtf8());
        // The real probe gets a palette made here, which keeps the machine's own colours out of
        // the result.
        QCOMPARE(SystemThemeProbe().prefersDark(paletteWithWindow(platformWindow)), dark);
        qunsetenv("TILVARA_THEME");
    }

    void switchingInstallsPaletteAndStyleSheet() {
        bool dark = true;
        AppTheme *theme = AppTheme::instance();
        theme->setProbe(std::make_unique<FakeProbe>(&dark));
        QSignalSpy changed(theme, &AppTheme::changed);

        theme->refreshFromSystem(false);
        QVERIFY(theme->isDark());
        // The test starts in light, so the dark answer is one transition and one signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x1A, 0x1A, 0x2E));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0xB2, 0xBE, 0xC3));
        QCOMPARE(theme->colors().fieldFill, QColor(0x16, 0x21, 0x3E));
        // The sheet carries colours as lower-case hex, so 0x16, 0x21, 0x3E appears as #16213e. Its
        // absence after the switch back to light shows that the sheet is replaced and not added
        // to.
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#16213e")));

        // Asking again with the same answer changes nothing.
        theme->refreshFromSystem(false);
        QCOMPARE(changed.count(), 1);

        // The probe reads through its pointer, so the next refresh sees the new value without
        // another setProbe().
        dark = false;
        theme->refreshFromSystem(false);
        QVERIFY(!theme->isDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF8, 0xF9, 0xFA));
        QCOMPARE(theme->colors().divider, QColor(0xEC, 0xF0, 0xF1));
        QVERIFY(!qApp->styleSheet().contains(QStringLiteral("#16213e")));
    }

    // The system switching to dark while the program runs: the window follows, cross-fading.
    void systemChangeCrossFades() {
        bool dark = false;
        AppTheme *theme = AppTheme::instance();
        theme->setProbe(std::make_unique<FakeProbe>(&dark));
        // Settles on light before the window exists, so that the later dark answer is a real
        // change with something to fade from.
        theme->refreshFromSystem(false);

        QWidget window;
        window.resize(400, 300);
        window.show();
        // windowHandle() is null until the native window has been created, so the window has to be
        // up before the event can be sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        dark = true;
        QEvent themeChange(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
        // The refresh is queued; run it without giving the fade's own timer a chance to end it.
        for (int i = 0; i < 100 && !theme->isDark(); ++i)
            QCoreApplication::processEvents();
        QVERIFY(theme->isDark());
        // Finding the overlay right after the switch proves that a fade began. Without this check
        // the wait below would also pass if no overlay had ever been made.
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("ThemeFadeOverlay")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QWidget *>(QStringLiteral("ThemeFadeOverlay")), 10000);
    }

    // A check box reads in either theme: its empty box at 3:1 on the window, and the theme's ring
    // round it while it has the focus. The style's own dotted frame is never drawn: the ring is
    // the focus indicator.
    void checkBoxFollowsTheThemeWithItsRingOnly_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void checkBoxFollowsTheThemeWithItsRingOnly() {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark, false);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        // A second focusable widget ahead of the check box, so that the box need not take the
        // focus when the window opens and the first grab can show it without a ring.
        auto *field = new QLineEdit(&window);
        auto *box = new QCheckBox(QStringLiteral("تذكرني"), &window);
        layout->addWidget(field);
        layout->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor ground = window.palette().color(QPalette::Window);

        // The place of the indicator is asked from the style, because it depends on the layout
        // direction, which is right to left here.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY(!indicator.isEmpty());
        const QImage plain = box->grab().toImage();
        // A contrast ratio is at least 1, so 1 is the neutral start for a maximum. One pixel at
        // 3:1 is enough: a thin outline passes even when the inside of the box has the window's
        // colour.
        qreal edge = 1;
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                edge = std::max(edge, Contrast::ratio(QColor(plain.pixel(x, y)), ground));
        QVERIFY2(edge >= 3.0, qPrintable(QString::number(edge)));

        // Keyboard focus needs an active window. The tab reason makes it look like keyboard
        // navigation, which a style may draw differently from a click.
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(box->hasFocus());
        const QImage ringed = box->grab().toImage();
        // The loop reads both images at the same coordinates, so their sizes have to agree first.
        QCOMPARE(ringed.size(), plain.size());
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (Contrast::ratio(QColor(ringed.pixel(x, y)), QColor(plain.pixel(x, y))) >= 3.0) ++changed;
        // A ring one pixel thick has about 2 * (width + height) pixels, so the bound asks for
        // roughly half of it, which leaves room for soft corners. A box of 100 by 20 needs 120
        // changed pixels out of about 236.
        QVERIFY2(changed >= plain.width() + plain.height(), qPrintable(QString::number(changed)));

        QImage canvas(40, 40, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            // The painter lives in its own block because it must have finished before the canvas
            // is compared.
            QPainter painter(&canvas);
            QStyleOptionFocusRect focus;
            focus.initFrom(box);
            // The inset leaves a 32 by 32 rectangle inside the 40 by 40 canvas, so a frame drawn a
            // little outside its rectangle would still be seen.
            focus.rect = canvas.rect().adjusted(4, 4, -4, -4);
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, box);
        }
        QImage blank(canvas.size(), canvas.format());
        blank.fill(Qt::white);
        QCOMPARE(canvas, blank);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
