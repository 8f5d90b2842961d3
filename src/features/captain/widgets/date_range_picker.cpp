/*
 * Lets the user choose a period of days in an overlay dialog and hands it back to a coroutine.
 * pick() builds the picker, shows it and awaits the answer. The calendar turns clicks, Enter and
 * Space into one dayChosen signal, which feeds choose(). choose() changes the two optional ends,
 * and updateState() then copies them into the summary line, the calendar's tinting and the save
 * button. The picker owns the real state, while the calendar keeps a copy for painting only.
 */
#include "features/captain/widgets/date_range_picker.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Indexed by QDate::month() - 1, so the order must stay January to December.
const char *const kMonthNames[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                   "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// A surface that paints itself as a raised card (the dialog's own background).
class PickerCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { CardPainting::paintSurface(this, 20); }
};
} // namespace

// An invalid date gives an empty string; its month() is 0, which would otherwise index before the
// table. The fifth of March gives "5 مارس".
QString arabicDayMonth(QDate date) {
    if (!date.isValid()) return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QString::fromUtf8(kMonthNames[date.month() - 1]);
}

// The first restyle() runs here by hand because the theme signal only reports later changes.
// Clicks and Enter arrive as Qt's clicked and activated signals, and Space comes through the event
// filter.
RangeCalendar::RangeCalendar(QWidget *parent)
    : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("RangeCalendar"));
    // Arabic month and day names; the digits are drawn by paintCell.
    setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
    setLayoutDirection(Qt::RightToLeft);
    setFirstDayOfWeek(Qt::Saturday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    connect(AppTheme::instance(), &AppTheme::changed, this, &RangeCalendar::restyle);
    restyle();
    connect(this, &QCalendarWidget::clicked, this, &RangeCalendar::dayChosen);
    connect(this, &QCalendarWidget::activated, this, &RangeCalendar::dayChosen);
    // The inner table view holds the keyboard focus, so a key handler on the calendar itself would
    // not be the first to see Space. The accessible name goes on the view for the same reason.
    if (auto *view = findChild<QTableView *>()) {
        view->installEventFilter(this);
        view->setAccessibleName(DateRangePicker::kTitle);
    }
}

// Runs at construction and on each theme change, since text formats and icons keep the colours
// they were made with.
void RangeCalendar::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    // No weekend in red: the day names read alike, in the theme's text colour.
    QTextCharFormat dayName;
    dayName.setForeground(c.textMain);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        setWeekdayTextFormat(Qt::DayOfWeek(day), dayName);
    // Starts from the current header format so that only its two colours change.
    QTextCharFormat header = headerTextFormat();
    header.setForeground(c.textMain);
    header.setBackground(c.surface);
    setHeaderTextFormat(header);
    // The month arrows point the way the months run: right to left, the earlier month on the right.
    const QColor ink = Contrast::readable(c.primary, c.surface, 3.0);
    // These buttons are internal to QCalendarWidget and reachable only by their object names; if a
    // lookup finds nothing, that button is left as it is.
    if (auto *previous = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))) {
        previous->setIcon(AppIcon::icon(QStringLiteral("chevron_right"), ink, 24));
        previous->setAccessibleName(QStringLiteral("الشهر السابق"));
        previous->setToolTip(previous->accessibleName());
    }
    if (auto *next = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(AppIcon::icon(QStringLiteral("chevron_left"), ink, 24));
        next->setAccessibleName(QStringLiteral("الشهر التالي"));
        next->setToolTip(next->accessibleName());
    }
}

// Copies the picker's ends and repaints, because paintCell() reads them and the base class knows
// nothing of a range.
void RangeCalendar::setRange(const std::optional<QDate> &start, const std::optional<QDate> &end) {
    m_start = start;
    m_end = end;
    updateCells();
}

// Space counts as choosing the day under the cursor. Returning true consumes the key, so the view
// does not handle it as well; other events go on to the base class, which filters some itself.
bool RangeCalendar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        Q_EMIT dayChosen(selectedDate());
        return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}

// Draws the whole cell in place of the base class. The layers go from back to front: surface,
// range tint, end circle, focus frame, number. A later layer covers an earlier one, so their order
// matters.
void RangeCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const {
    const ThemeColors &c = AppTheme::instance()->colors();
    const bool selectable = date >= minimumDate() && date <= maximumDate();
    const bool inMonth = date.month() == monthShown();
    const bool isEnd = (m_start && date == *m_start) || (m_end && date == *m_end);
    // Strictly between the ends, and only when both are set. For a range from the 3rd to the 8th,
    // days 4 to 7 are tinted while 3 and 8 get circles.
    const bool inside = m_start && m_end && date > *m_start && date < *m_end;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, c.surface);
    QColor ink = c.textMain;
    if (inside) {
        QColor tint = c.primary;
        tint.setAlphaF(c.isDark ? 0.45f : 0.14f);
        painter->fillRect(rect, tint);
    }
    if (isEnd) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.primary);
        // The smaller side keeps the shape a circle in a non-square cell, and the 4 pixels leave a
        // gap of about 2 on each side.
        const int side = std::min(rect.width(), rect.height()) - 4;
        QRect circle(0, 0, side, side);
        circle.moveCenter(rect.center());
        painter->drawEllipse(circle);
        ink = c.onPrimary;
    }
    if (date == selectedDate() && hasFocus()) {
        painter->setPen(QPen(Contrast::readable(c.amber, c.surface, 3.0), 2));
        painter->setBrush(Qt::NoBrush);
        // The inset keeps the 2-pixel pen inside the cell, so neighbouring cells do not paint over
        // the frame.
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    // A day outside the allowed dates is faintest (0.35), whatever its month; an allowed day of a
    // neighbouring month gets 0.55, as it can still be chosen.
    if (!selectable || !inMonth) ink.setAlphaF(selectable ? 0.55f : 0.35f);
    painter->setPen(ink);
    painter->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14, isEnd ? 700 : 400));
    // QString::number ignores the widget's Arabic locale, which is what keeps the digits Western.
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

