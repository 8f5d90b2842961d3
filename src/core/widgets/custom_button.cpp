/*
 * Keeps a large button's enabled state, focus and look in step with two inputs: its action and its
 * loading flag. Changes to either go through updateState(), which derives the enabled state, parks
 * or returns the keyboard focus, and starts or stops the spinner. The other setters store a value
 * and ask for a repaint or a new size. paintEvent() reads the stored flags afresh, so a theme
 * change needs only update(). While loading, the running animation writes m_spinAngle and triggers
 * the repaints that turn the ring.
 */
#include "core/widgets/custom_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/focus_indicator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

CustomButton::CustomButton(const QString &text, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("CustomButton"));
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTypography::styled(AppTypography::Style::h4, 18, 800));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click that slipped in while loading (or after the action was taken away) does nothing.
        if (!m_loading && m_action) m_action();
    });
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(1000);
    // Loops until stop() is called; one turn of 360 degrees takes a second.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinAngle = value.toReal();
        update();
    });
    // Must come after m_spinner is created, because updateState() starts or stops it without a
    // null check. This call also sets the first enabled state and height: with an empty action the
    // button begins disabled.
    setAction(std::move(action));
}

void CustomButton::setAction(std::function<void()> action) {
    m_action = std::move(action);
    updateState();
}

void CustomButton::setLoading(bool loading) {
    // Calls do not nest: one setLoading(false) ends the loading however often true was passed.
    if (loading == m_loading) return;
    m_loading = loading;
    updateState();
}

void CustomButton::setOutlined(bool outlined) {
    m_outlined = outlined;
    update();
}

void CustomButton::setColour(std::optional<QColor> colour) {
    m_colour = colour;
    update();
}

// Looked up on each call rather than stored, so an unset colour follows the theme when it changes.
QColor CustomButton::colour() const {
    return m_colour.value_or(AppTheme::instance()->colors().primary);
}

void CustomButton::setButtonWidth(std::optional<int> width) {
    m_width = width;
    if (width) {
        setFixedWidth(*width);
    } else {
        // setFixedWidth() pinned both the minimum and the maximum, so both have to be released
        // before the button can stretch again.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    updateGeometry();
}

void CustomButton::setButtonHeight(int height) {
    m_height = height;
    setFixedHeight(height);
}

void CustomButton::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

QSize CustomButton::sizeHint() const {
    // 24 px of room on each side of the text, and never under 120 in all: a text 50 px wide gives
    // 98, raised to 120, while one 100 px wide gives 148.
    const int textWidth = fontMetrics().horizontalAdvance(text()) + 48;
    return {m_width.value_or(std::max(textWidth, 120)), m_height};
}

QSize CustomButton::minimumSizeHint() const {
    // Without a set width the button may shrink to a square; paintEvent() then cuts the text with
    // an ellipsis.
    return {m_width.value_or(m_height), m_height};
}

void CustomButton::updateState() {
    // Read before setEnabled(), since disabling a focused widget takes its focus away.
    const bool focused = hasFocus();
    setEnabled(!m_loading && bool(m_action));
    // A disabled button loses the focus to the next control; a failed attempt must not leave the
    // keyboard user there.
    if (focused && !isEnabled()) {
        m_heldFocus = true;
        m_focusHeldBy = QApplication::focusWidget();
    } else if (isEnabled() && m_heldFocus) {
        m_heldFocus = false;
        QWidget *now = QApplication::focusWidget();
        // The focus returns only if nobody has moved it meanwhile. If the user has gone on to
        // another field while the button was busy, `now` differs from m_focusHeldBy and stays as
        // it is.
        if (!now || now == m_focusHeldBy) setFocus(Qt::OtherFocusReason);
        m_focusHeldBy = nullptr;
    }
    setFixedHeight(m_height);
    if (m_loading) {
        setAccessibleDescription(QStringLiteral("جاري التحميل"));
        // Has no effect on a spinner already running, so replacing the action during loading does
        // not restart the turn.
        m_spinner->start();
    } else {
        setAccessibleDescription({});
        m_spinner->stop();
    }
    update();
}

// Catches a setEnabled(true) from outside while the button is loading or has no action. The nested
// setEnabled(false) sends a second EnabledChange, but isEnabled() is false by then, so the
// recursion stops there. Disabling from outside is let through and lasts until the next
// updateState().
void CustomButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && isEnabled() && (m_loading || !m_action))
        setEnabled(false); // the action decides, not whoever enabled us
    QAbstractButton::changeEvent(event);
}

