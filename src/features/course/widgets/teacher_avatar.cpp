/*
 * Shows a teacher as a round picture or, without one, as initials on a coloured disc. setTeacher
 * chooses between the two by showing or hiding the picture child, and paintEvent follows that
 * visibility.
 */
#include "features/course/widgets/teacher_avatar.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_network_image.h"
#include "features/catalogue/models/course_catalogue.h"

#include <QPainter>

TeacherAvatar::TeacherAvatar(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter) {
    setFixedSize(diameter, diameter);
    m_picture = new AppNetworkImage(QString(), this);
    m_picture->setShape(AppNetworkImage::Shape::Circle);
    m_picture->setFit(AppNetworkImage::Fit::Cover);
    // Set once; the avatar has a fixed size, so the picture never needs refitting.
    m_picture->setGeometry(rect());
    m_picture->hide();
    m_initials = CourseCatalogue::initials(QString());
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void TeacherAvatar::setTeacher(const std::optional<QString> &name, const std::optional<QString> &picture) {
    // An empty address counts as no picture.
    const bool hasPicture = picture && !picture->isEmpty();
    m_initials = hasPicture ? QString() : CourseCatalogue::initials(name.value_or(QString()));
    m_picture->setVisible(hasPicture);
    m_picture->setAddress(hasPicture ? *picture : QString());
    update();
}

bool TeacherAvatar::showsPicture() const {
    // Asks whether the child is hidden within the avatar, so the answer holds even while the
    // avatar itself is off screen.
    return m_picture->isVisibleTo(this);
}

void TeacherAvatar::paintEvent(QPaintEvent *) {
    if (showsPicture()) return;
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primary);
    painter.drawEllipse(rect());
    painter.setPen(colors.onPrimary);
    painter.setFont(
        AppTypography::styled(AppTypography::Style::labelLarge, qMax(11, m_diameter * 2 / 5), 700));
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}
