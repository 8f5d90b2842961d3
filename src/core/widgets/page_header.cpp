/*
 * Builds the banner's child widgets once, then keeps their look in step with the theme, the layout
 * direction and the width of the window around them. The labels themselves hold the texts, so the
 * text setters and getters pass through to them; only the watermark name is kept here, for
 * paintEvent. Colours are set by applyStyle, which ends by calling updateNarrow for the font
 * sizes. updateNarrow also runs on show, on reparenting and, through an event filter on the
 * top-level window, whenever that window is resized.
 */
#include "core/widgets/page_header.h"

#include "core/widgets/heading_label.h"

#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

// A one-line label that wants room for its whole text but makes do with less, cutting the text
// with an ellipsis: a long breadcrumb never pushes the banner wider than the window.
class PillLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Announces the new size hint first, then refits to the present width: if the layout leaves
    // the width as it is, no resizeEvent comes to do it.
    void setFullText(const QString &text) {
        m_full = text;
        setAccessibleName(text);
        updateGeometry();
        refit();
    }
    const QString &fullText() const { return m_full; }

    // Measures the whole text, not the shown one; otherwise a label that was cut once would never
    // ask for its full width again. With 200 of text and 24 taken by the margins it asks for 226.
    QSize sizeHint() const override {
        const int frame = width() - contentsRect().width();
        return {fontMetrics().horizontalAdvance(m_full) + frame + 2, QLabel::sizeHint().height()};
    }
    // QLabel's own minimum would follow the text; the fixed 48 lets the layout squeeze the pill
    // and leave the cutting to refit.
    QSize minimumSizeHint() const override { return {48, QLabel::minimumSizeHint().height()}; }

protected:
    // The setText inside refit changes the width of neither hint, as both ignore the shown text,
    // so refitting here does not set off another round of resizing.
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    // The tooltip carries the whole text only while it is cut: text 140 wide in a room of 100 is
    // elided and gets one, and once the room reaches 140 the tooltip is cleared.
    void refit() {
        const int room = contentsRect().width();
        const bool fits = fontMetrics().horizontalAdvance(m_full) <= room;
        QLabel::setText(fits ? m_full : fontMetrics().elidedText(m_full, Qt::ElideRight, room));
        setToolTip(fits ? QString() : m_full);
    }

    // The uncut text. QLabel::text() may hold the elided form, so callers read fullText().
    QString m_full;
};

namespace {
constexpr qreal kRadius = 16;
const QString kBackText = QStringLiteral("رجوع");
} // namespace

