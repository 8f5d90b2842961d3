#include "ui/accessibility_audit.h"

#include "core/theme/contrast.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int kOrderTolerance = 8;   // px a control may sit "behind" the previous one and still follow it
constexpr int kViewTolerance = 4;    // px of a focused control that may be cut off by its frame
constexpr int kRingMargin = 4;       // px around a control where its focus ring may be drawn
constexpr qreal kTextMinimum = 4.5;  // normal text
constexpr qreal kLargeMinimum = 3.0; // large text, icons, focus indicators

QRect rectInWindow(const QWidget *widget, const QWidget *window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of `widget` that its ancestors (scroll viewports, carousels, the window) let be seen.
QRect shownRect(const QWidget *widget, const QWidget *window) {
    QRect shown = rectInWindow(widget, window);
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (!p->isVisible()) return {};
        shown &= rectInWindow(p, window);
    }
    return shown & window->rect();
}

// The room the nearest clipping ancestors give `widget`: a control larger than its scroll viewport
// only has to fill that viewport.
QRect roomFor(const QWidget *widget, const QWidget *window) {
    QRect room = window->rect();
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        room &= rectInWindow(p, window);
    return room;
}

bool fullyShown(const QWidget *widget, const QWidget *window) {
    const QRect own = rectInWindow(widget, window);
    const QRect shown = shownRect(widget, window);
    const QRect room = roomFor(widget, window);
    return shown.width() >= std::min(own.width(), room.width()) - kViewTolerance &&
           shown.height() >= std::min(own.height(), room.height()) - kViewTolerance;
}

// The position of a control on the page as laid out, independent of how far the page has scrolled.
QRect documentRect(const QWidget *widget, const QWidget *window) {
    QRect r = rectInWindow(widget, window);
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p))
            if (area->viewport()->isAncestorOf(widget)) r.translate(0, area->verticalScrollBar()->value());
    return r;
}

QString geometryText(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool isInsideStandardControl(const QWidget *widget) {
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QAbstractScrollArea *>(p))
            return p != widget && !qobject_cast<const QScrollArea *>(p);
    return false;
}

bool isStandardControl(const QWidget *widget) {
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

bool isTextField(const QWidget *widget) {
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly() && !isInsideStandardControl(widget);
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(widget)) return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QTextEdit *>(widget)) return !edit->isReadOnly();
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

QString shortText(QString text) {
    text = text.simplified();
    if (text.size() > 40) text = text.left(38) + QStringLiteral("…");
    return text;
}

QString shownTextOf(const QWidget *widget) {
    if (auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (auto *box = qobject_cast<const QComboBox *>(widget)) return box->currentText();
    return {};
}

bool isInteractive(QAccessibleInterface *iface) {
    if (iface->state().focusable) return true;
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction()) ||
               names.contains(QAccessibleActionInterface::toggleAction()) ||
               names.contains(QAccessibleActionInterface::showMenuAction());
    }
    return false;
}

QWidget *widgetOf(QAccessibleInterface *iface) {
    for (QAccessibleInterface *i = iface; i; i = i->parent())
        if (i->object() && i->object()->isWidgetType()) return static_cast<QWidget *>(i->object());
    return nullptr;
}

// The colour seen most often in `area` of `image`: what lies behind the text or icon there.
// Colours are counted in small bins, so that a gradient (no two pixels alike) still has one, and
// the pixels of the text itself (`ink`, when given) are left out: large text in a tight label may
// cover more of it than its background does.
QColor dominantColour(const QImage &image, const QRect &area, const QColor &ink = {}) {
    struct Bin {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
    };
    QHash<QRgb, Bin> bins;
    const QRect r = area & image.rect();
    const QRgb skip = ink.isValid() ? (ink.rgb() | 0xFF000000) : 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = line[x] | 0xFF000000;
            if (skip && std::abs(qRed(p) - qRed(skip)) <= 24 && std::abs(qGreen(p) - qGreen(skip)) <= 24 &&
                std::abs(qBlue(p) - qBlue(skip)) <= 24)
                continue;
            Bin &bin = bins[qRgb(qRed(p) >> 3, qGreen(p) >> 3, qBlue(p) >> 3)];
            ++bin.count;
            bin.r += qRed(p);
            bin.g += qGreen(p);
            bin.b += qBlue(p);
        }
    }
    const Bin *best = nullptr;
    qint64 kept = 0;
    for (auto it = bins.cbegin(); it != bins.cend(); ++it) {
        kept += it.value().count;
        if (!best || it.value().count > best->count) best = &it.value();
    }
    // Nearly all of it in the text's colour: that is the background (text drawn on its own colour).
    if (skip && kept * 5 < qint64(r.width()) * r.height()) return dominantColour(image, area);
    if (!best) return QColor(Qt::white);
    return QColor(int(best->r / best->count), int(best->g / best->count), int(best->b / best->count));
}

