/*
 * Composes the search row from a borderless-looking text field and a filter button, and paints the
 * surrounding box itself. Typing is passed on through textChanged() and the button through
 * filterRequested(); no searching happens here. Because the frame belongs to this widget and the
 * focus to the field, an event filter on the field triggers the repaints that show or hide the
 * focus ring. Theme changes run applyColours() again.
 */
#include "features/catalogue/widgets/course_search_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/clear_text_action.h"
#include "core/widgets/focus_indicator.h"

#include <QEvent>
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

    m_icon = new QLabel(this);
    m_icon->setAccessibleName(QString());
    row->addWidget(m_icon);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("CourseSearchField"));
    m_field->setProperty("embedded", true);
    m_field->setPlaceholderText(kHint);
    m_field->setAccessibleName(kHint);
    ClearTextAction::install(m_field);
    m_field->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15, 500));
    row->addWidget(m_field, 1);
    // The box draws the field's frame and ring: it is where the field's focus shows.
    setFocusProxy(m_field);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &CourseSearchBar::textChanged);

    // This widget only reserves a place in the row; the visible line is drawn in paintEvent().
    auto *divider = new QWidget(this);
    divider->setFixedSize(1, 30);
    divider->setAutoFillBackground(false);
    divider->setObjectName(QStringLiteral("CourseSearchDivider"));
    row->addWidget(divider);

    m_filter = new QToolButton(this);
    m_filter->setObjectName(QStringLiteral("CourseFilterButton"));
    m_filter->setIconSize(QSize(24, 24));
    m_filter->setAccessibleName(kFilterName);
    m_filter->setToolTip(kFilterName);
    m_filter->setCursor(Qt::PointingHandCursor);
    m_filter->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_filter);
    connect(m_filter, &QToolButton::clicked, this, &CourseSearchBar::filterRequested);
    // Runs only after the icon, the field and the button exist, since it uses all three. Passing
    // this as the connection's context ends the connection when the bar is destroyed.
    applyColours();
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { applyColours(); });
}

// A field of the theme, like the program's other fields (white in the light theme); the hint is in
// the brand's text colour.
void CourseSearchBar::applyColours() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_icon->setPixmap(AppIcon::pixmap(QStringLiteral("search"), 24, colors.primaryText));
    m_filter->setIcon(AppIcon::icon(QStringLiteral("tune"), colors.primaryText));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, colors.textMain);
    palette.setColor(QPalette::PlaceholderText, colors.primaryText);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    update();
}

// Only watches: the event goes on to the base class, so the field still handles its own focus
// change.
bool CourseSearchBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(); // the ring follows the field's focus
    return QWidget::eventFilter(watched, event);
}

void CourseSearchBar::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4.5 taken off the bottom leaves room for the shadow, which reaches 3 pixels below the
    // box.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    QColor shadow(0, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        // The three copies have opacities of 0.075, 0.05 and 0.025 at offsets of 1, 2 and 3, so
        // the shadow fades downward. The box is filled over them afterwards.
        shadow.setAlphaF(0.025f * float(4 - i));
        painter.fillPath(shape.translated(0, i), shadow);
    }
    painter.fillPath(shape, colors.fieldFill);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(shape);
    if (m_field->hasFocus())
        FocusIndicator::paint(painter, box.adjusted(-0.5, -0.5, 0.5, 0.5), 16, colors.fieldFill);
    // The divider before the filter button.
    const int x =
        m_filter->geometry().left() - (layoutDirection() == Qt::RightToLeft ? -m_filter->width() - 6 : 7);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawLine(QPointF(x + 0.5, box.center().y() - 15), QPointF(x + 0.5, box.center().y() + 15));
}
