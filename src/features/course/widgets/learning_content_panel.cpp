/*
 * Lists a course's lessons under collapsible unit headers, with the progress figures above them.
 * The constructor builds every row once from the units; after that setCurrent, setCompleted and
 * setWide only change how the existing widgets look or where they sit. User actions leave as
 * signals carrying a unit and lesson index or a lesson id, and the panel does not record them: the
 * owner answers by calling setCurrent or setCompleted. Those setters do not send the signals back,
 * since the signals hang on clicked and not on toggled.
 */
#include "features/course/widgets/learning_content_panel.h"

#include "core/localization/arabic_count.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/reading_start.h"
#include "features/catalogue/models/course_progress.h"
#include "features/course/widgets/icon_chip.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int kToggleGap = 8;

QString unitTitle(int index, const CourseUnitModel &unit) {
    // Indexes count from 0 and the shown number from 1, so index 0 reads as section 1.
    return QStringLiteral("القسم ") + QString::number(index + 1) + QStringLiteral(": ") + unit.title();
}

QString lessonCount(const CourseUnitModel &unit) {
    return ArabicCount::of(unit.lessons().size(), ArabicCount::kLessons);
}

} // namespace

LessonToggle::LessonToggle(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("LessonToggle"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(kMark);
    setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13, 600));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    EnterActivation::install(this);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

// Qt calls this hook from setChecked, but not while a click is flipping the state. After a click
// the circle changes at once, and the wording follows with the next setCompleted.
void LessonToggle::checkStateSet() {
    setText(isChecked() ? kDone : kMark);
    // The two wordings differ in width and the size policy is fixed, so the layout has to ask for
    // the size hint again.
    updateGeometry();
    update();
}

QSize LessonToggle::sizeHint() const {
    const QFontMetrics metrics(font());
    // With a text 100 px wide and 16 px high this gives 20 + 8 + 100 + 8 = 136 by 20 + 6 = 26. The
    // extra 8 covers the 2 px before the circle and leaves room after the text.
    return {kCircle + kToggleGap + metrics.horizontalAdvance(text()) + 8,
            std::max(kCircle, metrics.height()) + 6};
}

