#include "core/theme/app_style.h"

#include <QStyle>

namespace AppStyle {

namespace {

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

} // namespace

void setTone(QWidget *widget, Tone tone) {
    setStyleProperty(widget, "tone", toneName(tone));
}

void setVariant(QWidget *widget, const char *variant) {
    setStyleProperty(widget, "variant", variant);
}

} // namespace AppStyle
