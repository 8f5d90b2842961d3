#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {
class FakeProbe : public SystemThemeProbe {
public:
    explicit FakeProbe(bool *dark)
        : m_dark(dark) {}
    bool prefersDark(const QPalette &) const override { return *m_dark; }

private:
    bool *m_dark;
};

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
        qunsetenv("TILVARA_THEME");
        AppFixture::initProcess();
    }

    void cleanup() {
        AppTheme::instance()->setProbe(nullptr);
        AppTheme::instance()->setDark(false, false);
    }

    void shippedFontsResolve() {
        QVERIFY(QFontDatabase::families().contains(AppTypography::family));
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
        QTest::newRow("forced light over dark")
            << QStringLiteral("LIGHT") << QColor(0x20, 0x20, 0x20) << false;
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
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x1A, 0x1A, 0x2E));
        QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(0xB2, 0xBE, 0xC3));
        QCOMPARE(theme->colors().fieldFill, QColor(0x16, 0x21, 0x3E));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#16213e")));

        // Asking again with the same answer changes nothing.
        theme->refreshFromSystem(false);
        QCOMPARE(changed.count(), 1);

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
        theme->refreshFromSystem(false);

        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        dark = true;
        QEvent themeChange(QEvent::ThemeChange);
        QCoreApplication::sendEvent(window.windowHandle(), &themeChange);
        // The refresh is queued; run it without giving the fade's own timer a chance to end it.
        for (int i = 0; i < 100 && !theme->isDark(); ++i)
            QCoreApplication::processEvents();
        QVERIFY(theme->isDark());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("ThemeFadeOverlay")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QWidget *>(QStringLiteral("ThemeFadeOverlay")), 10000);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