void CustomButton::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CustomButton::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CustomButton::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // Shows the pressed look briefly and emits clicked() afterwards, so the action runs after
        // this handler has returned.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomButton::paintEvent(QPaintEvent *) {
    const ThemeColors &theme = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outlined button's colour is text on the page: the brand colour as text reads it.
    QColor base = m_outlined && !m_colour ? theme.primaryText : colour();
    const bool active = isEnabled();
    // The filled button gives up 3 px at the bottom for its shadow: at height 56 the box spans 1
    // to 53 and the shadow, moved down by 2, ends at 55, still inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, m_outlined ? -1 : -3);

    if (m_outlined) {
        QColor border = base;
        // A loading button is disabled too, but keeps its outline at full strength; only one
        // without a usable action fades.
        if (!active && !m_loading) border.setAlphaF(0.38f);
        if (m_hovered && active) {
            QColor wash = base;
            wash.setAlphaF(0.08f);
            QPainterPath path;
            path.addRoundedRect(box, m_radius, m_radius);
            painter.fillPath(path, wash);
        }
        painter.setPen(QPen(border, 1.5));
        painter.drawRoundedRect(box, m_radius, m_radius);
        // The ring sits just inside the outline, on the page's colour.
        if (hasFocus() && active)
            FocusIndicator::paint(painter, box.adjusted(2.5, 2.5, -2.5, -2.5),
                                  std::max<qreal>(0, m_radius - 2.5), theme.pageBackground);
    } else {
        // Raised: a soft shadow under the fill.
        if (active) {
            QPainterPath shadow;
            shadow.addRoundedRect(box.translated(0, 2), m_radius, m_radius);
            painter.fillPath(shadow, QColor(0, 0, 0, 40));
        }
        QColor fill = base;
        // The order matters: loading is tested before disabled because a loading button is both,
        // and pressed before hovered because a button held down by the mouse is usually both.
        if (m_loading) {
            fill = theme.textMain;
            fill.setAlphaF(0.12f);
        } else if (!active) {
            fill.setAlphaF(0.45f);
        } else if (isDown()) {
            fill = base.darker(115);
        } else if (m_hovered) {
            fill = base.lighter(112);
        }
        QPainterPath path;
        path.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(path, fill);
        if (hasFocus() && active) FocusIndicator::paint(painter, box, m_radius, fill);
    }

    if (m_loading) {
        paintRing(painter, box);
        return;
    }
    // Outlined buttons usually sit on the light page, where white text would vanish.
    QColor textColour = m_outlined ? base : QColor(Qt::white);
    if (m_outlined && !active) textColour.setAlphaF(0.38f);
    painter.setPen(textColour);
    painter.setFont(font());
    // Leaves 12 px on each side: a button 200 wide has a box of 198 and 174 for the text.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(box.width()) - 24);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void CustomButton::paintRing(QPainter &painter, const QRectF &area) {
    // At most 24 px, with 8 px free above and below: a box 52 high gives 24, one 32 high gives 16.
    const qreal side = std::min<qreal>(24.0, area.height() - 16);
    QRectF ring(0, 0, side, side);
    ring.moveCenter(area.center());
    QPen pen(AppTheme::instance()->colors().primary, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt angles are in 1/16 degree, counter-clockwise; the arc turns clockwise.
    painter.drawArc(ring, int(-m_spinAngle * 16), 270 * 16);
}