QColor over(const QColor &colour, const QColor &background);

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// The colour the text is drawn in: `expected` (from the widget's palette) when it is drawn there;
// otherwise, for a widget that paints its own text, the drawn colour that stands out most from
// the background among those covering a few pixels (anti-aliasing only blends towards it).
QColor drawnInk(const QHash<QRgb, int> &counts, const QRect &r, const QColor &background);

QColor inkOf(const QImage &image, const QRect &area, const QColor &background, const QColor &expected) {
    QHash<QRgb, int> counts;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[line[x] | 0xFF000000];
    }
    const QRgb wanted = expected.rgb() | 0xFF000000;
    int matching = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (near(it.key(), wanted)) matching += it.value();
    if (matching >= 3 || near(wanted, background.rgb())) return expected;
    // Small anti-aliased text may never reach its full colour; a widget that paints its own text
    // in another colour than its palette's draws something that stands out more than that.
    const QColor drawn = drawnInk(counts, r, background);
    if (!drawn.isValid() || Contrast::ratio(drawn, background) <= Contrast::ratio(expected, background))
        return expected;
    return drawn;
}

// The drawn colour that stands out most from `background` among those covering a few pixels.
QColor drawnInk(const QHash<QRgb, int> &counts, const QRect &r, const QColor &background) {
    const int minimum = std::max(3, int(qint64(r.width()) * r.height() / 300));
    QColor best;
    qreal bestRatio = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < minimum || near(it.key(), background.rgb())) continue;
        const qreal ratio = Contrast::ratio(QColor::fromRgb(it.key()), background);
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = QColor::fromRgb(it.key());
        }
    }
    return best;
}

QColor drawnInk(const QImage &image, const QRect &area, const QColor &background) {
    QHash<QRgb, int> counts;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[line[x] | 0xFF000000];
    }
    return drawnInk(counts, r, background);
}

QColor over(const QColor &colour, const QColor &background) {
    const qreal a = colour.alphaF();
    if (a >= 1) return colour;
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

bool isLargeText(const QFont &font) {
    const QFontInfo info(font);
    const int px = info.pixelSize();
    return px >= 24 || (px >= 19 && info.weight() >= QFont::Bold);
}

// The colours a widget writes its text in: its palette's foreground, and any colour the rich text
// of a label names (links take the palette's link colour).
QList<QColor> textColoursOf(const QWidget *widget) {
    const QPalette palette = widget->palette();
    QList<QColor> colours;
    if (auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        colours.append(palette.color(edit->text().isEmpty() ? QPalette::PlaceholderText : QPalette::Text));
        return colours;
    }
    if (qobject_cast<const QComboBox *>(widget)) {
        colours.append(palette.color(QPalette::ButtonText));
        return colours;
    }
    colours.append(palette.color(widget->foregroundRole()));
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            if (text.contains(QLatin1String("<a "), Qt::CaseInsensitive))
                colours.append(palette.color(QPalette::Link));
            static const QRegularExpression named(
                QStringLiteral("color\\s*[:=]\\s*[\"']?(#[0-9a-fA-F]{6}|#[0-9a-fA-F]{3})"));
            for (auto it = named.globalMatch(text); it.hasNext();)
                colours.append(QColor(it.next().captured(1)));
        }
    }
    return colours;
}

// The contrast of an icon against `background`: the median over its opaque pixels, so that a
// few dark pixels of an otherwise faint icon do not carry it.
qreal iconContrast(const QImage &icon, const QColor &background) {
    QList<qreal> ratios;
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) > 160)
                ratios.append(Contrast::ratio(over(QColor::fromRgba(line[x]), background), background));
    }
    if (ratios.isEmpty()) return 21;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

