/*
 * Builds and paints a document's page body from a Content value. The view creates the cover and
 * the details once, then seats the same two widgets in a fresh row or column whenever the narrow
 * state flips. A click on the button runs the action held in the content. The cover derives its
 * height from its width, so its size policy has to carry the height-for-width flag in both
 * arrangements. Backgrounds are painted from the current theme colours, and a theme change
 * requests a repaint.
 */
#include "features/library/widgets/modern_file_view.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/hover_scale_handler.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCardRadius = 24;
constexpr int kNarrowCoverWidth = 320;

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// Setting a size policy replaces the whole value, flag included. Whoever changes the cover's
// policy should go through here, or layouts stop asking the cover for heightForWidth().
QSizePolicy coverPolicy(QSizePolicy::Policy horizontal) {
    QSizePolicy policy(horizontal, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    return policy;
}

// The colour is drawn into the pixmap when the label is made; showing another colour takes a new
// pixmap.
QLabel *iconLabel(const QString &icon, int size, const QColor &colour, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcon::pixmap(icon, size, colour));
    label->setFixedSize(size, size);
    return label;
}

QLabel *textLabel(const QString &text, const QFont &font, AppStyle::Tone tone, QWidget *parent,
                  bool wrap = false) {
    auto *label = new QLabel(text, parent);
    // Titles and descriptions are shown literally, so a "<b>" in the text appears as typed instead
    // of being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    AppStyle::setTone(label, tone);
    return label;
}

} // namespace

// --- FileActionButton ---

FileActionButton::FileActionButton(const QString &text, const QString &icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon) {
    setObjectName(QStringLiteral("FileActionButton"));
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTypography::styled(AppTypography::Style::h4, 18, 800));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // update() has several overloads; qOverload<>() selects the one without arguments.
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize FileActionButton::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Text, icon (24), gap (12) and 48 of side room: a 100 pixel label asks for 184 by 56.
    return {textWidth + 24 + 12 + 48, 56};
}

QSize FileActionButton::minimumSizeHint() const {
    // Narrower than most labels need; paintEvent() elides the text to fit.
    return {120, 56};
}

void FileActionButton::keyPressEvent(QKeyEvent *event) {
    // Return and Enter activate on key press, through the same clicked() signal as the mouse.
    // Other keys, Space among them, keep the base class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FileActionButton::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Three pixels stay free below for the shadow, which is the same shape moved down by two. At
    // height 56 the face spans 1 to 53 and the shadow ends at 55.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -3), 16, 16);
    painter.fillPath(shape.translated(0, 2), withAlpha(colors.amber.darker(140), 0.35));
    painter.fillPath(shape, isDown() ? colors.amber.darker(108) : colors.amber);
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 2));
        painter.drawPath(shape);
    }

    // Icon and label centred together, the icon first in reading order.
    const QColor ink = colors.primary;
    const int iconSize = 24;
    const int gap = 12;
    const QFontMetrics metrics(font());
    // The label gives way first: icon, gap and 32 of side room are kept. At the minimum width of
    // 120 that leaves 52 pixels for text, and anything longer is elided.
    const int textWidth = std::min(metrics.horizontalAdvance(text()), width() - iconSize - gap - 32);
    const int total = iconSize + gap + textWidth;
    const int start = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int centreY = (height() - 2) / 2;
    // At width 300 with 100 pixels of text, total is 136 and start is 82. Left to right puts the
    // icon at 82 and the text at 118; right to left puts the text at 82 and the icon at 194.
    const QRect iconRect(rtl ? start + total - iconSize : start, centreY - iconSize / 2, iconSize, iconSize);
    const QRect textRect(rtl ? start : start + iconSize + gap, 0, textWidth, height() - 2);
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, iconSize, ink));
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignCenter, metrics.elidedText(text(), Qt::ElideRight, textWidth));
}

// --- FileCover ---

