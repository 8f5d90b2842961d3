#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/system_theme_probe.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <memory>

class QApplication;
class QWidget;

// The program's light and dark theme: a QPalette and one application style sheet generated from
// the palette, plus the current colours for widgets that paint themselves. The theme follows the
// operating system's light/dark setting; a change cross-fades the windows over 200 ms.
class AppTheme : public QObject {
    Q_OBJECT
public:
    static constexpr int kCrossFadeMs = 200;

    static AppTheme *instance();

    // Registers the shipped fonts with the font database. Idempotent; the first call costs about
    // 10 ms, most of it the font system starting.
    static void loadFonts();

    // How much apply() does at once. The program starts its first page with the palette alone and
    // registers the fonts and parses the style sheet (about 20 ms together) once that page is on
    // its way, with finishStyling(), before its window is shown: nothing is measured or polished
    // against the style sheet before that.
    enum class Styling { Complete, PaletteFirst };

    // Sets the application font and style, chooses light or dark from the system, installs the
    // theme and starts following system changes; with Styling::Complete, also loads the fonts and
    // the style sheet.
    static void apply(QApplication &app, Styling styling = Styling::Complete);
    // The fonts and the style sheet, after apply(app, Styling::PaletteFirst). Idempotent.
    static void finishStyling();

    // The two themes, built on each request.
    static QPalette lightTheme() { return paletteFor(ThemeColors::light()); }
    static QPalette darkTheme() { return paletteFor(ThemeColors::dark()); }
    static QPalette paletteFor(const ThemeColors &colors);
    static QString styleSheetFor(const ThemeColors &colors);

    bool isDark() const { return m_colors.isDark; }
    const ThemeColors &colors() const { return m_colors; }

    // Installs the light or dark theme (cross-fading visible windows when animate is set).
    void setDark(bool dark, bool animate = true);
    // Asks the probe again and switches when the answer changed.
    void refreshFromSystem(bool animate = true);
    // Replaces the system probe (tests).
    void setProbe(std::unique_ptr<SystemThemeProbe> probe);

Q_SIGNALS:
    // The colours changed: widgets that paint themselves repaint.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppTheme();
    void install(const ThemeColors &colors);
    // The style sheet derives a field's placeholder colour from its text colour at half strength,
    // too faint to read: every text field gets the theme's hint colour once polished.
    void applyHint(QWidget *widget) const;
    void crossFadeWindows();
    QPalette platformPalette();
    void scheduleRefresh();

    ThemeColors m_colors = ThemeColors::light();
    std::unique_ptr<SystemThemeProbe> m_probe;
    bool m_installed = false;
    bool m_styleSheetOn = false;
    bool m_applying = false;
    bool m_refreshQueued = false;
};