bool hasShownChildren(const QWidget *widget) {
    const auto children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(),
                       [widget](const QWidget *c) { return c->isVisibleTo(widget) && !c->size().isEmpty(); });
}

// A small picture inside a button that it is made of: a label showing only a pixmap, or a leaf
// widget that paints itself (an icon tile). Photos and pictures are larger than this.
bool isIconInsideButton(const QWidget *widget) {
    constexpr int kIconMost = 64;
    if (widget->width() > kIconMost || widget->height() > kIconMost) return false;
    if (qobject_cast<const QAbstractButton *>(widget)) return false;
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        if (!label->text().trimmed().isEmpty() || label->pixmap().isNull()) return false;
    } else if (hasShownChildren(widget) || widget->layout()) {
        return false;
    }
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractButton *>(p)) return true;
    return false;
}

QScrollArea *mainScrollOf(QWidget *window) {
    QScrollArea *best = nullptr;
    qint64 bestArea = 0;
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || area->verticalScrollBar()->maximum() <= 0) continue;
        const qint64 size = qint64(area->viewport()->width()) * area->viewport()->height();
        if (size > bestArea) {
            best = area;
            bestArea = size;
        }
    }
    return best;
}

// Where a control shows that it has the focus: its own rect, or that of the frame around it that
// hands it the focus (a field drawn by its container), or, in an item view, the current item.
struct FocusArea {
    QWidget *owner;
    QRect rect;
    // Where the user works inside a control taller than its room (a text's cursor line): the
    // part that must be in view when the whole cannot be. Empty: its top.
    QRect working;
};

// The text cursor of a multi-line field, in window coordinates.
QRect cursorOf(QWidget *widget, const QWidget *window) {
    QRect cursor;
    QWidget *viewport = nullptr;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        cursor = plain->cursorRect();
        viewport = plain->viewport();
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        cursor = rich->cursorRect();
        viewport = rich->viewport();
    }
    if (!viewport) return {};
    return QRect(viewport->mapTo(window, cursor.topLeft()), cursor.size());
}

FocusArea focusAreaOf(QWidget *widget, const QWidget *window) {
    // Only a control without a frame of its own is framed by the container it hands the focus to.
    auto *edit = qobject_cast<QLineEdit *>(widget);
    const bool frameless = widget->property("embedded").toBool() || (edit && !edit->hasFrame());
    QWidget *owner = widget;
    for (QWidget *p = widget->parentWidget(); frameless && p && p != window; p = p->parentWidget())
        if (p->focusProxy() == widget) {
            owner = p;
            break;
        }
    if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->currentIndex().isValid()) {
        const QRect item = view->visualRect(view->currentIndex());
        if (!item.isEmpty())
            return {view,
                    QRect(view->viewport()->mapTo(window, item.topLeft()), item.size()) &
                        rectInWindow(view, window),
                    {}};
    }
    return {owner, rectInWindow(owner, window), cursorOf(widget, window)};
}

// Whether `area` (in window coordinates, inside `widget`) can be seen.
bool areaShown(const FocusArea &focus, const QWidget *window) {
    const QRect &area = focus.rect;
    const QRect shown = area & shownRect(focus.owner, window);
    const QRect room = roomFor(focus.owner, window);
    if (area.height() > room.height() + kViewTolerance) {
        // Taller than its room: the part being worked in is in view, or else the control fills
        // the room from its top.
        if (!focus.working.isEmpty()) return (focus.working & shown).height() >= focus.working.height() - 1;
        return shown.top() <= area.top() + kViewTolerance && shown.height() >= room.height() / 2;
    }
    return shown.width() >= std::min(area.width(), room.width()) - kViewTolerance &&
           shown.height() >= std::min(area.height(), room.height()) - kViewTolerance;
}

// The writing direction of the row two neighbouring controls sit in (a code's digit boxes run
// left to right inside a right-to-left page).
Qt::LayoutDirection rowDirection(const QWidget *a, const QWidget *b) {
    for (const QWidget *p = a->parentWidget(); p; p = p->parentWidget())
        if (p->isAncestorOf(b)) return p->layoutDirection();
    return Qt::RightToLeft;
}

