/*
 * Builds the banner's widgets once, with placeholder texts, and later changes only their texts,
 * icons and visibility. setCourse() fills in the course; setFavourite() stores a flag and calls
 * applyStyle(), which also runs on a theme change, because the icons depend on both the flag and
 * the theme. Clicks are only passed on as signals, so the heart keeps its look until
 * setFavourite() is called. The text getters read the labels back and return what was last put in
 * them.
 */
#include "features/course/widgets/course_banner.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/reading_start.h"
#include "features/course/widgets/teacher_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 1200;

QPushButton *bannerButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    AppStyle::setVariant(button, "bannerAction");
    button->setFont(AppTypography::button());
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    // With autoDefault on, a focused QPushButton is clicked by Enter as well as by Space.
    // QToolButton has no such property, which is why the back button gets EnterActivation instead.
    button->setAutoDefault(true);
    return button;
}

} // namespace

CourseBanner::CourseBanner(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CourseBanner"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 20, 16, 32);
    auto *inner = new QWidget(this);
    // Limits the content only: on a wider page the gradient still covers the whole banner, since
    // paintEvent() fills the outer widget.
    inner->setMaximumWidth(kMaxWidth);
    outer->addWidget(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(14);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(12);
    m_back = new QToolButton(inner);
    m_back->setObjectName(QStringLiteral("CourseBack"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    // The button shows an icon alone, so its words reach screen readers through the accessible
    // name and other users through the tooltip.
    m_back->setAccessibleName(kBack);
    m_back->setToolTip(kBack);
    AppStyle::setVariant(m_back, "bannerIcon");
    EnterActivation::install(m_back);
    bar->addWidget(m_back);
    m_barTitle = new ElidedLabel(kDefaultTitle, 1, inner);
    m_barTitle->setObjectName(QStringLiteral("CourseBarTitle"));
    m_barTitle->setFont(AppTypography::styled(AppTypography::Style::h6, 17, 700));
    // The stretch gives the title all the spare width, which keeps favourite and share at the far
    // end of the row.
    bar->addWidget(m_barTitle, 1);
    m_favourite = bannerButton(kFavourite, inner);
    m_favourite->setObjectName(QStringLiteral("CourseFavourite"));
    // The state lives in m_isFavourite; a checkable button would flip on the click itself, before
    // the owner has accepted the change.
    m_favourite->setCheckable(false);
    bar->addWidget(m_favourite);
    m_share = bannerButton(kShare, inner);
    m_share->setObjectName(QStringLiteral("CourseShare"));
    bar->addWidget(m_share);
    column->addLayout(bar);
    column->addSpacing(8);

    m_title = new HeadingLabel(kLoadingTitle, 1, inner);
    m_title->setObjectName(QStringLiteral("CourseTitle"));
    m_title->setWordWrap(true);
    // The title is course data: under QLabel's automatic format, one such as "<b>A</b>" would be
    // taken for markup and lose its tags. The description and teacher labels are set to plain text
    // for the same reason.
    m_title->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_title, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h1, 32, 800));
    alignToReadingStart(m_title);
    column->addWidget(m_title);

    m_description = new QLabel(kNoDescription, inner);
    m_description->setObjectName(QStringLiteral("CourseDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_description, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_description, AppTypography::styled(AppTypography::Style::bodyLarge, 16));
    alignToReadingStart(m_description);
    column->addWidget(m_description);

    auto *teacherRow = new QHBoxLayout;
    teacherRow->setSpacing(10);
    m_avatar = new TeacherAvatar(40, inner);
    teacherRow->addWidget(m_avatar);
    m_teacher = new QLabel(kByPrefix + kUnknownTeacher, inner);
    m_teacher->setObjectName(QStringLiteral("CourseTeacherLine"));
    m_teacher->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_teacher, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_teacher, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 600));
    alignToReadingStart(m_teacher);
    teacherRow->addWidget(m_teacher, 1);
    column->addLayout(teacherRow);

    connect(m_back, &QToolButton::clicked, this, &CourseBanner::backPressed);
    connect(m_favourite, &QPushButton::clicked, this, &CourseBanner::favouritePressed);
    connect(m_share, &QPushButton::clicked, this, &CourseBanner::sharePressed);
    // The icons are made in a given theme colour, so a theme change has to make them again.
    connect(AppTheme::instance(), &AppTheme::changed, this, &CourseBanner::applyStyle);
    // Must follow the creation of the back, title, favourite and share widgets, which it uses
    // without a null check.
    applyStyle();
}

// Covers three states: a course, a failed load and a load in progress. `failed` counts only
// without a course: setCourse(std::nullopt, true) puts the default title in the bar and the
// failure text in the large title, and hides the description and teacher.
void CourseBanner::setCourse(const std::optional<CourseModel> &course, bool failed) {
    m_barTitle->setText(course ? course->title() : kDefaultTitle);
    m_title->setText(course ? course->title() : failed ? kFailedTitle : kLoadingTitle);
    // An empty description is treated like a missing one. This test also guards the dereference in
    // the next statement.
    const bool described = course && course->description() && !course->description()->isEmpty();
    // Without a course the text is emptied as well as hidden, so description() doesn't return the
    // previous course's text.
    m_description->setText(described ? *course->description() : course ? kNoDescription : QString());
    m_description->setVisible(course.has_value());
    const std::optional<QString> teacher = course ? course->teacherName() : std::nullopt;
    m_teacher->setText(kByPrefix + teacher.value_or(kUnknownTeacher));
    m_teacher->setVisible(course.has_value());
    m_avatar->setVisible(course.has_value());
    // Called even while the avatar is hidden, so that it isn't left with the previous course's
    // teacher.
    m_avatar->setTeacher(teacher, course ? course->teacherImage() : std::nullopt);
}

void CourseBanner::setFavourite(bool favourite) {
    m_isFavourite = favourite;
    applyStyle();
}

QString CourseBanner::barTitle() const {
    return m_barTitle->text();
}
QString CourseBanner::title() const {
    return m_title->text();
}
QString CourseBanner::description() const {
    return m_description->text();
}
QString CourseBanner::teacherLine() const {
    return m_teacher->text();
}

void CourseBanner::applyStyle() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    // Back points to where reading starts: to the right in a right-to-left layout, which is the
    // "forward" arrow.
    m_back->setIcon(AppIcon::icon(layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward")
                                                                       : QStringLiteral("arrow_back"),
                                  colors.onPrimary, 24));
    m_barTitle->setColour(colors.onPrimary);
    // Filled red while the course is a favourite, outlined white otherwise.
    m_favourite->setIcon(m_isFavourite
                             ? AppIcon::icon(QStringLiteral("favorite"), QColor(0xFF, 0x5A, 0x6E), 20)
                             : AppIcon::icon(QStringLiteral("favorite_border"), colors.onPrimary, 20));
    // The heart's shape and colour say nothing to a screen reader, so the state is given in words,
    // and cleared again when the course is no longer a favourite.
    m_favourite->setAccessibleDescription(m_isFavourite ? QStringLiteral("مضاف إلى المفضلة") : QString());
    m_share->setIcon(AppIcon::icon(QStringLiteral("share"), colors.onPrimary, 20));
}

// The gradient runs from corner to corner. darker(135) divides the colour's brightness by 1.35, so
// a brightness of 200 ends at about 148.
void CourseBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ThemeColors &colors = AppTheme::instance()->colors();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors.primary);
    gradient.setColorAt(1, colors.primary.darker(135));
    painter.fillRect(rect(), gradient);
}
