/*
 * Draws and wires the building blocks of a long legal text: section headers, an information
 * callout, copy and index chips, and collapsible sections with marked search matches.
 * Custom-painted widgets read the theme's colours at paint time, so a theme change only needs a
 * repaint; pixmaps, label tones and the body's HTML have colours baked in and are rebuilt instead.
 * A section keeps its plain text as the source for copying and for match offsets, and derives the
 * displayed HTML from it. Match changes that reach a closed section are held back until it opens.
 */
#include "features/legal/widgets/legal_widgets.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/bottom_message_bar.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/focus_indicator.h"
#include "core/widgets/heading_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace LegalLook {

// Foreground for icons, outlines and chip text. The dark theme uses the main text colour in place
// of the primary one.
QColor accent() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    return colors.isDark ? colors.textMain : colors.primary;
}

// `lightAlpha` counts only on the light theme; the dark theme uses 0.35 whatever is passed. The
// result is translucent, so what was painted beneath shows through: callers that need a solid box
// fill the surface colour first.
QColor tint(qreal lightAlpha) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QColor tinted = colors.primary;
    tinted.setAlphaF(colors.isDark ? 0.35 : lightAlpha);
    return tinted;
}

} // namespace LegalLook

namespace {

// Return is the main key and Enter the one on the keypad; Qt reports them as different keys, so
// both are tested. The buttons here send other keys, Space among them, on to QAbstractButton.
bool activates(const QKeyEvent *event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The accent's tone for a label: the brand blue on the light theme, the main text on the dark one.
void setAccentTone(QWidget *label) {
    // The tone is chosen once, from the theme in force at the call. A label that must follow a
    // theme switch has to call this again on `changed`, as the callout's heading does.
    AppStyle::setTone(label, AppTheme::instance()->isDark() ? AppStyle::Tone::Main : AppStyle::Tone::Primary);
}

// An icon in a tinted rounded square that follows the theme.
class IconTile : public QWidget {
public:
    IconTile(const QString &icon, int size, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon) {
        setFixedSize(size, size);
        // Nothing coloured is cached: paintEvent asks for the tint and the pixmap each time, so
        // scheduling a repaint is enough.
        connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(square, LegalLook::tint());
        // The icon takes 55 % of the tile in whole pixels: a tile of 46 gives 506 / 20 = 25, one
        // of 40 gives 22. The remainder is halved to centre it, so the 25-pixel icon starts at (46
        // - 25) / 2 = 10.
        const int icon = width() * 11 / 20;
        painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                           AppIcon::pixmap(m_icon, icon, LegalLook::accent()));
    }

private:
    QString m_icon;
};

void paintFocus(QPainter &painter, const QRectF &area, qreal radius) {
    FocusIndicator::paint(painter, area, radius, AppTheme::instance()->colors().surface);
}

} // namespace

SectionHeader::SectionHeader(const QString &title, const QString &subtitle, const QString &icon,
                             QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(14);
    // Aligned to the top so that the tile stays beside the first line when the title or subtitle
    // wraps.
    row->addWidget(new IconTile(icon, 46, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new HeadingLabel(title, 2, this);
    heading->setWordWrap(true);
    heading->setFont(AppTypography::styled(AppTypography::Style::h4, 21, 800));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    texts->addWidget(heading);
    auto *sub = new QLabel(subtitle, this);
    sub->setWordWrap(true);
    sub->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    AppStyle::setTone(sub, AppStyle::Tone::Secondary);
    texts->addWidget(sub);
    // The stretch of 1 hands the spare width to the texts, which need it for wrapping; the tile
    // has a fixed size.
    row->addLayout(texts, 1);
}

InfoCallout::InfoCallout(const QString &text, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("InfoCallout"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    // A pixmap keeps the colour it was rendered with, so this runs once now and again on each
    // theme change.
    const auto paintIcon = [icon] {
        icon->setPixmap(AppIcon::pixmap(QStringLiteral("info"), 24, LegalLook::accent()));
    };
    paintIcon();
    // `icon` is the context object, so Qt drops the connection when the label is destroyed and the
    // captured pointer is not used after that.
    connect(AppTheme::instance(), &AppTheme::changed, icon, paintIcon);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *heading = new QLabel(kHeading, this);
    heading->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 15, 800));
    setAccentTone(heading);
    connect(AppTheme::instance(), &AppTheme::changed, heading, [heading] { setAccentTone(heading); });
    texts->addWidget(heading);
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("InfoCalloutText"));
    // Without this QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown literally.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15));
    AppStyle::setTone(body, AppStyle::Tone::Main);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void InfoCallout::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps its straight
    // edges sharp and inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // The opaque surface goes first because the tint is translucent; on its own it would blend
    // with whatever lies behind the callout.
    painter.fillPath(box, AppTheme::instance()->colors().surface);
    painter.fillPath(box, LegalLook::tint(0.06));
    QColor border = AppTheme::instance()->colors().primary;
    border.setAlphaF(0.25f);
    painter.setPen(border);
    painter.drawPath(box);
}