QImage grabImage(QWidget *window, const QRect &rect = {}) {
    return window->grab(rect.isNull() ? window->rect() : rect)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QString describeWidget(const QWidget *widget) {
    if (!widget) return QStringLiteral("(no widget)");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += u'#' + widget->objectName();
    const QString shown = shortText(shownTextOf(widget));
    if (!shown.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(shown);
    else if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" [%1]").arg(shortText(widget->accessibleName()));
    // The nearest named ancestors say where on the page it is.
    QStringList path;
    for (const QWidget *p = widget->parentWidget(); p && path.size() < 3; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(p->objectName());
    if (!path.isEmpty()) text += QStringLiteral(" in ") + path.join(QStringLiteral(" > "));
    if (const QWidget *window = widget->window())
        text += QStringLiteral(" at ") + geometryText(rectInWindow(widget, window));
    return text;
}

AccessibilityAudit::AccessibilityAudit(QWidget *window, QString place)
    : m_window(window)
    , m_place(std::move(place)) {}

void AccessibilityAudit::fail(const QWidget *widget, const QString &rule, const QString &detail) {
    QString line = QStringLiteral("%1: %2: %3").arg(m_place, rule, describeWidget(widget));
    if (!detail.isEmpty()) line += QStringLiteral(" (%1)").arg(detail);
    if (!m_failures.contains(line)) m_failures.append(line);
}

QString AccessibilityAudit::report() const {
    return m_failures.join(u'\n');
}

void AccessibilityAudit::settle() {
    // Entrance and hover animations change what is drawn: measure once they have ended.
    const auto running = [this] {
        const auto animations = m_window->findChildren<QAbstractAnimation *>();
        return std::any_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation *a) {
            return a->state() == QAbstractAnimation::Running && a->totalDuration() >= 0;
        });
    };
    if (running()) (void)QTest::qWaitFor([&] { return !running(); }, 3000);
    QApplication::processEvents();
}

void AccessibilityAudit::runAll() {
    settle();
    checkArrivalFocus();
    checkNamesAndRoles();
    checkContrast();
    checkKeyboardWalk();
}

void AccessibilityAudit::checkArrivalFocus() {
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_window->isAncestorOf(focused))
        fail(m_window, QStringLiteral("nothing has the focus when the page opens"));
}

void AccessibilityAudit::checkNamesAndRoles() {
    // Every focusable or clickable object a screen reader finds has a name.
    QSet<QAccessibleInterface *> seen;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || depth > 60 || seen.contains(iface)) return;
        seen.insert(iface);
        const QAccessible::State state = iface->state();
        if (state.invisible) return;
        if (iface->object() != m_window && isInteractive(iface)) {
            ++m_figures.objects;
            if (iface->text(QAccessible::Name).trimmed().isEmpty()) {
                ++m_figures.unnamed;
                fail(widgetOf(iface), QStringLiteral("a focusable or clickable object has no name"),
                     QStringLiteral("role %1").arg(int(iface->role()), 0, 16));
            }
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(m_window), 0);

    static const QSet<QAccessible::Role> clickableRoles = {
        QAccessible::Button,      QAccessible::Link,    QAccessible::ListItem, QAccessible::CheckBox,
        QAccessible::RadioButton, QAccessible::PageTab, QAccessible::MenuItem, QAccessible::ButtonMenu};
    const auto widgets = m_window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || shownRect(w, m_window).isEmpty()) continue;
        if (isTextField(w) && w->isEnabled()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            const bool named = iface && !iface->text(QAccessible::Name).trimmed().isEmpty();
            const bool labelled = iface && !iface->relations(QAccessible::Label).isEmpty();
            if (!named && !labelled) fail(w, QStringLiteral("a text field has neither a name nor a label"));
            continue;
        }
        if (isStandardControl(w) || isInsideStandardControl(w)) continue;
        const bool pointer =
            w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
        const bool focusable =
            w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr;
        if (!pointer && !focusable) continue;
        if (qobject_cast<QLabel *>(w)) {
            auto *label = static_cast<QLabel *>(w);
            if (label->textInteractionFlags() & Qt::LinksAccessibleByMouse)
                fail(w, QStringLiteral("a link inside a label: screen readers cannot follow it"),
                     QStringLiteral("make it a link button"));
            continue;
        }
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface) continue;
        const QAccessible::Role role = iface->role();
        QStringList actions;
        if (QAccessibleActionInterface *a = iface->actionInterface()) actions = a->actionNames();
        const bool pressable = actions.contains(QAccessibleActionInterface::pressAction()) ||
                               actions.contains(QAccessibleActionInterface::toggleAction());
        if (!clickableRoles.contains(role) || !pressable)
            fail(w,
                 QStringLiteral(
                     "a clickable widget is not a button, link, list item or check box with a press action"),
                 QStringLiteral("role %1, actions [%2]").arg(int(role), 0, 16).arg(actions.join(u',')));
    }
}