PageHeader::PageHeader(const QString &title, const QString &subtitle, const QString &watermarkIcon,
                       const QString &breadcrumb, QWidget *parent)
    : QWidget(parent)
    , m_watermark(watermarkIcon) {
    setObjectName(QStringLiteral("PageHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 22, 28, 30);
    column->setSpacing(10);

    auto *topRow = new QHBoxLayout;
    topRow->setSpacing(12);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("PageHeaderBack"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    m_back->setAccessibleName(kBackText);
    m_back->setToolTip(kBackText);
    // Pops only when the page on top contains this header, so a click that reaches a header on a
    // covered page does not close the page above it.
    connect(m_back, &QToolButton::clicked, this, [this] {
        Navigator *navigator = Navigator::root();
        if (navigator && navigator->canPop() && navigator->top() && navigator->top()->isAncestorOf(this))
            navigator->pop();
    });
    topRow->addWidget(m_back);

    m_breadcrumb = new PillLabel(this);
    m_breadcrumb->setObjectName(QStringLiteral("PageHeaderBreadcrumb"));
    m_breadcrumb->setTextFormat(Qt::PlainText);
    // The font is set before the text because setFullText measures with it.
    m_breadcrumb->setFont(AppTypography::labelLarge());
    m_breadcrumb->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_breadcrumb->setFullText(breadcrumb);
    // The stretch gives the cell the rest of the row, while the alignment keeps the pill at its
    // own width at the leading edge.
    topRow->addWidget(m_breadcrumb, 1, Qt::AlignLeading | Qt::AlignVCenter);
    column->addLayout(topRow);
    column->addSpacing(6);

    m_title = new HeadingLabel(title, 1, this);
    m_title->setObjectName(QStringLiteral("PageHeaderTitle"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);

    m_subtitle = new ElidedLabel(subtitle, 2, this);
    m_subtitle->setObjectName(QStringLiteral("PageHeaderSubtitle"));
    column->addWidget(m_subtitle);

    AppStyle::setVariant(m_back, "bannerIcon");
    AppStyle::setVariant(m_breadcrumb, "bannerPill");
    AppStyle::setTone(m_title, AppStyle::Tone::OnColor);
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { applyStyle(); });
    // Comes last: applyStyle and updateNarrow use the button, title and subtitle without null
    // checks.
    applyStyle();
}

void PageHeader::setTitle(const QString &title) {
    m_title->setText(title);
}
void PageHeader::setSubtitle(const QString &subtitle) {
    m_subtitle->setText(subtitle);
}
void PageHeader::setBreadcrumb(const QString &breadcrumb) {
    m_breadcrumb->setFullText(breadcrumb);
}
// A repaint is enough, as the name is only used in paintEvent; an empty name removes the
// watermark.
void PageHeader::setWatermarkIcon(const QString &icon) {
    m_watermark = icon;
    update();
}

QString PageHeader::title() const {
    return m_title->text();
}
QString PageHeader::subtitle() const {
    return m_subtitle->text();
}
QString PageHeader::breadcrumb() const {
    return m_breadcrumb->fullText();
}

void PageHeader::applyStyle() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const QColor white = colors.onPrimary;
    QColor subtitle = white;
    subtitle.setAlphaF(0.8f);

    // The colour and the arrow's direction are fixed when the icon is made, so a theme or
    // direction change needs a new icon.
    m_back->setIcon(AppIcon::icon(layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward")
                                                                       : QStringLiteral("arrow_back"),
                                  white, 24));
    m_subtitle->setColour(subtitle);
    updateNarrow();
    update();
}

void PageHeader::updateNarrow() {
    QWidget *win = window();
    // Keeps the filter on one window at a time: when the header moves to another window, the old
    // one is let go before the new one is watched. A header that is itself the window installs no
    // filter and goes by its own width.
    if (win != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        if (win && win != this) win->installEventFilter(this);
    }
    const int windowWidth = win && win != this ? win->width() : width();
    // Strictly less: 699 is narrow with a 28 title, 700 is wide with a 36 one.
    m_narrow = windowWidth < kNarrowBelow;
    m_title->setFont(AppTypography::styled(AppTypography::Style::h1, m_narrow ? 28 : 36, 700));
    m_subtitle->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, m_narrow ? 14 : 16));
}

bool PageHeader::event(QEvent *event) {
    // Reparenting an ancestor can change the window without a ParentChange reaching this widget,
    // so the window is looked up again on Show.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateNarrow();
    else if (event->type() == QEvent::LayoutDirectionChange)
        applyStyle();
    return QWidget::event(event);
}

bool PageHeader::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        const bool wasNarrow = m_narrow;
        updateNarrow();
        // The layout is told only when the limit of 700 is crossed, not at each step of a window
        // drag.
        if (wasNarrow != m_narrow) updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void PageHeader::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath banner;
    banner.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(banner, colors.primary);

    // The watermark hangs over the top corner at the line's end and is cut by the banner.
    if (!m_watermark.isEmpty()) {
        // Clip and opacity are set after the fill, so they touch the watermark alone.
        painter.setClipPath(banner);
        painter.setOpacity(0.10);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int size = kWatermarkSize;
        // With a size of 150 and a width of 800 the icon starts at x 688 and y -37, about a
        // quarter of it past each edge; in right to left it starts at x -37.
        const QRect where(rtl ? -size / 4 : width() - size * 3 / 4, -size / 4, size, size);
        painter.drawPixmap(where, AppIcon::pixmap(m_watermark, size, colors.onPrimary));
    }
}
