/*
 * Turns one set of colours, light or dark, into the application's palette and style sheet and
 * keeps both in step with the system theme. apply asks the probe which theme is preferred; install
 * stores the colours, hands them to Qt and emits changed(). From then on an application-wide event
 * filter queues a refresh when the system theme changes. The flag m_applying marks the theme's own
 * changes, so that the filter does not answer them with another refresh. An animated change first
 * covers the visible windows with snapshots that fade out over the new colours.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_proxy_style.h"
#include "core/theme/app_typography.h"
#include "core/theme/course_style_rules.h"
#include "core/theme/dashboard_style_rules.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Drops the alpha: a half-transparent black comes out as plain #000000. Colours that must stay
// translucent go through one of the three helpers below.
QString hex(const QColor &c) {
    return c.name(QColor::HexRgb);
}

// With an alpha of 0 to 255.
QString rgba8(const QColor &c, int alpha) {
    // The error colour with alpha 26 gives "rgba(192, 57, 43, 26)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The colour with an alpha of 0 to 1, spelled #AARRGGBB.
QString argb(QColor c, float alpha) {
    // The colour is passed by value, so setting the alpha leaves the caller's ThemeColors
    // untouched.
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

QString rgba(const QColor &c, qreal alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(int(alpha * 255));
}

// A snapshot of a window in its old colours, fading out over the window in its new ones.
class ThemeFadeOverlay : public QWidget {
public:
    // Being a child of the window, the overlay is destroyed with it if the window closes for good
    // during the fade; otherwise it deletes itself when the animation ends. Nobody has to keep a
    // pointer to it.
    ThemeFadeOverlay(QWidget *window, QPixmap snapshot)
        : QWidget(window)
        , m_snapshot(std::move(snapshot)) {
        setObjectName(QStringLiteral("ThemeFadeOverlay"));
        // Clicks pass through to the controls underneath, so the window stays usable during the
        // fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background of its own, the widget lets the new colours show through as the
        // snapshot's opacity falls.
        setAttribute(Qt::WA_NoSystemBackground);
        // Taken once: the overlay does not follow a window that is resized during the fade.
        setGeometry(window->rect());
        auto *fade = new QVariantAnimation(this);
        fade->setDuration(AppTheme::kCrossFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // Each step of the animation stores the opacity and asks for a repaint; paintEvent does
        // the blending.
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        // A child added to a window that is already visible stays hidden until it is shown. It is
        // then raised above its siblings, so that it covers the whole content.
        show();
        raise();
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_snapshot);
    }

private:
    QPixmap m_snapshot;
    qreal m_opacity = 1.0;
};

// False for null and for objects that are not widgets. The event filter relies on this: the three
// classes all derive from QWidget, so a true answer makes its static_cast valid.
bool isTextField(const QObject *object) {
    return qobject_cast<const QLineEdit *>(object) || qobject_cast<const QPlainTextEdit *>(object) ||
           qobject_cast<const QTextEdit *>(object);
}

// The page chrome and the content pages' own pieces. They come after the general rules: a variant
// rule of the same weight as a general state rule (QPushButton:hover) wins by coming later.
QString pageChromeRules(const ThemeColors &c) {
    // White at 16 percent, which lightens a banner whatever its colour is. The hovered or focused
    // back button and the breadcrumb pill share it.
    const QString onColorTint = argb(c.onPrimary, 0.16f);
    QString css;
    // The back button and the breadcrumb pill on a coloured banner.
    css +=
        QStringLiteral("QToolButton[variant=\"bannerIcon\"] { border-radius: 20px; }"
                       "QToolButton[variant=\"bannerIcon\"]:hover { background: %1; border: none; }"
                       "QToolButton[variant=\"bannerIcon\"]:focus { background: %1; border: 2px solid %2; }"
                       "QLabel[variant=\"bannerPill\"] { color: %2; background: %1; border-radius: 14px;"
                       " padding: 5px 14px; }")
            .arg(onColorTint, hex(c.onPrimary));
    // A file's cover: the type badge on the coloured panel; the details: an icon in a tinted circle.
    css += QStringLiteral("QWidget[variant=\"badge\"] { background: %1; border-radius: 14px; }"
                          "QLabel[variant=\"iconCircle\"] { background: %2; border-radius: 22px; }")
               .arg(argb(c.onPrimary, 0.18f), argb(c.primary, c.isDark ? 0.25f : 0.08f));
    // The rows of a header pop-up menu; a row that signs out is in the error colour.
    const QString hoverTint = argb(c.primary, 0.08f);
    // On focus the border takes its room from the padding: 10 and 16 pixels without a border
    // become 8 and 14 with a 2 pixel one, so the label does not move. The other focus rules here
    // do the same sum; change a padding and its focus rule together. The error rule names two
    // properties, which makes it weigh more than the plain menu item rule and win over its text
    // colour.
    css +=
        QStringLiteral("QPushButton[variant=\"menuItem\"] { color: %1; text-align: left; padding: 10px 16px;"
                       " border: none; background: transparent; }"
                       "QPushButton[variant=\"menuItem\"]:hover { background: %2; }"
                       "QPushButton[variant=\"menuItem\"]:focus { background: %2; border: 2px solid %5;"
                       " padding: 8px 14px; }"
                       "QPushButton[variant=\"menuItem\"][tone=\"error\"] { color: %3; }"
                       "QFrame[variant=\"menuDivider\"] { background: %4; margin: 0 12px; }")
            .arg(hex(c.textMain), hoverTint, hex(c.errorText), hex(c.divider), hex(c.focusRing));
    // The header: its page links (the current page's filled), the text link to sign in and the
    // small filled button to sign up.
    css += QStringLiteral(
               "QPushButton[variant=\"headerLink\"] { color: %1; background: transparent; border: none;"
               " border-radius: 10px; padding: 8px 16px; }"
               "QPushButton[variant=\"headerLink\"]:hover { background: %2; }"
               "QPushButton[variant=\"headerLink\"]:focus { background: %2; border: 2px solid %6;"
               " padding: 6px 14px; }"
               "QPushButton[variant=\"headerLink\"][selected=\"true\"] { color: %3; background: %4; }"
               "QPushButton[variant=\"headerLink\"][selected=\"true\"]:focus { border-color: %8; }"
               "QPushButton[variant=\"headerTextButton\"] { color: %7; background: transparent; border: none;"
               " border-radius: 10px; padding: 8px 12px; }"
               "QPushButton[variant=\"headerTextButton\"]:hover { background: %2; }"
               "QPushButton[variant=\"headerTextButton\"]:focus { background: %2; border: 2px solid %6;"
               " padding: 6px 10px; }"
               "QPushButton[variant=\"headerButton\"] { color: %3; background: %4; border: none;"
               " border-radius: 10px; padding: 8px 16px; }"
               "QPushButton[variant=\"headerButton\"]:hover { background: %5; }"
               "QPushButton[variant=\"headerButton\"]:focus { background: %5; border: 2px solid %8;"
               " padding: 6px 14px; }")
               .arg(hex(c.textMain), hoverTint, hex(c.onPrimary), hex(c.primary), hex(c.primary.darker(120)),
                    hex(c.focusRing), hex(c.primaryText), hex(c.amber));
    // The footer's small print and its link.
    css += QStringLiteral(
               "QLabel[variant=\"footerNote\"] { color: %1; }"
               "QPushButton[variant=\"footerLink\"] { color: %2; background: transparent; border: none;"
               " border-radius: 8px; padding: 6px; }"
               "QPushButton[variant=\"footerLink\"]:hover { text-decoration: underline; }"
               "QPushButton[variant=\"footerLink\"]:focus { text-decoration: underline; border: 2px solid %3;"
               " padding: 4px; }")
               .arg(hex(c.textSecondary), hex(c.accentText), hex(c.focusRing));
    // The small text buttons in the notification panel's top and bottom rows.
    css += QStringLiteral(
               "QPushButton[variant=\"panelAction\"] { color: %1; background: transparent; border: none;"
               " padding: 8px 10px; border-radius: 8px; }"
               "QPushButton[variant=\"panelAction\"]:hover { background: %2; }"
               "QPushButton[variant=\"panelAction\"]:focus { background: %2; border: 2px solid %3;"
               " padding: 6px 8px; }")
               .arg(hex(c.primaryText), hoverTint, hex(c.focusRing));
    // Home: the grey stand-in for a missing section picture, and the phone number's amber pill
    // (dark text in both themes, like the pill it sits on).
    css += QStringLiteral("QLabel[variant=\"picturePlaceholder\"] { background: %1; border-radius: 8px; }"
                          "QLabel[variant=\"pill\"] { background: %2; color: %3; border-radius: 22px; }")
               .arg(hex(c.fieldBorder), hex(c.amber), hex(QColor(AppColors::textMainLight)));
    // The name above an opinion.
    css += QStringLiteral("QLabel[variant=\"authorName\"] { color: %1; }").arg(hex(c.accentText));
    return css;
}

} // namespace

// Sets every colour of the struct. dark() starts from this set, so a value given here also holds
// in the dark theme unless it is replaced there.
ThemeColors ThemeColors::light() {
    ThemeColors c;
    c.isDark = false;
    c.primary = QColor(AppColors::primary);
    c.onPrimary = QColor(AppColors::white);
    c.secondary = QColor(AppColors::secondary);
    c.error = QColor(AppColors::error);
    c.success = QColor(AppColors::success);
    c.amber = QColor(AppColors::amber);
    c.primaryText = QColor(AppColors::primary);
    // A dark brown in place of the amber, which as text on the light page would reach less than
    // 2:1.
    c.accentText = QColor(0x8A, 0x5A, 0x00);
    c.errorText = QColor(AppColors::error);
    // The ring is drawn in the brand colour here, but in amber in the dark theme, where the brand
    // blue would be lost.
    c.focusRing = QColor(AppColors::primary);
    c.textMain = QColor(AppColors::textMainLight);
    c.textSecondary = QColor(AppColors::textSecondary);
    c.hint = QColor(0x6B, 0x74, 0x78); // 4.5:1 on the page and on white fields
    c.pageBackground = QColor(AppColors::pageBackgroundLight);
    // Cards and fields are both white, so a field on a card is told apart by its border alone.
    c.surface = QColor(AppColors::white);
    c.fieldFill = QColor(AppColors::white);
    c.fieldBorder = QColor(AppColors::fieldBorder);
    c.divider = QColor(AppColors::dividerLight);
    c.icon = QColor(AppColors::textMainLight);
    // Black at 138 of 255, about 54 percent. The dark theme keeps it.
    c.barrier = QColor(0, 0, 0, 138);
    // The highlight is the lighter of the two, as it is in the dark theme's pair.
    c.shimmerBase = QColor(0xE0, 0xE0, 0xE0);
    c.shimmerHighlight = QColor(0xF5, 0xF5, 0xF5);
    return c;
}

// Starts from the light colours and replaces what has to differ. The fills (primary, secondary,
// error, success, amber), the text on them and the barrier stay the same in both themes. A colour
// added to ThemeColors keeps its light value here until it gets a line of its own.
ThemeColors ThemeColors::dark() {
    ThemeColors c = light();
    c.isDark = true;
    c.textMain = QColor(AppColors::textMainDark);
    // The brand blue still fills buttons, but as text on the dark page or cards it would read at
    // less than 2:1, hence this lighter blue.
    c.primaryText = QColor(0x7F, 0xB3, 0xE6);
    // Amber can be text here, since the background is dark; the light theme needs its brown
    // instead.
    c.accentText = QColor(AppColors::amber);
    // The light theme's grey reads at 3:1 on the dark surfaces; this one at 5.4:1 or more.
    c.textSecondary = QColor(0x8F, 0x9B, 0xA0);
    c.hint = QColor(0x8A, 0x97, 0x9B);
    c.errorText = QColor(0xF0, 0x8A, 0x7E);
    c.focusRing = QColor(AppColors::amber);
    c.pageBackground = QColor(AppColors::pageBackgroundDark);
    c.surface = QColor(AppColors::surfaceDark);
    // The same as the surface, as in the light theme, so the border has to carry the field's edge
    // on a card.
    c.fieldFill = QColor(AppColors::surfaceDark);
    // Lines that separate, not lines that glare: the light theme's border grey is 12:1 on navy.
    c.divider = QColor(0x2C, 0x3A, 0x5A);
    c.fieldBorder = QColor(0x6B, 0x7F, 0xA3); // a field's edge still reads at 3.9:1
    c.icon = QColor(AppColors::textMainDark);
    c.shimmerBase = QColor(0x22, 0x30, 0x4F);
    c.shimmerHighlight = QColor(0x2E, 0x3D, 0x5E);
    return c;
}

// The probe is set from the start and setProbe never leaves it null, so the other methods use it
// without a check.
AppTheme::AppTheme()
    : m_probe(std::make_unique<SystemThemeProbe>()) {}

AppTheme *AppTheme::instance() {
    static AppTheme *theme = new AppTheme; // lives as long as the process
    return theme;
}

// Called from both apply and finishStyling, in either order; the fonts are registered the first
// time only.
void AppTheme::loadFonts() {
    static bool loaded = false;
    if (loaded) return;
    // Set before the loading starts, so a font that fails is reported once and not tried again on
    // a later call.
    loaded = true;
    static const char *const files[] = {"Tajawal-Regular.ttf", "Tajawal-Medium.ttf", "Tajawal-Bold.ttf",
                                        "Tajawal-ExtraBold.ttf"};
    for (const char *file : files) {
        const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(file);
        // addApplicationFont returns -1 on failure. That is no reason to stop: the warning is
        // logged, the other weights are still tried and Qt picks a substitute for the text.
        if (QFontDatabase::addApplicationFont(path) < 0)
            qWarning("AppTheme: could not load font %s", qPrintable(path));
    }
    // The product name's display face is not shipped with the program.
    QFont::insertSubstitution(AppTypography::displayFamily, AppTypography::family);
}

// Sets up style, font and colours at program start. With Styling::Complete the fonts and the style
// sheet come at once; otherwise the program starts with the palette alone, and finishStyling adds
// the rest later. The sheet flag has to be set before install runs, because install reads it to
// decide whether to write the sheet.
void AppTheme::apply(QApplication &app, Styling styling) {
    if (styling == Styling::Complete) {
        loadFonts();
        instance()->m_styleSheetOn = true;
    }
    // If Qt cannot create Fusion it returns null, and the style in use stays. QApplication takes
    // ownership of the new style, which in turn owns the Fusion instance.
    if (!qobject_cast<AppProxyStyle *>(QApplication::style()))
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(new AppProxyStyle(fusion));
    QApplication::setFont(AppTypography::bodyMedium());
    AppTheme *theme = instance();
    // The preference is read before install puts our palette over the platform's. On the first
    // call m_installed is still false, so platformPalette can hand over the application palette as
    // it is.
    const bool dark = theme->m_probe->prefersDark(theme->platformPalette());
    theme->install(ThemeColors::forDark(dark));
    // The flag goes up only after the first install, because setDark and platformPalette take it
    // to mean that our colours are in place. The filter is added once, and as it sits on the
    // application it sees the events of all objects in the main thread.
    if (!theme->m_installed) {
        theme->m_installed = true;
        app.installEventFilter(theme);
    }
}

// Adds what a start without Styling::Complete left out. It writes the sheet from the colours
// install last stored, so apply comes first.
void AppTheme::finishStyling() {
    loadFonts();
    AppTheme *theme = instance();
    // Nothing to do if the sheet is already on. Without a QApplication the flag stays down, so a
    // later call can still turn the sheet on.
    if (theme->m_styleSheetOn || !qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    theme->m_styleSheetOn = true;
    // Setting the sheet polishes the widgets again and may raise palette events; the flag keeps
    // the event filter from reading them as a system change.
    theme->m_applying = true;
    qApp->setStyleSheet(styleSheetFor(theme->m_colors));
    theme->m_applying = false;
}

// Maps the theme to Qt's palette roles, for whatever is painted from the palette and not from the
// style sheet, and for the time before the sheet is on. It only computes; install is what puts the
// result in force.
QPalette AppTheme::paletteFor(const ThemeColors &c) {
    QPalette p;
    p.setColor(QPalette::Window, c.pageBackground);
    p.setColor(QPalette::WindowText, c.textMain);
    p.setColor(QPalette::Base, c.fieldFill);
    p.setColor(QPalette::AlternateBase, c.pageBackground);
    // Tool tips are inverted: the text colour becomes the background and the page colour the text.
    p.setColor(QPalette::ToolTipBase, c.textMain);
    p.setColor(QPalette::ToolTipText, c.pageBackground);
    p.setColor(QPalette::PlaceholderText, c.hint);
    p.setColor(QPalette::Text, c.textMain);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.textMain);
    p.setColor(QPalette::BrightText, c.onPrimary);
    p.setColor(QPalette::Light, c.surface.lighter(120));
    p.setColor(QPalette::Midlight, c.fieldBorder);
    p.setColor(QPalette::Mid, c.fieldBorder.darker(115));
    p.setColor(QPalette::Dark, c.textSecondary);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 80));
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    // Visited links get the same colour, so a link does not change once it has been opened.
    p.setColor(QPalette::Link, c.primaryText);
    p.setColor(QPalette::LinkVisited, c.primaryText);
    // setColor without a group writes all groups, the disabled one included. The faded text must
    // therefore come after the general roles, or they would overwrite it. The 0.38 matches the
    // disabled text in the style sheet.
    QColor disabledText = c.textMain;
    disabledText.setAlphaF(0.38f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// Builds the whole sheet from the given colours alone, so equal colours give equal text. The order
// of the blocks matters: between rules of equal weight the later one wins. The inserted values
// contain no percent sign, so a second arg call finds only its own placeholder; the field block
// needs this to fill %10 after %1 to %9. The divider block matches frame shapes by number: 4 is
// QFrame::HLine and 5 is QFrame::VLine.
QString AppTheme::styleSheetFor(const ThemeColors &c) {
    const QString primary = hex(c.primary);
    const QString onPrimary = hex(c.onPrimary);
    QString css;
    // Filled buttons (the default), text buttons and outlined buttons.
    css += QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 12px;"
                          " padding: 16px 24px; }"
                          "QPushButton:hover { background-color: %3; }"
                          "QPushButton:pressed { background-color: %4; }"
                          "QPushButton:focus { border: 2px solid %5; padding: 14px 22px; }"
                          "QPushButton:disabled { background-color: %6; color: %7; }")
               .arg(primary, onPrimary, hex(c.primary.lighter(125)), hex(c.primary.darker(120)), hex(c.amber),
                    rgba(c.textMain, 0.12), rgba(c.textMain, 0.38));
    // Every state keeps the button's size. The outlined variant has 15 pixels of padding and a 1
    // pixel border, on focus 14 and 2, which makes 16 both times; the text variant goes from 8
    // without a border to 6 and 2. The hover tint is the fill colour at 8 percent, while label and
    // outline use the readable primaryText.
    css +=
        QStringLiteral(
            "QPushButton[variant=\"text\"] { background-color: transparent; color: %1; padding: 8px 12px; }"
            "QPushButton[variant=\"text\"]:hover { background-color: %2; }"
            "QPushButton[variant=\"text\"]:focus { border: 2px solid %3; padding: 6px 10px; }"
            "QPushButton[variant=\"text\"]:disabled { background-color: transparent; color: %4; }"
            "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %1;"
            " border: 1px solid %1; padding: 15px 23px; }"
            "QPushButton[variant=\"outlined\"]:hover { background-color: %2; }"
            "QPushButton[variant=\"outlined\"]:focus { border: 2px solid %3; padding: 14px 22px; }"
            "QPushButton[variant=\"outlined\"]:disabled { color: %4; border-color: %4; }")
            .arg(hex(c.primaryText), rgba(c.primary, 0.08), hex(c.focusRing), rgba(c.textMain, 0.38));
    // The default for all tool buttons. The banner's back button replaces parts of it by its
    // variant, whose attribute selector weighs more than the bare class name.
    css += QStringLiteral("QToolButton { background-color: transparent; border: none; border-radius: 8px;"
                          " padding: 4px; color: %1; }"
                          "QToolButton:hover { background-color: %2; }"
                          "QToolButton:focus { border: 2px solid %3; padding: 2px; }")
               .arg(hex(c.textMain), rgba(c.textMain, 0.08), hex(c.focusRing));
    // Input fields: inner spacing 16 on every side including the border.
    css += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {"
               " background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 15px;"
               " selection-background-color: %5; selection-color: %6; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
               " QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %4; padding: 14px; }"
               "QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"], QTextEdit[error=\"true\"],"
               " QComboBox[error=\"true\"] { border: 1px solid %7; padding: 15px; }"
               "QLineEdit[error=\"true\"]:focus, QPlainTextEdit[error=\"true\"]:focus,"
               " QTextEdit[error=\"true\"]:focus, QComboBox[error=\"true\"]:focus { border: 2px solid %7;"
               " padding: 14px; }"
               "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled {"
               " color: %8; }"
               "QComboBox QAbstractItemView { background-color: %9; color: %2; border: 1px solid %3;"
               " selection-background-color: %10; selection-color: %2; }")
               .arg(hex(c.fieldFill), hex(c.textMain), hex(c.fieldBorder), hex(c.focusRing), primary,
                    onPrimary, hex(c.errorText), rgba(c.textMain, 0.38), hex(c.surface))
               .arg(rgba(c.primary, 0.12));
    // A field embedded in a control that draws its own frame (CustomTextField).
    css += QStringLiteral(
               "QLineEdit[embedded=\"true\"], QLineEdit[embedded=\"true\"]:focus,"
               " QLineEdit[embedded=\"true\"][error=\"true\"] { background: transparent; border: none;"
               " padding: 0px; border-radius: 0px; color: %1; }")
               .arg(hex(c.textMain));
    // Once the sheet styles the box, it has to supply the arrow too. The picture is the same in
    // both themes; only the position and the sizes are set here.
    css +=
        QStringLiteral("QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                       " width: 24px; border: none; }"
                       "QComboBox::down-arrow { image: url(:/assets/icons/combo_arrow.svg); width: 20px;"
                       " height: 20px; }");
    // Dividers.
    css += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; background-color: %1; max-height: 1px;"
                          " min-height: 1px; }"
                          "QFrame[frameShape=\"5\"] { border: none; background-color: %1; max-width: 1px;"
                          " min-width: 1px; }")
               .arg(hex(c.divider));
    // Scroll bars: thin, rounded, no arrows.
    css += QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
               "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }"
               "QScrollBar::handle:hover { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
               .arg(rgba(c.textSecondary, 0.45), rgba(c.textSecondary, 0.75));
    // Pop-up menus and tool tips.
    css += QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3; padding: 6px; }"
                          "QMenu::item { padding: 8px 16px; border-radius: 8px; }"
                          "QMenu::item:selected { background-color: %4; color: %5; }"
                          "QMenu::item:disabled { color: %6; }"
                          "QMenu::separator { height: 1px; background: %7; margin: 4px 8px; }"
                          "QToolTip { background-color: %2; color: %1; border: none; padding: 6px 8px; }")
               .arg(hex(c.surface), hex(c.textMain), hex(c.fieldBorder), rgba(c.primary, 0.10), primary,
                    rgba(c.textMain, 0.38), hex(c.divider));
    // The track of the progress bar is the bar's own amber at a fifth of its strength, so both
    // parts follow one colour. Their corner radius is the same, which keeps the filled part inside
    // the rounded ends.
    css +=
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; padding: 8px; border: none;"
                       " border-bottom: 1px solid %3; }"
                       "QProgressBar { border: none; border-radius: 4px; background-color: %4;"
                       " text-align: center; color: %2; }"
                       "QProgressBar::chunk { border-radius: 4px; background-color: %5; }")
            .arg(hex(c.pageBackground), hex(c.textMain), hex(c.divider), rgba(c.amber, 0.2), hex(c.amber));
    // Text tones (AppStyle::setTone) and the plain divider line.
    css += QStringLiteral("*[tone=\"main\"] { color: %1; }"
                          "*[tone=\"secondary\"] { color: %2; }"
                          "*[tone=\"primary\"] { color: %3; }"
                          "*[tone=\"faint\"] { color: %4; }"
                          "*[tone=\"onColor\"] { color: %5; background: transparent; }"
                          "QWidget[variant=\"divider\"] { background: %6; }"
                          "*[tone=\"error\"], QPushButton[tone=\"error\"] { color: %7; }"
                          "*[tone=\"accent\"] { color: %8; }")
               .arg(hex(c.textMain), hex(c.textSecondary), hex(c.primaryText), rgba(c.onPrimary, 0.6),
                    hex(c.onPrimary), hex(c.divider), hex(c.errorText), hex(c.accentText));
    // Check boxes: a box that reads at 3:1 on the page in either theme, filled with the brand
    // colour when ticked, and the theme's ring around box and label while focused (the room for
    // the ring is kept, so the focus does not move the label).
    css +=
        QStringLiteral("QCheckBox { color: %1; spacing: 8px; padding: 2px 4px; border: 2px solid transparent;"
                       " border-radius: 8px; }"
                       "QCheckBox:focus { border-color: %2; }"
                       "QCheckBox:disabled { color: %3; }"
                       "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %4;"
                       " border-radius: 4px; background-color: %5; }"
                       "QCheckBox::indicator:hover { border-color: %6; }"
                       "QCheckBox::indicator:checked { background-color: %6; border-color: %6;"
                       " image: url(:/assets/icons/check_box_mark_%7.svg); }"
                       "QCheckBox::indicator:disabled { border-color: %3; background-color: transparent; }")
            .arg(hex(c.textMain), hex(c.focusRing), rgba(c.textMain, 0.45), hex(c.textSecondary),
                 hex(c.fieldFill), hex(c.primaryText),
                 c.isDark ? QStringLiteral("dark") : QStringLiteral("light"));
    // Choice chips (a filter's options): the chosen one filled with the brand colour.
    css += QStringLiteral(
               "QPushButton[variant=\"chip\"] { background-color: %1; color: %2; border: 1px solid %3;"
               " border-radius: 16px; padding: 6px 16px; font-weight: 500; }"
               "QPushButton[variant=\"chip\"]:checked { background-color: %4; color: %5; border-color: %4;"
               " font-weight: 700; }"
               "QPushButton[variant=\"chip\"]:focus { border: 2px solid %6; padding: 5px 15px; }"
               "QPushButton[variant=\"chip\"]:disabled { color: %7; }")
               .arg(rgba(c.textMain, 0.06), hex(c.textMain), hex(c.fieldBorder), hex(c.primary),
                    hex(c.onPrimary), hex(c.focusRing), rgba(c.textMain, 0.45));
    // A button whose action is under way: grey, with a spinner in place of its label.
    css += QStringLiteral("QPushButton[variant=\"busy\"], QPushButton[variant=\"busy\"]:hover {"
                          " background-color: %1; color: %2; }")
               .arg(hex(QColor(0x9E, 0x9E, 0x9E)), onPrimary);
    // A filled button for what cannot be undone.
    css += QStringLiteral("QPushButton[variant=\"danger\"] { background-color: %1; color: %2; }"
                          "QPushButton[variant=\"danger\"]:hover { background-color: %3; }")
               .arg(hex(c.error), onPrimary, hex(c.error.darker(110)));
    // One box of a one-time code: white in both themes, the code in the brand colour.
    css += QStringLiteral("QLineEdit[variant=\"codeBox\"] { background-color: %1; color: %2;"
                          " border: 1px solid %3; border-radius: 12px; padding: 0px; }"
                          "QLineEdit[variant=\"codeBox\"]:focus { border: 2px solid %2; padding: 0px; }")
               .arg(hex(QColor(AppColors::white)), primary, hex(c.fieldBorder));
    // A scroll that lets the surface beneath it show through (inside dialogs and cards).
    css += QStringLiteral("QScrollArea[variant=\"clear\"], QScrollArea[variant=\"clear\"] > QWidget > QWidget"
                          " { background: transparent; }");
    // A tinted tile behind an icon, and a warning box.
    css +=
        QStringLiteral("QLabel[variant=\"iconTile\"] { background-color: %1; border-radius: 16px; }"
                       "QWidget[variant=\"warning\"] { background-color: %2; border: 1px solid %3;"
                       " border-radius: 12px; }"
                       "QWidget[variant=\"offline\"] { background-color: %2; border-bottom: 1px solid %3; }")
            .arg(rgba8(c.primary, 26), rgba8(c.error, AppColors::warningWashAlpha), rgba8(c.error, 90));
    // These three sets come last, so they win over general rules of equal weight. Among themselves
    // the same holds: a course rule beats an equal dashboard rule, and that one an equal page
    // chrome rule. Moving a line here can change how a widget looks without any error.
    css += pageChromeRules(c);
    css += dashboardStyleRules(c);
    css += courseStyleRules(c);
    return css;
}

// Does nothing if the wanted theme is already showing, which spares a full restyle and a needless
// changed(). Before the first apply the comparison is skipped, since the stored colours have not
// been put in force yet.
void AppTheme::setDark(bool dark, bool animate) {
    if (m_installed && dark == m_colors.isDark) return;
    // Has to come before install: the snapshots must show the windows in their old colours.
    if (animate) crossFadeWindows();
    install(ThemeColors::forDark(dark));
}

// Asks the system again. If the answer is the theme already in use, setDark returns early and
// nothing fades.
void AppTheme::refreshFromSystem(bool animate) {
    setDark(m_probe->prefersDark(platformPalette()), animate);
}

// Takes ownership of the probe; null brings back the standard one. The theme does not change here:
// the new probe is first asked at the next apply or refreshFromSystem.
void AppTheme::setProbe(std::unique_ptr<SystemThemeProbe> probe) {
    m_probe = probe ? std::move(probe) : std::make_unique<SystemThemeProbe>();
}

// The one place where colours are put in force. They are stored first, so that code that runs
// during the palette and sheet changes already reads the new ones, and changed() comes last, when
// Qt's side is finished. Without a QApplication there is nothing to style, but the colours are
// still stored and the signal is still sent.
void AppTheme::install(const ThemeColors &colors) {
    m_colors = colors;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_applying = true;
        QApplication::setPalette(paletteFor(colors));
        // With the sheet still off only the palette changes; finishStyling later writes the sheet
        // from the stored colours.
        if (m_styleSheetOn) qApp->setStyleSheet(styleSheetFor(colors));
        // A field that was given its own hint colour no longer takes that role from the
        // application palette, so each one is updated by hand. applyHint passes over everything
        // that is not a text field.
        for (QWidget *widget : QApplication::allWidgets())
            applyHint(widget);
        // Lowered before the signal, so that slots connected to changed() do not run with the
        // filter's guard still up.
        m_applying = false;
    }
    Q_EMIT changed();
}

// Covers the windows with pictures of themselves; the caller then changes the colours underneath.
// The overlays run and remove themselves.
void AppTheme::crossFadeWindows() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Hidden or empty windows have nothing to fade, and tool tips and pop-up windows simply
        // switch to the new colours.
        if (!window->isVisible() || window->width() <= 0 || window->height() <= 0 ||
            window->windowType() == Qt::ToolTip || window->windowType() == Qt::Popup)
            continue;
        // grab() paints the window together with its children. If an earlier fade is still
        // running, its overlay is in the picture too, so the new fade starts from what the user
        // sees at that moment.
        new ThemeFadeOverlay(window, window->grab());
    }
}

// Returns the palette the platform would give without ours, for the probe to judge. Before the
// first install the application palette is still untouched and can be returned directly; without a
// QApplication a default palette has to do.
QPalette AppTheme::platformPalette() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return QPalette();
    if (!m_installed) return QApplication::palette();
    // Our own palette hides the platform's: drop it for a moment to read what lies beneath.
    m_applying = true;
    // The flag stays up across both setPalette calls. Otherwise the event filter would take them
    // for a system change and queue a refresh, which would come back here and queue the next one,
    // without end.
    const QPalette ours = QApplication::palette();
    // An empty palette withdraws the one we set, so the next read gives the platform's own
    // colours. Ours must be put back before returning, because the caller may find that the theme
    // has not changed and install nothing.
    QApplication::setPalette(QPalette());
    const QPalette platform = QApplication::palette();
    QApplication::setPalette(ours);
    m_applying = false;
    return platform;
}

// Merges a burst of events into one refresh: a theme change may be reported for several windows
// and for the application as well, and only the first report starts the timer.
void AppTheme::scheduleRefresh() {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    // A timer of zero runs once control is back in the event loop, so the palette is not swapped
    // while Qt is still delivering the event that led here.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a system change arriving during it can queue
        // another.
        m_refreshQueued = false;
        refreshFromSystem(true);
    });
}

// Gives a text field the theme's hint colour. install calls it for existing widgets, and the event
// filter after a field is polished, since polishing can replace the field's palette.
void AppTheme::applyHint(QWidget *widget) const {
    if (!isTextField(widget)) return;
    // Works on a copy of the field's own palette, so its other roles keep their values.
    QPalette palette = widget->palette();
    // Leaves the palette alone when the colour is already right, which saves a palette change and
    // a repaint for each field.
    if (palette.color(QPalette::Active, QPalette::PlaceholderText) == m_colors.hint) return;
    palette.setColor(QPalette::PlaceholderText, m_colors.hint);
    widget->setPalette(palette);
}

// Does two separate jobs: it restores the hint colour of a freshly polished text field, and it
// notices changes of the system theme. The first one runs even while m_applying is set, because
// our own sheet change is what polishes many fields.
bool AppTheme::eventFilter(QObject *watched, QEvent *event) {
    // The style polishes a widget when the widget itself handles this event, after the filters.
    if (event->type() == QEvent::Polish && isTextField(watched))
        QMetaObject::invokeMethod(
            this,
            [this, widget = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                // The queued call is tied to the theme object, which is never destroyed, so it
                // also runs for a field deleted in the meantime. The QPointer is null then and the
                // field is skipped.
                if (widget) applyHint(widget);
            },
            Qt::QueuedConnection);
    if (!m_applying) {
        const auto type = event->type();
        // A theme change counts only when it reaches a QWindow, and a palette change only when it
        // reaches the application object; the same events at other objects are ignored.
        if ((type == QEvent::ThemeChange && watched->isWindowType()) ||
            (type == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()))
            scheduleRefresh();
    }
    // The base class returns false, so no event is held back from its receiver.
    return QObject::eventFilter(watched, event);
}
