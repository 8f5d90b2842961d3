#include "features/catalogue/widgets/course_search_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

CourseSearchBar::CourseSearchBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CourseSearchBar"));
    setMinimumHeight(60);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 8, 10, 8);
    row->setSpacing(12);

    const QColor ink(AppColors::primary); // the box is white in both themes
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("search"), 24, ink));
    icon->setAccessibleName(QString());
    row->addWidget(icon);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("CourseSearchField"));
    m_field->setProperty("embedded", true);
    m_field->setPlaceholderText(kHint);
    m_field->setAccessibleName(kHint);
    m_field->setClearButtonEnabled(true);
    m_field->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15, 500));
    row->addWidget(m_field, 1);
    connect(m_field, &QLineEdit::textChanged, this, &CourseSearchBar::textChanged);

    auto *divider = new QWidget(this);
    divider->setFixedSize(1, 30);
    divider->setAutoFillBackground(false);
    divider->setObjectName(QStringLiteral("CourseSearchDivider"));
    row->addWidget(divider);

    m_filter = new QToolButton(this);
    m_filter->setObjectName(QStringLiteral("CourseFilterButton"));
    m_filter->setIcon(AppIcon::icon(QStringLiteral("tune"), ink));
    m_filter->setIconSize(QSize(24, 24));
    m_filter->setAccessibleName(kFilterName);
    m_filter->setToolTip(kFilterName);
    m_filter->setCursor(Qt::PointingHandCursor);
    m_filter->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_filter);
    connect(m_filter, &QToolButton::clicked, this, &CourseSearchBar::filterRequested);
}

void CourseSearchBar::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    QColor shadow(0, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        shadow.setAlphaF(0.025f * float(4 - i));
        painter.fillPath(shape.translated(0, i), shadow);
    }
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(m_field->hasFocus() ? colors.primary : QColor(AppColors::fieldBorder),
                        m_field->hasFocus() ? 2 : 1));
    painter.drawPath(shape);
    // The divider before the filter button.
    const int x =
        m_filter->geometry().left() - (layoutDirection() == Qt::RightToLeft ? -m_filter->width() - 6 : 7);
    painter.setPen(QPen(QColor(AppColors::fieldBorder), 1));
    painter.drawLine(QPointF(x + 0.5, box.center().y() - 15), QPointF(x + 0.5, box.center().y() + 15));
}