FileCover::FileCover(const QString &title, const QString &typeLabel, const QString &publisher,
                     const QString &typeIcon, const QString &coverIcon, QWidget *parent)
    : QWidget(parent)
    , m_coverIcon(coverIcon) {
    setObjectName(QStringLiteral("FileCover"));
    setSizePolicy(coverPolicy(QSizePolicy::Preferred));

    const ThemeColors &colors = AppTheme::instance()->colors();
    const QColor white = colors.onPrimary;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *badge = new QWidget(this);
    badge->setObjectName(QStringLiteral("FileCoverBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    AppStyle::setVariant(badge, "badge");
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(12, 6, 12, 6);
    badgeRow->setSpacing(6);
    badgeRow->addWidget(iconLabel(typeIcon, 18, white, badge));
    badgeRow->addWidget(textLabel(typeLabel, AppTypography::labelLarge(), AppStyle::Tone::OnColor, badge));
    // The alignment keeps the badge at its own width instead of stretching it across the cover,
    // and moves it to the right edge in right-to-left layouts.
    column->addWidget(badge, 0, Qt::AlignLeading | Qt::AlignTop);

    auto *titleLabel = new ElidedLabel(title, 4, this);
    titleLabel->setObjectName(QStringLiteral("FileCoverTitle"));
    titleLabel->setFont(AppTypography::styled(AppTypography::Style::h2, 24, 800));
    titleLabel->setColour(white);
    column->addWidget(titleLabel);
    // Takes up the spare height, which pushes the publisher's row to the bottom.
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(iconLabel(QStringLiteral("verified_user"), 22, colors.amber, this));
    bottom->addWidget(textLabel(publisher, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700),
                                AppStyle::Tone::OnColor, this));
    bottom->addStretch(1);
    column->addLayout(bottom);
}

int FileCover::heightForWidth(int width) const {
    // Dividing by the ratio turns width into height: 240 gives 320, and 320 gives 427 after
    // rounding.
    return int(std::lround(width / kAspectRatio));
}

QSize FileCover::sizeHint() const {
    return {kNarrowCoverWidth, heightForWidth(kNarrowCoverWidth)};
}

void FileCover::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The width decides and the height follows, even where the layout handed out another height.
    // Fixing the height triggers a second resize; that one finds the height already right, so the
    // comparison ends the recursion.
    const int wanted = heightForWidth(width());
    if (height() != wanted) setFixedHeight(wanted);
}

void FileCover::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(panel, colors.primary);

    // The book leans out of the top corner at the line's end and is cut by the panel.
    painter.setClipPath(panel);
    painter.setOpacity(0.10);
    // Nine twentieths of the width, but at least 80. At width 320 the size is 144: left to right
    // it starts at x = 212, so 36 pixels fall outside the side, and 28 lie above the top.
    const int size = std::max(80, width() * 9 / 20);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect where(rtl ? -size / 4 : width() - size * 3 / 4, -size / 5, size, size);
    painter.drawPixmap(where, AppIcon::pixmap(m_coverIcon, size, colors.onPrimary));
}

// --- ModernFileView ---

ModernFileView::ModernFileView(Content content, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content)) {
    setObjectName(QStringLiteral("ModernFileView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_cover = new FileCover(m_content.title, m_content.typeLabel, m_content.publisher, m_content.typeIcon,
                            m_content.coverIcon, this);
    // buildDetails() also sets m_action, so it has to run before the connect below. arrange()
    // needs both the cover and the details, so it comes last.
    m_details = buildDetails();
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so content without an action leaves the button
        // doing nothing.
        if (m_content.action) m_content.action();
    });
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    arrange();
}