OutlinedIconButton::OutlinedIconButton(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setText(label);
    setAccessibleName(label);
    setFont(AppTypography::styled(AppTypography::Style::button, 14, 700));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize OutlinedIconButton::sizeHint() const {
    // The 64 covers the icon (18), the gap (8) and 19 on each side. The icon and gap sizes are
    // repeated in paintEvent, so the three numbers have to change together.
    return {fontMetrics().horizontalAdvance(text()) + 64, 44};
}

void OutlinedIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline stays clear of the edge, where the focus ring goes: a ring drawn over the
    // outline, in a close colour, would hardly show.
    const QRectF area = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    if (underMouse() || isDown()) {
        QPainterPath path;
        path.addRoundedRect(area, 10, 10);
        painter.fillPath(path, LegalLook::tint(0.08));
    }
    painter.setPen(QPen(LegalLook::accent(), 1));
    painter.drawRoundedRect(area, 10, 10);
    const int icon = 18;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int content = icon + 8 + textWidth;
    // Icon, gap and text are centred as one block. With a text 100 wide and the hinted width of
    // 164, the block is 126 and starts at 19. Left to right, the icon is at 19 and the text at 45;
    // right to left, the text is at 19 and the icon at 127.
    const int start = (width() - content) / 2;
    const bool rtl = isRightToLeft();
    // Icon first in reading order: on the right in right to left.
    const QRect iconRect(rtl ? start + textWidth + 8 : start, (height() - icon) / 2, icon, icon);
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, icon, LegalLook::accent()));
    const QRect textRect(rtl ? start : start + icon + 8, 0, textWidth, height());
    painter.setFont(font());
    painter.setPen(LegalLook::accent());
    painter.drawText(textRect, Qt::AlignCenter, text());
    // Painted last, on the full rectangle, so the ring lies outside the inset outline and nothing
    // covers it.
    if (hasFocus()) paintFocus(painter, QRectF(rect()), 12);
}

void OutlinedIconButton::keyPressEvent(QKeyEvent *event) {
    // Enter goes through click(), so the keyboard emits the same `clicked` signal as the mouse and
    // needs no handler of its own.
    if (activates(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

CopyChip::CopyChip(const QString &label, const QString &value, const QString &icon, QWidget *parent)
    : OutlinedIconButton(label, icon, parent) {
    // Runs after the base constructor, which set the bare label as the accessible name; setValue
    // replaces it with label and value.
    setValue(value);
    connect(this, &QAbstractButton::clicked, this, &CopyChip::copy);
}

// Keeps the stored value, the accessible name and the tooltip in step. The visible label stays the
// same, so the chip's width does not depend on the value.
void CopyChip::setValue(const QString &value) {
    m_value = value;
    setAccessibleName(text() + QStringLiteral(": ") + value);
    setToolTip(value);
}

// Reads `m_value` at the moment of the click, so a value set after construction is the one copied
// and shown in the message.
void CopyChip::copy() {
    QGuiApplication::clipboard()->setText(m_value);
    BottomMessageBar::showMessage(this, kCopiedPrefix + m_value, kNoticeMs);
}

IndexChip::IndexChip(const QString &label, QWidget *parent)
    : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("IndexChip"));
    setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14, 600));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize IndexChip::sizeHint() const {
    // Leaves 16 on each side of the text. The height of 38 gives paintEvent a corner radius of 19,
    // which makes the ends half circles.
    return {fontMetrics().horizontalAdvance(text()) + 32, 38};
}

void IndexChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(area, height() / 2.0, height() / 2.0);
    painter.fillPath(pill, AppTheme::instance()->colors().surface);
    // On the light theme the tint rises from 0.06 to 0.14 while the chip is hovered or pressed. It
    // lies over the opaque surface painted just before.
    painter.fillPath(pill, LegalLook::tint(underMouse() || isDown() ? 0.14 : 0.06));
    QColor border = AppTheme::instance()->colors().primary;
    border.setAlphaF(0.3f);
    painter.setPen(border);
    painter.drawPath(pill);
    painter.setFont(font());
    painter.setPen(LegalLook::accent());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) paintFocus(painter, QRectF(rect()), height() / 2.0);
}

