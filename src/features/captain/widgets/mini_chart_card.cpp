/*
 * Draws a year of values as a small bar chart, entirely by hand in paintEvent(). setItem() stores
 * the data, refreshes the screen reader text and asks for a repaint; the static helpers turn the
 * series into bar shares and the latest value into text. Colours are looked up at paint time, so a
 * theme change needs only an update().
 */
#include "features/captain/widgets/mini_chart_card.h"

#include "core/localization/arabic_count.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/card_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPadding = 18;
constexpr qreal kRadius = 16;
const QRgb kEarningsGreen = 0xFF00990D;
const QString kEarningsWord = QStringLiteral("أرباح");
// Position in the series picks the month: the first value is January's.
const char *const kMonths[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                               "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// Rounds halves away from zero, so 2.5 gives "3". Going through an integer avoids the exponent
// form that QString::number may use for large doubles.
QString wholeNumber(double value) {
    return QString::number(qint64(std::llround(value)));
}
} // namespace

MiniChartCard::MiniChartCard(const ChartItem &item, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MiniChartCard"));
    setFocusPolicy(Qt::NoFocus);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    setItem(item);
}

// An empty series becomes a single 0, so the description still reads out a value for January. The
// bars stay bare tracks, as 0 gives nothing to scale against.
void MiniChartCard::setItem(const ChartItem &item) {
    m_item = item;
    if (m_item.chartData.isEmpty()) m_item.chartData.append(0);
    updateAccessibleText();
    update();
}

// Decided by the word in the title, so rewording a title can change the chart's colour.
bool MiniChartCard::isEarnings() const {
    return m_item.title.contains(kEarningsWord);
}

// For {0, 50, 200} the largest is 200, giving 0.05, 0.25 and 1.0, and none for the other nine
// slots. The lower clamp keeps zero and negative values visible as stubs. The maximum is taken
// over the whole series, including values past the twelfth that get no slot.
QList<std::optional<qreal>> MiniChartCard::barHeights(const QList<double> &series) {
    QList<std::optional<qreal>> heights(kSlots);
    const double largest = series.isEmpty() ? 1 : *std::max_element(series.begin(), series.end());
    // Nothing to scale against: every slot keeps its bare track rather than a row of equal stubs.
    if (!(largest > 0)) return heights;
    for (int i = 0; i < kSlots && i < series.size(); ++i)
        heights[i] = std::clamp<qreal>(series[i] / largest, kShortestBar, 1.0);
    return heights;
}

// The latest value is the last in the list; an empty list counts as 0.
QString MiniChartCard::latestText(const ChartItem &item) {
    const double latest = item.chartData.isEmpty() ? 0 : item.chartData.last();
    // Students are counted as Arabic counts them ("طالبان"، "3 طلاب"); money keeps its unit.
    if (item.unit == ChartItem::kStudentsUnit)
        return ArabicCount::of(std::llround(latest), ArabicCount::kStudents);
    return wholeNumber(latest) + QLatin1Char(' ') + item.unit;
}

QColor MiniChartCard::accent() const {
    const ThemeColors &c = AppTheme::instance()->colors();
    return Contrast::readable(isEarnings() ? QColor(kEarningsGreen) : c.primary, c.surface, 3.0);
}

// The chart is only pixels to a screen reader, so the name carries the title and latest value, and
// the description lists the values month by month.
void MiniChartCard::updateAccessibleText() {
    setAccessibleName(m_item.title + QStringLiteral(": ") + latestText(m_item));
    QStringList months;
    for (int i = 0; i < kSlots && i < m_item.chartData.size(); ++i)
        months.append(QString::fromUtf8(kMonths[i]) + QStringLiteral(": ") +
                      wholeNumber(m_item.chartData[i]));
    setAccessibleDescription(months.join(QStringLiteral("، ")));
}

QSize MiniChartCard::sizeHint() const {
    return {360, 200};
}

QSize MiniChartCard::minimumSizeHint() const {
    return {200, 150};
}

void MiniChartCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, kRadius);
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QColor accentColour = accent();
    const int inner = width() - 2 * kPadding;

    // Header: the title at the start edge, the latest value at the end edge.
    const QFont titleFont = AppTypography::styled(AppTypography::Style::h6, 15, 700);
    const QFont valueFont = AppTypography::styled(AppTypography::Style::h6, 15, 800);
    const QString latest = latestText(m_item);
    // The value is measured first because it is drawn in full; the title gets what remains after a
    // 12-pixel gap and is shortened with an ellipsis if needed.
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(latest);
    const int headerHeight = QFontMetrics(titleFont).height() + 4;
    const QRect header(kPadding, kPadding, inner, headerHeight);
    painter.setFont(valueFont);
    painter.setPen(Contrast::readable(accentColour, c.surface));
    // The side is already chosen for the reading direction here. AlignAbsolute stops Qt from
    // mirroring it a second time in a right-to-left layout.
    painter.drawText(header,
                     (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter,
                     latest);
    painter.setFont(titleFont);
    painter.setPen(c.textMain);
    const int titleRoom = std::max(0, inner - valueWidth - 12);
    const QString title = QFontMetrics(titleFont).elidedText(m_item.title, Qt::ElideRight, titleRoom);
    painter.drawText(
        header, (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, title);

    // Footer: the first and the last month.
    const QFont monthFont = AppTypography::styled(AppTypography::Style::bodySmall, 11);
    const int footerHeight = QFontMetrics(monthFont).height();
    const QRect footer(kPadding, height() - kPadding - footerHeight, inner, footerHeight);
    painter.setFont(monthFont);
    painter.setPen(Contrast::readable(c.textSecondary, c.surface));
    painter.drawText(footer,
                     (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                     kFirstMonth);
    painter.drawText(footer,
                     (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter,
                     kLastMonth);

    // The plot between them.
    const QRectF plot(kPadding, header.bottom() + 14, inner, footer.top() - 8 - (header.bottom() + 14));
    if (plot.height() <= 4) return;
    QColor gridLine = c.divider;
    if (c.isDark) gridLine.setAlphaF(0.2f); // the dark theme's divider is a light grey
    painter.setPen(QPen(gridLine, 1));
    for (int line = 0; line < kGridLines; ++line) {
        // Dividing by one less than the count puts the first line on the top edge and the last on
        // the bottom edge, with the others at one and two thirds.
        const qreal y = plot.top() + plot.height() * line / (kGridLines - 1);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    const qreal slotWidth = plot.width() / kSlots;
    // At the hinted width of 360 the plot is 324 wide, a slot 27 and a bar 14.85. The minimum of 2
    // keeps bars visible on a very narrow card.
    const qreal barWidth = std::max<qreal>(2, slotWidth * 0.55);
    QColor track = accentColour;
    track.setAlphaF(0.03f);
    const QList<std::optional<qreal>> bars = barHeights(m_item.chartData);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kSlots; ++i) {
        const qreal offset = i * slotWidth + (slotWidth - barWidth) / 2;
        // The offset is counted from the start edge, so January sits on the right in a
        // right-to-left layout, above its name in the footer.
        const qreal x = rightToLeft ? plot.right() - offset - barWidth : plot.left() + offset;
        // Half the bar's width is the largest radius that still makes sense, so narrow bars get a
        // smaller one.
        const qreal corner = std::min<qreal>(6, barWidth / 2);
        QPainterPath trackPath;
        trackPath.addRoundedRect(QRectF(x, plot.top(), barWidth, plot.height()), corner, corner);
        painter.fillPath(trackPath, track);
        // The track is drawn for every slot; a slot without a value ends here.
        if (!bars[i]) continue;
        const qreal barHeight = plot.height() * *bars[i];
        // Rounded at the top only: the rounded shape runs past the bottom and is cut there.
        painter.save();
        // Save and restore confine this clip to one bar; otherwise the next slot's track would be
        // clipped away.
        painter.setClipRect(QRectF(x, plot.bottom() - barHeight, barWidth, barHeight));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, plot.bottom() - barHeight, barWidth, barHeight + corner), corner,
                           corner);
        painter.fillPath(bar, accentColour);
        painter.restore();
    }
}