void AccessibilityAudit::checkContrast() {
    struct Candidate {
        QWidget *widget;
        bool done = false;
    };
    QList<Candidate> candidates;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->size().isEmpty()) continue;
        if (isIconInsideButton(w)) {
            candidates.append({w});
            continue;
        }
        if (qobject_cast<QLabel *>(w)) {
            auto *label = static_cast<QLabel *>(w);
            if (label->text().trimmed().isEmpty()) continue;
        } else if (qobject_cast<QAbstractButton *>(w)) {
            // Text, an icon, or an icon it paints itself: all are measured.
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (isInsideStandardControl(w) || shownTextOf(edit).trimmed().isEmpty()) continue;
            if (edit->echoMode() != QLineEdit::Normal && !edit->text().isEmpty()) continue;
        } else if (auto *box = qobject_cast<QComboBox *>(w)) {
            if (box->currentText().trimmed().isEmpty()) continue;
        } else {
            continue;
        }
        candidates.append({w});
    }
    if (candidates.isEmpty()) return;

    auto measure = [&](QWidget *w, const QImage &image) {
        const QRect inWindow = rectInWindow(w, m_window);
        QRect inner = w->contentsRect().translated(inWindow.topLeft());
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
            qobject_cast<QComboBox *>(w))
            inner = inWindow.adjusted(3, 3, -3, -3); // inside the border and the focus ring
        const bool hasText = !shownTextOf(w).trimmed().isEmpty();
        const QColor background =
            dominantColour(image, inner, hasText ? textColoursOf(w).value(0) : QColor());
        auto *button = qobject_cast<QAbstractButton *>(w);
        if (!shownTextOf(w).trimmed().isEmpty()) {
            const qreal minimum = isLargeText(w->font()) ? kLargeMinimum : kTextMinimum;
            for (const QColor &given : textColoursOf(w)) {
                const QColor colour = inkOf(image, inner, background, over(given, background));
                const qreal ratio = Contrast::ratio(colour, background);
                if (ratio < m_figures.lowestText) {
                    m_figures.lowestText = ratio;
                    m_figures.lowestTextAt = describeWidget(w);
                }
                if (ratio + 0.005 < minimum)
                    fail(w, QStringLiteral("text contrast below %1:1").arg(minimum),
                         QStringLiteral("%1:1, %2 on %3")
                             .arg(ratio, 0, 'f', 2)
                             .arg(colour.name(), background.name()));
            }
        }
        // An icon drawn by painting rather than from an icon set: its ink against the ground.
        const auto checkDrawnIcon = [&] {
            const QColor ink = drawnInk(image, inner, background);
            const qreal ratio = ink.isValid() ? Contrast::ratio(ink, background) : 21;
            if (ratio < m_figures.lowestIcon) {
                m_figures.lowestIcon = ratio;
                m_figures.lowestIconAt = describeWidget(w);
            }
            if (ratio + 0.005 < kLargeMinimum)
                fail(w, QStringLiteral("icon contrast below 3:1"),
                     QStringLiteral("%1:1, %2 on %3")
                         .arg(ratio, 0, 'f', 2)
                         .arg(ink.name(), background.name()));
        };
        if (isIconInsideButton(w)) {
            // An icon a composite button shows through a child (a tile, an arrow).
            checkDrawnIcon();
            return;
        }
        // An icon the button paints itself (a composite one's children are measured apart).
        if (button && button->text().trimmed().isEmpty() && button->icon().isNull() &&
            !hasShownChildren(button))
            checkDrawnIcon();
        if (button && !button->icon().isNull()) {
            const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
            const QImage icon = button->icon().pixmap(button->iconSize(), mode).toImage();
            const qreal ratio = iconContrast(icon, background);
            if (ratio < m_figures.lowestIcon) {
                m_figures.lowestIcon = ratio;
                m_figures.lowestIconAt = describeWidget(w);
            }
            if (ratio + 0.005 < kLargeMinimum)
                fail(w, QStringLiteral("icon contrast below 3:1"),
                     QStringLiteral("%1:1 on %2").arg(ratio, 0, 'f', 2).arg(background.name()));
        }
    };

    // Step through the page a screen at a time so that every text is measured where it is drawn.
    QScrollArea *scroll = mainScrollOf(m_window);
    QScrollBar *bar = scroll ? scroll->verticalScrollBar() : nullptr;
    const int start = bar ? bar->value() : 0;
    const int step = scroll ? std::max(100, scroll->viewport()->height() - 60) : 1;
    for (int position = 0;; position += step) {
        if (bar) bar->setValue(std::min(position, bar->maximum()));
        QApplication::processEvents();
        const QImage image = grabImage(m_window);
        for (Candidate &c : candidates) {
            if (c.done || !c.widget || !fullyShown(c.widget, m_window) ||
                shownRect(c.widget, m_window).isEmpty())
                continue;
            c.done = true;
            measure(c.widget, image);
        }
        if (!bar || position >= bar->maximum()) break;
    }
    if (bar) bar->setValue(start);
    QApplication::processEvents();
}

