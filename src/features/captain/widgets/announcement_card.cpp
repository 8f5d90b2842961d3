/*
 * Lays out one announcement as a row of icon tile, texts and course tag. The record is read only
 * during construction, so showing a changed announcement takes a new card. What depends on the
 * theme's colours is applied separately, once at the end of construction and again whenever the
 * theme reports a change.
 */
#include "features/captain/widgets/announcement_card.h"
#include "core/widgets/reading_start.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Used only when the course title is absent; a title that is present but empty is shown as it is.
const QString kGeneral = QStringLiteral("عام");
}

AnnouncementCard::AnnouncementCard(const AnnouncementRecord &announcement, QWidget *parent)
    : DashCard(parent, 16) {
    setObjectName(QStringLiteral("AnnouncementCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(44, 44);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(m_icon, "iconTile");
    // Aligned to the top so the tile stays level with the title when the texts make the row
    // taller.
    row->addWidget(m_icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    const QString title = announcement.title.value_or(QString());
    const QString content = announcement.content.value_or(QString());
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("AnnouncementTitle"));
    // Without this QLabel guesses the format, and a title containing markup would be rendered as
    // rich text instead of shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h5, 16, 700));
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    alignToReadingStart(m_title);
    texts->addWidget(m_title);
    m_content = new ElidedLabel(content, 2, this);
    m_content->setObjectName(QStringLiteral("AnnouncementContent"));
    m_content->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    texts->addWidget(m_content);
    // The texts take all the spare width, which pushes the course tag to the far end at its own
    // size.
    row->addLayout(texts, 1);

    const QString course = announcement.courseTitle.value_or(kGeneral);
    m_course = new QLabel(course, this);
    m_course->setObjectName(QStringLiteral("AnnouncementCourse"));
    m_course->setTextFormat(Qt::PlainText);
    m_course->setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(m_course, "dashBlue");
    AppStyle::setFont(m_course, AppTypography::styled(AppTypography::Style::labelMedium, 12, 700));
    row->addWidget(m_course, 0, Qt::AlignTop);

    setAccessibleName(title + QStringLiteral("، ") + course);
    // Carries the whole text, so assistive tools can reach what the two-line label cuts off.
    setAccessibleDescription(content);
    connect(AppTheme::instance(), &AppTheme::changed, this, &AnnouncementCard::restyle);
    // Must come after the icon and content labels exist, because restyle() dereferences both.
    restyle();
}

// The icon's colour is baked into its pixmap, so a theme change means rendering it again. At 24 in
// a 44 tile it leaves 10 on each side.
void AnnouncementCard::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    m_icon->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/announcement.svg"), 24,
                                      Contrast::readable(c.primary, c.surface, 3.0), devicePixelRatioF()));
    m_content->setColour(Contrast::readable(c.textSecondary, c.surface));
}