void IndexChip::keyPressEvent(QKeyEvent *event) {
    if (activates(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

namespace {

// The section's header row as one button.
class AccordionHeader : public QAbstractButton {
public:
    explicit AccordionHeader(QWidget *parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("AccordionHeader"));
    }
    // The size comes from the row layout that the section installs on this button, so a wrapped
    // title makes the header taller. The fixed numbers serve only while there is no layout.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 64); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(100, 64); }

protected:
    void paintEvent(QPaintEvent *) override {
        // At rest the header paints nothing, and the section's card surface shows through behind
        // its child labels.
        if (!hasFocus() && !underMouse()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 12, 12);
            painter.fillPath(path, LegalLook::tint(0.05));
        }
        if (hasFocus()) paintFocus(painter, QRectF(rect()), 12);
    }
    void keyPressEvent(QKeyEvent *event) override {
        if (activates(event)) {
            click();
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

// Turns the plain body into HTML with the given ranges marked. Each range is (start, length) in
// characters of the unescaped `body`, in ascending order; `current` is an index into `ranges`, and
// a value such as -1 gives none of them the stronger style.
QString paragraphsHtml(const QString &body, const QList<QPair<int, int>> &ranges, int current) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QColor mark = colors.amber;
    mark.setAlphaF(0.45f);
    // HexArgb keeps the 0.45 alpha in the colour's name; the default format would drop it and make
    // the mark opaque.
    const QString markStyle = QStringLiteral("background-color:%1;").arg(mark.name(QColor::HexArgb));
    // The current match has an opaque amber background, so its text colour is fixed too and does
    // not follow the theme.
    const QString currentStyle = QStringLiteral("background-color:%1; color:%2;")
                                     .arg(colors.amber.name(), QColor(AppColors::textMainLight).name());
    QString html;
    // `at` is the first character of `body` not yet written out. The loop copies the plain text up
    // to a range, then the range itself, and moves `at` behind it.
    int at = 0;
    for (int i = 0; i < ranges.size(); ++i) {
        const auto [start, length] = ranges.at(i);
        // Skips a range that overlaps one already written or runs past the end. After (1, 2) `at`
        // is 3, so (2, 2) is dropped, while (3, 2) is taken if the body has at least 5 characters.
        if (start < at || start + length > body.size()) continue;
        // Escaping is done piece by piece because the offsets refer to the raw text: escaping the
        // whole body first would turn one "&" into five characters and shift every later range.
        html += body.mid(at, start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"%1\">").arg(i == current ? currentStyle : markStyle) +
                body.mid(start, length).toHtmlEscaped() + QStringLiteral("</span>");
        at = start + length;
    }
    html += body.mid(at).toHtmlEscaped();
    // Blank lines must be handled before single breaks, otherwise the next replacement would use
    // up both newlines and no paragraph would form. Three newlines in a row become a new paragraph
    // that starts with a line break.
    html.replace(QStringLiteral("\n\n"), QStringLiteral("</p><p>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>") + html + QStringLiteral("</p>");
}

} // namespace

AccordionSection::AccordionSection(const QString &label, const QString &title, const QString &body,
                                   const QString &icon, bool open, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_title(title)
    , m_body(body.trimmed())
    , m_open(open) {
    setObjectName(QStringLiteral("AccordionSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);

    m_header = new AccordionHeader(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    auto *tile = new IconTile(icon, 40, m_header);
    // The tile, the labels and the arrow let mouse events through, so the whole row acts as one
    // button.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new HeadingLabel(title, 3, m_header);
    heading->setObjectName(QStringLiteral("AccordionTitle"));
    heading->setWordWrap(true);
    heading->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 16, 800));
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    texts->addWidget(heading);
    m_hint = new QLabel(m_header);
    m_hint->setObjectName(QStringLiteral("AccordionHint"));
    m_hint->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppStyle::setTone(m_hint, AppStyle::Tone::Secondary);
    texts->addWidget(m_hint);
    row->addLayout(texts, 1);
    m_arrow = new QLabel(m_header);
    m_arrow->setFixedSize(24, 24);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    column->addWidget(m_header);

    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(12, 4, 12, 8);
    content->setSpacing(12);
    m_bodyLabel = new QLabel(m_content);
    m_bodyLabel->setObjectName(QStringLiteral("AccordionBody"));
    m_bodyLabel->setTextFormat(Qt::RichText);
    m_bodyLabel->setWordWrap(true);
    m_bodyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_bodyLabel->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15));
    // The body wraps to whatever width the card has; it never widens the card.
    QSizePolicy bodyPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A freshly made policy has this flag off, and it replaces the one that word wrapping set up.
    // With it the layout asks the label how tall the text is at the given width.
    bodyPolicy.setHeightForWidth(true);
    m_bodyLabel->setSizePolicy(bodyPolicy);
    m_bodyLabel->setAccessibleName(title);
    // Assistive tools get the plain text here, free of the tags and mark styles held in the
    // label's HTML.
    m_bodyLabel->setAccessibleDescription(m_body);
    AppStyle::setTone(m_bodyLabel, AppStyle::Tone::Main);
    content->addWidget(m_bodyLabel);
    m_copy = new OutlinedIconButton(kCopy, QStringLiteral("content_copy"), m_content);
    m_copy->setObjectName(QStringLiteral("AccordionCopy"));
    // Overrides the name set by the button's constructor: each section has a copy button with the
    // same label, and the title tells them apart.
    m_copy->setAccessibleName(kCopy + QStringLiteral(": ") + title);
    m_copy->setFixedHeight(44);
    // Both steps bake theme colours into their output, the match marks into the HTML and the
    // arrow's tint into a pixmap, so both are redone on a theme change, in a closed section as
    // well.
    const auto paintCopy = [this] {
        showBody();
        updateHeader();
    };
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Copies the trimmed plain body, without HTML or highlights.
        QGuiApplication::clipboard()->setText(m_body);
        BottomMessageBar::showMessage(this, kCopied, kNoticeMs);
    });
    content->addWidget(m_copy);
    column->addWidget(m_content);

    connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    connect(AppTheme::instance(), &AppTheme::changed, this, paintCopy);
    // The first call fills the body, the hint and the arrow, which are empty until then. It needs
    // the header and the content labels to exist already.
    paintCopy();
    // The initial state is applied directly and not through setOpen, which would return early
    // because `m_open` already has this value. `toggled` is therefore not emitted during
    // construction.
    m_content->setVisible(m_open);
}

// Asking for the state the section already has does nothing and emits nothing. Otherwise `toggled`
// comes last, so a slot finds the state, the visibility and the header already updated.
void AccordionSection::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    // Catches up on highlights that arrived while the section was closed, before the content is
    // shown, so outdated marks do not appear.
    if (open && m_bodyStale) showBody();
    m_content->setVisible(open);
    updateHeader();
    Q_EMIT toggled(open);
}

void AccordionSection::updateHeader() {
    m_hint->setText(m_open ? kHintOpen : kHintClosed);
    m_arrow->setPixmap(
        AppIcon::pixmap(m_open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                        24, AppTheme::instance()->colors().textSecondary));
    // Reads the hint's text back, so the hint must be set first or the accessible name would
    // announce the previous state.
    m_header->setAccessibleName(m_title + QStringLiteral("، ") + m_hint->text());
    m_header->setAccessibleDescription(m_open ? QStringLiteral("مفتوح") : QStringLiteral("مغلق"));
}

// `ranges` are offsets into the trimmed body, which may differ from those in the text passed to
// the constructor: two leading spaces there move every position by 2. An empty list clears the
// marks.
void AccordionSection::setHighlights(const QList<QPair<int, int>> &ranges, int current) {
    // Rebuilding the rich text is the costly part, so an unchanged set of marks with the same
    // current one is ignored.
    if (ranges == m_ranges && current == m_current) return;
    m_ranges = ranges;
    m_current = current;
    if (!m_open) {
        // The ranges are stored but the HTML is not rebuilt; setOpen does that when the section
        // opens. Several changes made while it is closed thus cost a single rebuild.
        m_bodyStale = true;
        return;
    }
    showBody();
}

void AccordionSection::showBody() {
    // Cleared here, so every path that rebuilds the body also settles a pending update.
    m_bodyStale = false;
    m_bodyLabel->setText(paragraphsHtml(m_body, m_ranges, m_current));
}

// The y position, within this section, of the body, or of the header while the content is not
// visible. isVisible() is also false when a parent is hidden, so an open section on a hidden page
// reports its header. The value comes from the current geometry and is only as fresh as the last
// layout pass.
int AccordionSection::bodyTop() const {
    return m_content->isVisible() ? m_content->geometry().top() : m_header->geometry().top();
}

void AccordionSection::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 16);
}
