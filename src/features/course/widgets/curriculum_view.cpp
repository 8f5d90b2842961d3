/*
 * Builds a course's units as collapsible blocks and keeps their lesson ticks in step with the
 * completed set. setCurriculum discards the old blocks and makes new ones whose ticks start
 * unchecked, so setCompleted has to be called after it. A press travels up as a lesson id through
 * the tickPressed signals of the unit and then the view, while completion travels down as a set of
 * id strings. Setting ticks from that set does not send tickPressed, because the signal is wired
 * to clicked and setChecked does not emit clicked.
 */
#include "features/course/widgets/curriculum_view.h"

#include "core/localization/arabic_count.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/reading_start.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label is locked to size by size pixels, so in a lesson row the spare width goes to the
// title.
QLabel *iconLabel(const QString &icon, const QColor &colour, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcon::pixmap(icon, size, colour));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

LessonTickButton::LessonTickButton(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // 24 + 8 gives a 32 px square, which leaves 4 px on each side of the circle for the focus
    // ring.
    setFixedSize(sizeHint());
    EnterActivation::install(this);
    // paintEvent reads the theme colours afresh, so a repaint is enough to follow a theme change.
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void LessonTickButton::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the circle in the widget: at 32 px wide, (32 - 24) / 2 puts its left edge at 4.
    const QRectF circle(QPointF(width() - kSize, height() - kSize) / 2.0, QSizeF(kSize, kSize));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.success);
        painter.drawEllipse(circle);
        // An inset of 3 px per side leaves 24 - 6 = 18 px, the size the pixmap is asked for, so
        // the check mark is not rescaled.
        painter.drawPixmap(circle.adjusted(3, 3, -3, -3).toRect(),
                           AppIcon::pixmap(QStringLiteral("check"), kSize - 6, colors.onPrimary));
    } else {
        painter.setPen(QPen(underMouse() ? colors.success : colors.textSecondary, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2 px pen straddles the outline it follows, so the ring is pulled in by 1 px to keep
        // its outer edge on the same 24 px circle as the filled state.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // The focus ring follows the widget's edge, not the circle's, so it shows around both the
    // checked and the unchecked look.
    if (hasFocus()) {
        painter.setPen(QPen(colors.primaryText, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

CurriculumUnit::CurriculumUnit(const CourseUnitModel &unit, bool expanded, bool purchased, QWidget *parent)
    : QWidget(parent)
    , m_unit(unit)
    , m_expanded(expanded) {
    setObjectName(QStringLiteral("CurriculumUnit"));
    AppStyle::setVariant(this, "unitBlock");
    // Without this attribute Qt does not paint a style sheet background for a plain QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("UnitHeader"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setMinimumHeight(52);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setCheckable(true);
    m_header->setText(unit.title());
    AppStyle::setVariant(m_header, "unitHeader");
    AppStyle::setFont(m_header, AppTypography::styled(AppTypography::Style::h6, 16, 700));
    EnterActivation::install(m_header);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(16, 4, 16, 12);
    rows->setSpacing(2);
    for (const CourseLessonModel &lesson : unit.lessons()) {
        auto *row = new QWidget(m_body);
        row->setObjectName(QStringLiteral("LessonRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(10);
        line->addWidget(iconLabel(QStringLiteral("play_circle_outline"), colors.primaryText, 22, row));
        auto *title = new QLabel(lesson.title(), row);
        title->setWordWrap(true);
        // Titles are course data: plain text keeps QLabel from reading something like "<b>" in a
        // title as markup.
        title->setTextFormat(Qt::PlainText);
        AppStyle::setTone(title, AppStyle::Tone::Main);
        AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::bodyMedium, 15, 500));
        alignToReadingStart(title);
        line->addWidget(title, 1);
        if (purchased) {
            auto *tick = new LessonTickButton(row);
            tick->setObjectName(QStringLiteral("LessonTick"));
            tick->setAccessibleName(lesson.title());
            tick->setToolTip(lesson.title());
            // The id is copied into the lambda because the lesson reference is gone by the time a
            // press arrives.
            const qint64 id = lesson.id();
            // The press flips the tick at once; the page keeps the set and the queue in step.
            connect(tick, &QAbstractButton::clicked, this, [this, id] { Q_EMIT tickPressed(id); });
            line->addWidget(tick);
            // One tick is added per lesson, in lesson order. setCompleted depends on this pairing
            // by index.
            m_ticks.append(tick);
        } else {
            QLabel *lock = iconLabel(QStringLiteral("lock"), colors.textSecondary, 20, row);
            lock->setObjectName(QStringLiteral("LessonLock"));
            lock->setAccessibleName(CurriculumView::kLocked);
            line->addWidget(lock);
        }
        rows->addWidget(row);
    }
    column->addWidget(m_body);

    // A click has already flipped the header's own checked state. m_expanded is what decides, and
    // updateHeader then sets the checked state from it.
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { updateHeader(); });
    // Comes last because it needs both the header and the body. It hides the body of a closed unit
    // and gives the header its first icon.
    setExpanded(expanded);
}

void CurriculumUnit::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
    updateHeader();
}

void CurriculumUnit::updateHeader() {
    m_header->setChecked(m_expanded); // screen readers read "expanded" as the pressed state
    // The icon is rendered in a theme colour, so it is made again on each theme change as well as
    // on each opening or closing.
    m_header->setIcon(AppIcon::icon(m_expanded ? QStringLiteral("keyboard_arrow_up")
                                               : QStringLiteral("keyboard_arrow_down"),
                                    AppTheme::instance()->colors().primaryText));
    m_header->setAccessibleDescription(ArabicCount::of(m_unit.lessons().size(), ArabicCount::kLessons));
}

void CurriculumUnit::setCompleted(const QSet<QString> &completed) {
    // Tick i belongs to lesson i. A unit built with purchased false has no ticks, so the loop does
    // nothing there.
    for (qsizetype i = 0; i < m_ticks.size(); ++i)
        m_ticks[i]->setChecked(completed.contains(m_unit.lessons().at(i).idText()));
}

CurriculumView::CurriculumView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CurriculumView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_empty = new QLabel(kEmpty, this);
    m_empty->setObjectName(QStringLiteral("CurriculumEmpty"));
    m_empty->setWordWrap(true);
    AppStyle::setTone(m_empty, AppStyle::Tone::Secondary);
    AppStyle::setFont(m_empty, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 500));
    // The message stays first in the layout and units are added after it. It is also what shows
    // until setCurriculum is first called.
    m_layout->addWidget(m_empty);
}

void CurriculumView::setCurriculum(const QList<CourseUnitModel> &curriculum, bool purchased) {
    // Deleting a unit also takes it out of the layout and destroys its rows. It happens at once,
    // so this must not run directly from a tickPressed handler: the unit that sent the signal
    // would be destroyed in the middle of its own click.
    for (CurriculumUnit *unit : std::as_const(m_units))
        delete unit;
    m_units.clear();
    m_empty->setVisible(curriculum.isEmpty());
    for (qsizetype i = 0; i < curriculum.size(); ++i) {
        // Only the unit at index 0 starts open, so a rebuild forgets which blocks the user had
        // opened.
        auto *unit = new CurriculumUnit(curriculum.at(i), i == 0, purchased, this);
        connect(unit, &CurriculumUnit::tickPressed, this, &CurriculumView::tickPressed);
        m_layout->addWidget(unit);
        m_units.append(unit);
    }
}

void CurriculumView::setCompleted(const QSet<QString> &completed) {
    for (CurriculumUnit *unit : std::as_const(m_units))
        unit->setCompleted(completed);
}