// Needs first <= last, because std::clamp has undefined behaviour otherwise. The widgets are built
// before the initial range is applied, since updateState() uses the summary, the calendar and the
// save button.
DateRangePicker::DateRangePicker(const DateRange &initial, QDate first, QDate last, QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_last(last) {
    setObjectName(QStringLiteral("DateRangePicker"));
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(kMaxWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new PickerCard(this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);

    auto *title = new HeadingLabel(kTitle, 2, card);
    title->setFont(AppTypography::styled(AppTypography::Style::h5, 20, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    column->addWidget(title);
    m_summary = new QLabel(card);
    m_summary->setObjectName(QStringLiteral("DateRangeSummary"));
    m_summary->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 16, 700));
    AppStyle::setTone(m_summary, AppStyle::Tone::Main);
    column->addWidget(m_summary);

    m_calendar = new RangeCalendar(card);
    m_calendar->setDateRange(first, last);
    m_calendar->setMinimumHeight(280);
    column->addWidget(m_calendar, 1);
    connect(m_calendar, &RangeCalendar::dayChosen, this, &DateRangePicker::choose);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(kCancel, card);
    m_cancel->setObjectName(QStringLiteral("DateRangeCancel"));
    AppStyle::setVariant(m_cancel, "dashText");
    m_save = new QPushButton(kSave, card);
    m_save->setObjectName(QStringLiteral("DateRangeSave"));
    // A push button without a QDialog parent does not react to Enter by default; this makes Enter
    // press it while it has focus.
    m_save->setAutoDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &DateRangePicker::cancelled);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_start && m_end) Q_EMIT confirmed({*m_start, *m_end});
    });

    // The initial range is cut to the allowed days: 1 to 10 March with first = 5 March becomes 5
    // to 10 March. If the ends were given in reverse, the end is dropped and the user has to
    // choose one.
    m_start = std::clamp(initial.first, first, last);
    m_end = std::clamp(initial.second, first, last);
    if (*m_end < *m_start) m_end.reset();
    m_calendar->setSelectedDate(*m_start);
    updateState();
    setFocusProxy(m_calendar);
}

// Days outside the limits are ignored. Choosing 5, 3, 8, 8 in turn starts at 5, starts again at 3,
// ends at 8, then starts a new range at 8 because the previous one was complete. The comparison is
// strict, so choosing the start day again makes a one-day range.
void DateRangePicker::choose(QDate day) {
    if (!day.isValid() || day < m_first || day > m_last) return;
    if (!m_start || m_end || day < *m_start) {
        m_start = day;
        m_end.reset();
    } else {
        m_end = day;
    }
    updateState();
}

// Has to follow every change of m_start or m_end, as it is what keeps the text, the tint and the
// save button in step. A missing end shows its prompt instead of a date.
void DateRangePicker::updateState() {
    const QString start = m_start
                              ? arabicDayMonth(*m_start) + QLatin1Char(' ') + QString::number(m_start->year())
                              : kStartPrompt;
    const QString end =
        m_end ? arabicDayMonth(*m_end) + QLatin1Char(' ') + QString::number(m_end->year()) : kEndPrompt;
    m_summary->setText(start + QStringLiteral(" - ") + end);
    m_summary->setAccessibleName(m_summary->text());
    m_calendar->setRange(m_start, m_end);
    m_save->setEnabled(m_start && m_end);
}

// Gives nullopt when there is no overlay host or the dialog ends without a range. After the await
// only the result is read, not the anchor.
QCoro::Task<std::optional<DateRange>> DateRangePicker::pick(QWidget *anchor, DateRange initial, QDate first,
                                                            QDate last) {
    OverlayHost *host = OverlayHost::of(anchor);
    if (!host) co_return std::nullopt;
    auto *picker = new DateRangePicker(initial, first, last);
    const QWidget *window = anchor->window();
    // At most 500 wide on wider windows; on narrow ones all the width the dialog's margins leave.
    if (window && window->width() <= kWideWindowAbove) picker->setMaximumWidth(QWIDGETSIZE_MAX);
    // The 32 is the dialog's 16-pixel margin on both sides. A 400-wide window gives 368, a
    // 600-wide one 568, which is why the 500 cap is lifted above; below 312 the minimum stays at
    // 280. Wider windows get exactly 500.
    picker->setMinimumWidth(window && window->width() > kWideWindowAbove
                                ? kMaxWidth
                                : std::max(280, window ? window->width() - 32 : 320));
    // The range travels as a two-item list, start first, matching the type showDialog() is asked
    // for and the order it is unpacked in below.
    connect(picker, &DateRangePicker::confirmed, picker, [picker](const DateRange &range) {
        OverlayHost::close(picker, QVariant::fromValue(QVariantList{range.first, range.second}));
    });
    connect(picker, &DateRangePicker::cancelled, picker, [picker] { OverlayHost::dismiss(picker); });
    DialogOptions options;
    options.margin = 16;
    const std::optional<QVariantList> result = co_await host->showDialog<QVariantList>(picker, options);
    if (!result || result->size() != 2) co_return std::nullopt;
    co_return DateRange{result->at(0).toDate(), result->at(1).toDate()};
}