void AccessibilityAudit::checkKeyboardWalk() {
    QWidget *start = QApplication::focusWidget();
    if (!start || !m_window->isAncestorOf(start)) {
        // Walk from the first control Tab reaches.
        m_window->activateWindow();
        m_window->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(m_window, Qt::Key_Tab);
        start = QApplication::focusWidget();
        if (!start || !m_window->isAncestorOf(start)) return;
    }
    if (!(start->focusPolicy() & Qt::TabFocus)) {
        // The page itself holds the arrival focus (its content came later): start from its first stop.
        QTest::keyClick(start, Qt::Key_Tab);
        start = QApplication::focusWidget();
        if (!start || !m_window->isAncestorOf(start)) return;
    }
    struct Stop {
        QWidget *widget;
        QRect document;
    };
    QList<Stop> stops;
    QWidget *current = start;
    for (int guard = 0; guard < 400; ++guard) {
        if (stops.isEmpty()) {
            // The focus a page hands out on arrival may be drawn quietly; a Tab stop's may not.
            current->clearFocus();
            current->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        }
        const auto inView = [&] { return areaShown(focusAreaOf(current, m_window), m_window); };
        if (!inView()) (void)QTest::qWaitFor(inView, 300);
        const FocusArea focus = focusAreaOf(current, m_window);
        const QRect focusArea = focus.rect;
        if (!inView())
            fail(current, QStringLiteral("a Tab stop is outside the visible area once it has the focus"),
                 QStringLiteral("visible %1 of %2")
                     .arg(geometryText(focusArea & shownRect(focus.owner, m_window)),
                          geometryText(focusArea)));
        stops.append({current, documentRect(current, m_window)});

        // The focus indicator: the same pixels with and without the focus.
        const QRect area =
            focusArea.adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin) & m_window->rect();
        if (inView() && !area.isEmpty()) {
            const QImage focused = grabImage(m_window, area);
            current->clearFocus();
            const QImage unfocused = grabImage(m_window, area);
            current->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            int changed = 0;
            qreal best = 1;
            for (int y = 0; y < focused.height() && y < unfocused.height(); ++y) {
                const QRgb *f = reinterpret_cast<const QRgb *>(focused.constScanLine(y));
                const QRgb *u = reinterpret_cast<const QRgb *>(unfocused.constScanLine(y));
                for (int x = 0; x < focused.width() && x < unfocused.width(); ++x) {
                    if (f[x] == u[x]) continue;
                    const qreal r = Contrast::ratio(QColor::fromRgb(f[x]), QColor::fromRgb(u[x]));
                    best = std::max(best, r);
                    if (r >= kLargeMinimum) ++changed;
                }
            }
            // A 2 px ring changes about twice the perimeter; rounded corners and anti-aliasing
            // take some of that away.
            // Of a control taller than its room, what is shown.
            const QRect seen = focusArea & shownRect(focus.owner, m_window);
            const QRect ringed = seen.isEmpty() ? focusArea : seen;
            const int perimeter = 2 * (ringed.width() + ringed.height());
            if (changed < perimeter * 4 / 5)
                fail(current, QStringLiteral("the focus is not visible (3:1 against the unfocused look)"),
                     QStringLiteral("%1 px change by 3:1, %2 needed; best %3:1")
                         .arg(changed)
                         .arg(perimeter * 4 / 5)
                         .arg(best, 0, 'f', 2));
        }

        QTest::keyClick(current, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        if (next == current) {
            // The only stop of the window is fine; a field that keeps Tab for itself is a trap.
            auto *plain = qobject_cast<QPlainTextEdit *>(current);
            auto *rich = qobject_cast<QTextEdit *>(current);
            if ((plain && !plain->tabChangesFocus()) || (rich && !rich->tabChangesFocus()) ||
                stops.size() > 1)
                fail(current, QStringLiteral("Tab stays in this control (a keyboard trap)"));
            break;
        }
        if (!next || !m_window->isAncestorOf(next)) {
            fail(current, QStringLiteral("Tab leaves the window after this control"));
            break;
        }
        if (next == start) break;
        if (std::any_of(stops.cbegin(), stops.cend(), [next](const Stop &s) { return s.widget == next; })) {
            fail(next, QStringLiteral("Tab comes back to this control without passing the starting one"),
                 describeWidget(start));
            break;
        }
        current = next;
    }

    // Reading order: from the stop that comes first on the screen (the top right), round the cycle.
    if (stops.size() < 2) return;
    // The top line is every stop within the tolerance of the highest one; its rightmost comes first.
    const int topLine = std::min_element(stops.cbegin(), stops.cend(), [](const Stop &a, const Stop &b) {
                            return a.document.top() < b.document.top();
                        })->document.top();
    const auto first =
        std::max_element(stops.cbegin(), stops.cend(), [topLine](const Stop &a, const Stop &b) {
            const bool aTop = a.document.top() <= topLine + kOrderTolerance;
            const bool bTop = b.document.top() <= topLine + kOrderTolerance;
            if (aTop != bTop) return bTop;
            return a.document.right() < b.document.right();
        });
    QList<Stop> cycle;
    const qsizetype offset = first - stops.cbegin();
    for (qsizetype i = 0; i < stops.size(); ++i)
        cycle.append(stops[(offset + i) % stops.size()]);
    for (qsizetype i = 1; i < cycle.size(); ++i) {
        const QRect a = cycle[i - 1].document, b = cycle[i].document;
        if (a.contains(b) || b.contains(a)) continue;
        QString problem;
        if (b.top() >= a.bottom() - kOrderTolerance) continue; // the next row
        if (b.bottom() <= a.top() + kOrderTolerance) {
            // Back up the page: only to start the next column, which lies to the left.
            if (b.right() > a.left() + kOrderTolerance) problem = QStringLiteral("goes back up the page");
        } else if (rowDirection(cycle[i - 1].widget, cycle[i].widget) == Qt::RightToLeft) {
            if (b.center().x() > a.center().x() + kOrderTolerance && b.left() >= a.right() - kOrderTolerance)
                problem = QStringLiteral("goes right on the same row");
        } else if (b.center().x() < a.center().x() - kOrderTolerance &&
                   b.right() <= a.left() + kOrderTolerance) {
            problem = QStringLiteral("goes left on the same row of a left-to-right group");
        }
        if (!problem.isEmpty())
            fail(cycle[i].widget, QStringLiteral("Tab order is not the reading order"),
                 QStringLiteral("%1 after %2").arg(problem, describeWidget(cycle[i - 1].widget)));
    }
}