void LessonToggle::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - kCircle) / 2;
    // The circle sits 2 px in from the reading start: at the right edge in a right-to-left layout,
    // at the left otherwise.
    const QRectF circle(rtl ? width() - kCircle - 2 : 2, y, kCircle, kCircle);
    // This shade is for the text and the hovered ring, which are drawn straight on the background:
    // lighter on a dark theme, darker on a light one. The filled circle keeps the plain success
    // colour.
    const QColor green = colors.isDark ? colors.success.lighter(130) : colors.success.darker(120);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.success);
        painter.drawEllipse(circle);
        painter.drawPixmap(circle.adjusted(3, 3, -3, -3).toRect(),
                           AppIcon::pixmap(QStringLiteral("check"), kCircle - 6, colors.onPrimary));
    } else {
        painter.setPen(QPen(underMouse() ? green : colors.textSecondary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // The text takes the rest of the width. At 136 px, left to right, the circle ends at 22 and
    // the text starts at 30; right to left, the circle starts at 114 and the text ends at 106.
    QRect textRect = rect();
    if (rtl)
        textRect.setRight(int(circle.left()) - kToggleGap);
    else
        textRect.setLeft(int(circle.right()) + kToggleGap);
    painter.setPen(isChecked() ? green : colors.textSecondary);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    if (hasFocus()) {
        painter.setPen(QPen(colors.primaryText, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

// The row is one large button with labels on top. Plain QLabels ignore mouse presses, so these
// reach the row, while the toggle takes its own; that keeps choosing a lesson apart from marking
// it.
LearningLessonRow::LearningLessonRow(const CourseLessonModel &lesson, int unit, int index, QWidget *parent)
    : QAbstractButton(parent)
    , m_unit(unit)
    , m_index(index)
    , m_lessonId(lesson.id())
    , m_lessonTitle(lesson.title()) {
    setObjectName(QStringLiteral("LearningLessonRow"));
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(lesson.title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    EnterActivation::install(this);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(10);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(22, 22);
    line->addWidget(m_symbol, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new QLabel(lesson.title(), this);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    alignToReadingStart(m_title);
    column->addWidget(m_title);
    m_toggle = new LessonToggle(this);
    m_toggle->setAccessibleName(LessonToggle::kMark + QStringLiteral(": ") + lesson.title());
    // Aligned to the leading edge, the toggle keeps its own width, and the space beside it still
    // belongs to the row's click area.
    column->addWidget(m_toggle, 0, Qt::AlignLeading);
    line->addLayout(column, 1);
    // Called directly because m_current is already false, so setCurrent(false) would return before
    // styling anything.
    updateLook();
    connect(AppTheme::instance(), &AppTheme::changed, this, &LearningLessonRow::updateLook);
}

void LearningLessonRow::setCurrent(bool current) {
    // The panel calls this on every row for each change of lesson; rows whose state stays the same
    // skip the new pixmap and font.
    if (current == m_current) return;
    m_current = current;
    updateLook();
}

void LearningLessonRow::setCompleted(bool completed) {
    m_toggle->setChecked(completed);
    // The accessible name is set by hand, so it does not follow the toggle's text and must change
    // with the state here.
    m_toggle->setAccessibleName((completed ? LessonToggle::kDone : LessonToggle::kMark) +
                                QStringLiteral(": ") + m_lessonTitle);
}

void LearningLessonRow::updateLook() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const QColor symbol = m_current ? colors.primaryText : colors.textSecondary;
    // The colour is part of the rendered pixmap, so the symbol has to be made again both for a new
    // state and for a new theme.
    m_symbol->setPixmap(AppIcon::pixmap(
        m_current ? QStringLiteral("play_circle") : QStringLiteral("play_circle_outline"), 22, symbol));
    AppStyle::setTone(m_title, m_current ? AppStyle::Tone::Primary : AppStyle::Tone::Main);
    AppStyle::setFont(m_title,
                      AppTypography::styled(AppTypography::Style::bodyMedium, 15, m_current ? 700 : 500));
    setAccessibleDescription(m_current ? QStringLiteral("الدرس الحالي") : QString());
    update();
}

void LearningLessonRow::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = colors.primary;
    // The current state wins over hover: 0.35 on a dark theme or 0.08 on a light one, then 0.05
    // under the mouse, and 0 otherwise, which leaves the row clear.
    tint.setAlphaF(m_current ? (colors.isDark ? 0.35f : 0.08f) : (underMouse() ? 0.05f : 0.0f));
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(hasFocus() ? QPen(colors.primaryText, 2) : Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(box, 10, 10);
}

LearningContentPanel::LearningContentPanel(const QList<CourseUnitModel> &units, QWidget *parent)
    : QWidget(parent)
    , m_units(units) {
    setObjectName(QStringLiteral("LearningContentPanel"));
    setAccessibleName(kHeading);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(20, 20, 20, 12);
    m_outer->setSpacing(12);

    auto *headingRow = new QHBoxLayout;
    auto *heading = new QLabel(kHeading, this);
    heading->setObjectName(QStringLiteral("LearningPanelHeading"));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h5, 20, 800));
    headingRow->addWidget(heading, 1);
    m_closeFace = new IconChip(QStringLiteral("close"), QString(), 16);
    m_close = new HoverScaleHandler(
        m_closeFace, [this] { Q_EMIT closeRequested(); }, this);
    m_close->setObjectName(QStringLiteral("LearningPanelClose"));
    m_close->setAccessibleName(QStringLiteral("إغلاق محتوى الكورس"));
    m_close->setToolTip(m_close->accessibleName());
    headingRow->addWidget(m_close);
    m_outer->addLayout(headingRow);

    auto *progressRow = new QHBoxLayout;
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("LearningProgressText"));
    AppStyle::setTone(m_progressText, AppStyle::Tone::Main);
    AppStyle::setFont(m_progressText, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700));
    m_progressCount = new QLabel(this);
    m_progressCount->setObjectName(QStringLiteral("LearningProgressCount"));
    AppStyle::setTone(m_progressCount, AppStyle::Tone::Secondary);
    AppStyle::setFont(m_progressCount, AppTypography::styled(AppTypography::Style::bodySmall, 13, 500));
    progressRow->addWidget(m_progressText, 1);
    progressRow->addWidget(m_progressCount);
    m_outer->addLayout(progressRow);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("LearningProgressBar"));
    // A range of 1000 moves the bar in steps of a tenth of a percent.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    AppStyle::setVariant(m_progressBar, "progress");
    m_outer->addWidget(m_progressBar);

    // Made without a parent because the scroll area takes it over in setWidget below.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("LearningUnits"));
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    for (int u = 0; u < units.size(); ++u) {
        const CourseUnitModel &unit = units[u];
        // A divider goes before each unit but the first, so none is left hanging at the end.
        if (u > 0) {
            auto *line = new QFrame(m_list);
            AppStyle::setVariant(line, "divider");
            line->setFixedHeight(1);
            listLayout->addWidget(line);
        }
        auto *header = new QToolButton(m_list);
        header->setObjectName(QStringLiteral("LearningUnitHeader"));
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setCheckable(true);
        header->setCursor(Qt::PointingHandCursor);
        // The count is on a second line of the button's text; the accessible name joins the same
        // parts with a comma, so it reads as one phrase.
        header->setText(unitTitle(u, unit) + QLatin1Char('\n') + lessonCount(unit));
        header->setAccessibleName(unitTitle(u, unit) + QStringLiteral("، ") + lessonCount(unit));
        AppStyle::setVariant(header, "unitHeader");
        AppStyle::setFont(header, AppTypography::styled(AppTypography::Style::h6, 15, 700));
        EnterActivation::install(header);
        listLayout->addWidget(header);
        auto *body = new QWidget(m_list);
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 8);
        rows->setSpacing(2);
        for (int l = 0; l < unit.lessons().size(); ++l) {
            auto *row = new LearningLessonRow(unit.lessons()[l], u, l, body);
            // The indexes are captured by value, so each row keeps its own pair after the loops
            // move on.
            connect(row, &QAbstractButton::clicked, this, [this, u, l] { Q_EMIT lessonChosen(u, l); });
            const qint64 id = unit.lessons()[l].id();
            // Wired to clicked, not toggled: setCompleted calls setChecked on this toggle, and
            // with toggled every refresh would be reported as a user's change.
            connect(row->toggle(), &QAbstractButton::clicked, this, [this, id] { Q_EMIT lessonToggled(id); });
            rows->addWidget(row);
            m_rows.append(row);
        }
        listLayout->addWidget(body);
        m_unitHeaders.append(header);
        m_unitBodies.append(body);
        // Keeps header, body and arrow in one state. Calling setChecked with the state the header
        // already has emits no further toggled, so running this from toggled does not loop.
        const auto showOpen = [header, body](bool open) {
            header->setChecked(open);
            body->setVisible(open);
            header->setIcon(AppIcon::icon(open ? QStringLiteral("keyboard_arrow_up")
                                               : QStringLiteral("keyboard_arrow_down"),
                                          AppTheme::instance()->colors().textSecondary, 22));
        };
        // The direct call is needed: headers start unchecked, so for a closed unit
        // setChecked(false) emits nothing and its body would stay visible.
        showOpen(u == 0);
        // Listening to toggled covers both a user's click and the setChecked(true) made by
        // setCurrent.
        connect(header, &QToolButton::toggled, body, showOpen);
    }
    // Takes up spare height, so a short list stays at the top.
    listLayout->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("LearningUnitsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, so long titles wrap. That is why no horizontal scroll
    // bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus); // its rows are the Tab stops
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this property on, so it is switched off after that call,
    // letting the surface colour painted by the panel show through.
    m_list->setAutoFillBackground(false);
    m_outer->addWidget(m_scroll, 1);
    const auto paintClose = [this] {
        const ThemeColors &colors = AppTheme::instance()->colors();
        m_closeFace->setColours(colors.textSecondary, colors.divider);
        // The panel's own background is a theme colour read in paintEvent, so it needs a repaint
        // too.
        update();
    };
    connect(AppTheme::instance(), &AppTheme::changed, this, paintClose);
    paintClose();
    // Gives the labels, the bar and the toggles their empty state before any real progress
    // arrives. It needs the rows and labels built above.
    setCompleted({});
}

void LearningContentPanel::setWide(bool wide) {
    m_wide = wide;
    m_close->setVisible(wide);
    // Narrow, the page's one scroll carries the whole list.
    if (wide) {
        // The check on the list's present place makes repeated calls with the same value harmless.
        // The list moves in while the scroll area is still hidden, so the show() below brings up
        // both.
        if (m_scroll->widget() != m_list) {
            m_outer->removeWidget(m_list);
            m_scroll->setWidget(m_list);
        }
        m_scroll->show();
    } else {
        if (m_scroll->widget() == m_list) {
            // takeWidget hands the list back without a parent, so the panel must adopt it again.
            // Changing the parent also hides a widget, hence the explicit show().
            m_scroll->takeWidget();
            m_list->setParent(this);
            m_outer->addWidget(m_list);
            m_list->show();
        }
        m_scroll->hide();
    }
}

void LearningContentPanel::setCurrent(int unit, int lesson) {
    // Visits every row, so the old highlight goes as the new one comes. A pair that matches no
    // row, such as -1 and -1, just clears it.
    for (LearningLessonRow *row : m_rows)
        row->setCurrent(row->unit() == unit && row->index() == lesson);
    // Checking the header opens the unit through its toggled connection. Other units stay as the
    // user left them, and an index out of range opens nothing.
    if (unit >= 0 && unit < m_unitHeaders.size()) m_unitHeaders[unit]->setChecked(true);
}

void LearningContentPanel::setCompleted(const QSet<QString> &completed) {
    for (LearningLessonRow *row : m_rows)
        row->setCompleted(completed.contains(QString::number(row->lessonId())));
    // Counted from the panel's own copy of the units, so the figures and the rows describe the
    // same lessons.
    const CourseProgress progress = CourseProgress::of(m_units, completed);
    m_progressText->setText(QStringLiteral("نسبة الإنجاز: ") + QString::number(progress.percent()) +
                            QLatin1Char('%'));
    m_progressCount->setText(QString::number(progress.done) + QStringLiteral(" / ") +
                             QString::number(progress.total) + QStringLiteral(" مكتمل"));
    // The conversion cuts off the fraction: a ratio of 1/3 gives 333 of 1000.
    m_progressBar->setValue(int(progress.ratio() * 1000));
    m_progressBar->setAccessibleName(m_progressText->text());
}

LearningLessonRow *LearningContentPanel::row(int unit, int lesson) const {
    // m_rows is one flat list across all units, so both indexes have to match; a pair with no row
    // gives null.
    for (LearningLessonRow *row : m_rows)
        if (row->unit() == unit && row->index() == lesson) return row;
    return nullptr;
}

QToolButton *LearningContentPanel::unitHeader(int unit) const {
    return unit >= 0 && unit < m_unitHeaders.size() ? m_unitHeaders[unit] : nullptr;
}

bool LearningContentPanel::isUnitExpanded(int unit) const {
    // Asks whether the body is hidden relative to the list, not whether it is on screen, so an
    // open unit counts as expanded even while the whole panel is hidden.
    return unit >= 0 && unit < m_unitBodies.size() && m_unitBodies[unit]->isVisibleTo(m_list);
}

void LearningContentPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::instance()->colors().surface);
}