// Builds the column of texts, attributes and button, and returns it without placing it; arrange()
// does that. m_action is set on the way.
QWidget *ModernFileView::buildDetails() {
    auto *details = new QWidget(this);
    details->setObjectName(QStringLiteral("FileDetails"));
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *title = textLabel(m_content.title, AppTypography::styled(AppTypography::Style::h1, 32, 800),
                            AppStyle::Tone::Main, details, true);
    title->setObjectName(QStringLiteral("FileTitle"));
    column->addWidget(title);

    auto *description =
        textLabel(m_content.description, AppTypography::styled(AppTypography::Style::bodyLarge, 16),
                  AppStyle::Tone::Secondary, details, true);
    description->setObjectName(QStringLiteral("FileDescription"));
    column->addWidget(description);
    column->addSpacing(4);

    auto *attributes = new QWidget(details);
    attributes->setObjectName(QStringLiteral("FileAttributes"));
    auto *flow = new FlowLayout(attributes, 28, 14);
    for (const DocumentDetailAttribute &attribute : m_content.attributes)
        flow->addWidget(buildAttribute(attribute));
    QSizePolicy flowPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The attributes wrap, so their height depends on the width they get. With this flag the
    // column asks for the height at that width, so wrapped lines get their room.
    flowPolicy.setHeightForWidth(true);
    attributes->setSizePolicy(flowPolicy);
    column->addWidget(attributes);
    column->addSpacing(12);

    m_action = new FileActionButton(m_content.actionLabel, m_content.actionIcon);
    auto *grower = new HoverScaleHandler(m_action, {}, details);
    grower->keepGrowthInside(16); // the button spans the column: its growth would be cut off there
    column->addWidget(grower);
    return details;
}

// The returned widget has no parent yet; the caller has to put it in a layout, as buildDetails()
// does.
QWidget *ModernFileView::buildAttribute(const DocumentDetailAttribute &attribute) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("FileAttribute"));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *circle = new QLabel(item);
    circle->setFixedSize(44, 44);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(AppIcon::pixmap(attribute.icon, 22, colors.primary));
    AppStyle::setVariant(circle, "iconCircle");
    row->addWidget(circle);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(attribute.label, AppTypography::bodySmall(), AppStyle::Tone::Secondary, item));
    texts->addWidget(textLabel(attribute.value,
                               AppTypography::styled(AppTypography::Style::bodyMedium, 15, 700),
                               AppStyle::Tone::Main, item));
    row->addLayout(texts);
    return item;
}

void ModernFileView::setNarrow(bool narrow) {
    // Callers may repeat the same state freely: the layout is rebuilt only when it changes. The
    // constructor calls arrange() directly because m_narrow already starts out false.
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    arrange();
}

void ModernFileView::arrange() {
    // The same cover and details, re-seated in a row (wide) or a column (narrow).
    delete m_layout;
    m_layout = nullptr;
    if (m_narrow) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 24);
        column->setSpacing(24);
        m_cover->setMaximumWidth(kNarrowCoverWidth);
        m_cover->setSizePolicy(coverPolicy(QSizePolicy::Preferred));
        m_details->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        column->addWidget(m_cover, 0, Qt::AlignHCenter);
        column->addWidget(m_details);
        m_layout = column;
    } else {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(32, 32, 32, 32);
        row->setSpacing(40);
        // Lifts the cap that the narrow arrangement put on the same cover widget.
        m_cover->setMaximumWidth(QWIDGETSIZE_MAX);
        // Four parts to six, whatever the contents would like.
        m_cover->setSizePolicy(coverPolicy(QSizePolicy::Ignored));
        // Ignored makes the layout disregard the preferred widths, so the stretch factors decide.
        // At width 1000, margins and spacing leave 896, split into about 358 and 538.
        m_details->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_cover, 4, Qt::AlignTop);
        row->addWidget(m_details, 6, Qt::AlignVCenter);
        m_layout = row;
    }
    // Tells the parent's layout that the size this view asks for may have changed.
    updateGeometry();
}

void ModernFileView::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The four pixels left free at the bottom hold the shadow drawn below.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -4);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    QColor shadow = colors.textMain;
    for (int i = 1; i <= 4; ++i) {
        // Alpha falls from 0.025 for the copy one pixel down to 0.00625 for the copy four down.
        // The copies overlap most right under the card, so the shadow fades outwards.
        shadow.setAlphaF(float(0.025 * (5 - i) / 4.0));
        painter.fillPath(QPainterPath(shape).translated(0, i), shadow);
    }
    // Filled after the shadow copies, to cover the parts of them that lie under the card.
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(shape);
}
