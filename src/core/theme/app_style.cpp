/*
 * Marks widgets for the application style sheet by writing dynamic properties on them, and
 * polishes them again so that the matching rules take hold at once. Fonts are handled apart: the
 * chosen font is stored in a property of the widget, and one event filter shared by these widgets
 * compares it with the font in use after an event that may have replaced it.
 */
#include "core/theme/app_style.h"

#include <QEvent>
#include <QFont>
#include <QVariant>

#include <QStyle>

namespace AppStyle {

namespace {

// These strings must match the tone selectors in AppTheme::styleSheetFor letter for letter; a new
// tone needs a rule there as well.
const char *toneName(Tone tone) {
    switch (tone) {
    case Tone::Main:
        return "main";
    case Tone::Secondary:
        return "secondary";
    case Tone::Primary:
        return "primary";
    case Tone::Faint:
        return "faint";
    case Tone::OnColor:
        return "onColor";
    case Tone::Error:
        return "error";
    case Tone::Accent:
        return "accent";
    }
    return "main";
}

void setStyleProperty(QWidget *widget, const char *name, const char *value) {
    if (!widget) return;
    widget->setProperty(name, QString::fromLatin1(value));
    // A dynamic property is matched when the widget is polished: polish again after a change.
    if (widget->style()) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

// Puts a kept font back whenever something else replaced it.
class FontKeeper : public QObject {
public:
    static FontKeeper *instance() {
        static FontKeeper *keeper = new FontKeeper; // lives as long as the process
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::Polish) {
            auto *widget = static_cast<QWidget *>(watched);
            const QVariant kept = widget->property(kKeptFont);
            if (kept.isValid() && widget->font() != kept.value<QFont>())
                QMetaObject::invokeMethod(
                    widget,
                    [widget] {
                        // Read again because setFont may have stored another font while this call
                        // waited in the queue.
                        const QVariant font = widget->property(kKeptFont);
                        if (font.isValid() && widget->font() != font.value<QFont>())
                            widget->setFont(font.value<QFont>());
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }

public:
    static constexpr const char *kKeptFont = "_tilvara_keptFont";
};

} // namespace

void setFont(QWidget *widget, const QFont &font) {
    if (!widget) return;
    // Stored before the font is set, so the FontChange event this raises is compared with the new
    // font, not the previous one.
    widget->setProperty(FontKeeper::kKeptFont, QVariant::fromValue(font));
    widget->setFont(font);
    if (!widget->property("_tilvara_fontKept").toBool()) {
        widget->setProperty("_tilvara_fontKept", true);
        widget->installEventFilter(FontKeeper::instance());
    }
}

void setTone(QWidget *widget, Tone tone) {
    setStyleProperty(widget, "tone", toneName(tone));
}

void setVariant(QWidget *widget, const char *variant) {
    setStyleProperty(widget, "variant", variant);
}

} // namespace AppStyle
