/*
 * Builds the pieces of the profile page: the round picture button, section cards with their data
 * and action rows, and the coloured band with its figures. Widgets that draw themselves read the
 * AppTheme colours inside paintEvent, so a theme change just needs update(). Icons held in labels
 * or tool buttons are finished pixmaps, so a small lambda renders them once at construction and
 * again on AppTheme::changed. The two custom buttons turn Return and Enter into click(), so
 * keyboard and mouse end in the same clicked signal. Places computed by hand are mirrored through
 * isRightToLeft(), while the layouts mirror themselves.
 */
#include "features/profile/widgets/profile_widgets.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/focus_indicator.h"
#include "core/widgets/heading_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Qt reports the main Return key and the keypad Enter key as different codes, so both are tested.
// Space is absent because QAbstractButton handles it already.
bool activates(const QKeyEvent *event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A ring of 2 px in the theme's focus colour, drawn inside `rect`.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius) {
    FocusIndicator::paint(painter, rect, radius, AppTheme::instance()->colors().surface);
}

// Makes a new line on each call, since a widget can hold just one place in a layout; the parent
// owns it.
QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The camera badge at the avatar's lower corner; a widget of its own so that it stays above the
// picture.
class CameraBadge : public QWidget {
public:
    explicit CameraBadge(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(34, 34);
        // Lets presses on the badge fall through to the AvatarButton beneath; without this the
        // corner of the button would not react.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(AppColors::white));
        painter.setPen(QPen(QColor(AppColors::primary), 1));
        // A 1 px pen is centred on the outline, so half a pixel of inset keeps the whole stroke
        // inside the 34 px widget instead of cutting it at the edges.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const int icon = 20;
        // Centres the icon: (34 - 20) / 2 leaves 7 px on each side.
        painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                           AppIcon::pixmap(QStringLiteral("photo_camera"), icon, QColor(AppColors::primary)));
    }
};

} // namespace

AvatarButton::AvatarButton(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("ProfileAvatar"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("تغيير الصورة الشخصية"));
    setToolTip(QStringLiteral("تغيير الصورة الشخصية"));
    // The badge has to exist before placeBadge() runs, because that method uses m_badge without a
    // null test.
    m_badge = new CameraBadge(this);
    placeBadge();
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

// At the lower corner on the reading end (bottom left in right to left).
void AvatarButton::placeBadge() {
    // The badge is placed by coordinates, not by a layout. With kSize 110 and a 34 px badge it
    // sits at (76, 76) in left to right and at (0, 76) in right to left.
    m_badge->move(isRightToLeft() ? 0 : kSize - m_badge->width(), kSize - m_badge->height());
    // Siblings are stacked in the order they were created, so a picture made later would cover the
    // badge unless it is raised again.
    m_badge->raise();
}

// No layout manages the badge, so a change of direction has to move it to the other corner here.
void AvatarButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) placeBadge();
}

// Replaces the picture widget as a whole rather than giving it a new address. m_address and
// m_image change together: an empty address means no picture widget, any other address means one
// exists. Setting the same address again keeps the present widget and starts nothing new.
void AvatarButton::setAddress(const QString &address) {
    if (address == m_address && (m_image != nullptr) == !address.isEmpty()) return;
    m_address = address;
    // Deleting a widget also drops its connections, so the old picture can no longer call the
    // lambda below. The pointer is cleared at once because paintEvent tests it.
    delete m_image;
    m_image = nullptr;
    if (!address.isEmpty()) {
        m_image = new AppNetworkImage(address, this);
        m_image->setShape(AppNetworkImage::Shape::Circle);
        m_image->setFit(AppNetworkImage::Fit::Cover);
        // The picture fills the area inside the white border: 110 - 2 * 3 = 104 px square.
        const int inner = kSize - 2 * kBorder;
        m_image->setImageWidth(inner);
        m_image->setImageHeight(inner);
        m_image->setGeometry(kBorder, kBorder, inner, inner);
        // The picture covers most of the button, so it must let the mouse through for a press on
        // it to count as a click.
        m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A picture that cannot be had gives way to the profile icon.
        connect(m_image, &AppNetworkImage::stateChanged, this, [this](AppNetworkImage::State state) {
            // The picture is hidden, not deleted, because it is the sender of the signal being
            // handled. m_image therefore stays set, and paintEvent falls back to the icon by
            // testing visibility.
            if (state == AppNetworkImage::State::Failed && m_image) m_image->hide();
            update();
        });
        // A child created after its parent is on screen stays hidden until it is shown explicitly.
        m_image->show();
        // Called for its raise(): the new picture was stacked above the badge.
        placeBadge();
    }
    update();
}

// Draws what lies beneath the child widgets: a white disc that forms the border, then the icon
// disc when no picture is visible. Children paint after their parent, so the picture and the badge
// land on top.
void AvatarButton::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kSize, kSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(AppColors::white));
    painter.drawEllipse(circle);
    const QRectF inner = circle.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    // Both tests are needed: the pointer is null without an address, and after a failed load it is
    // set but the widget is hidden.
    if (!m_image || !m_image->isVisible()) {
        painter.setBrush(colors.primary);
        painter.drawEllipse(inner);
        const int icon = 72;
        // Centres the icon: (110 - 72) / 2 = 19 px from each side.
        painter.drawPixmap(QRect((kSize - icon) / 2, (kSize - icon) / 2, icon, icon),
                           AppIcon::pixmap(QStringLiteral("profile"), icon, colors.onPrimary));
    }
    // On the white border, in a colour that stands out from it in either theme.
    if (hasFocus()) FocusIndicator::paint(painter, circle, -1, QColor(AppColors::white));
}

// Accepting the event stops it from travelling on to the parent widget after the click. Other
// keys, Space among them, keep the behaviour of QAbstractButton.
void AvatarButton::keyPressEvent(QKeyEvent *event) {
    if (activates(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Stacks a header, a divider and an inner layout in one column. The inner layout, m_rows, starts
// empty and is filled by addRow(), so rows stay below the header.
SectionCard::SectionCard(const QString &icon, const QString &title, QWidget *parent)
    : QWidget(parent) {
    // The card's surface is drawn in paintEvent, so the style sheet background is left off.
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 10);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *iconLabel = new QLabel(this);
    AppStyle::setVariant(iconLabel, "iconTile");
    iconLabel->setFixedSize(40, 40);
    iconLabel->setAlignment(Qt::AlignCenter);
    // The lambda outlives the constructor, so it holds copies of the label pointer and the icon
    // name, not references. The label is the connection's context, which ends the connection when
    // the label is destroyed.
    const auto paintIcon = [iconLabel, icon] {
        const ThemeColors &colors = AppTheme::instance()->colors();
        iconLabel->setPixmap(AppIcon::pixmap(icon, 22, colors.isDark ? colors.textMain : colors.primary));
    };
    // The signal reports later changes of theme, so the first icon has to be drawn by hand.
    paintIcon();
    connect(AppTheme::instance(), &AppTheme::changed, iconLabel, paintIcon);
    head->addWidget(iconLabel);
    auto *heading = new HeadingLabel(title, 2, this);
    heading->setFont(AppTypography::styled(AppTypography::Style::h5, 18, 700));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    head->addWidget(heading, 1);
    column->addLayout(head);
    column->addWidget(divider(this));
    m_rows = new QVBoxLayout;
    // No spacing here, because an InfoRow brings its own 12 px margins above and below and further
    // space would push the dividers away from the rows.
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

// Puts a divider before a row unless it is the first, so three rows get two dividers and none
// trails at the end. The layout makes the row a child of the card. m_count only grows, so removing
// a row elsewhere would not take its divider away.
void SectionCard::addRow(QWidget *row) {
    if (m_count++ > 0) m_rows->addWidget(divider(this));
    m_rows->addWidget(row);
}

void SectionCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 16);
}

// Lays out the icon, the caption over the value, and the chevron from start to end. The texts take
// the stretch, so the icon and the chevron keep their fixed sizes.
InfoRow::InfoRow(const QString &icon, const QString &label, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(14);
    auto *iconLabel = new QLabel(this);
    iconLabel->setFixedSize(24, 24);
    const auto paintIcon = [iconLabel, icon] {
        iconLabel->setPixmap(AppIcon::pixmap(icon, 22, AppTheme::instance()->colors().textSecondary));
    };
    paintIcon();
    connect(AppTheme::instance(), &AppTheme::changed, iconLabel, paintIcon);
    row->addWidget(iconLabel, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("InfoRowLabel"));
    caption->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13));
    AppStyle::setTone(caption, AppStyle::Tone::Secondary);
    texts->addWidget(caption);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("InfoRowValue"));
    // The value is personal data, so it is shown literally; with automatic detection a text such
    // as "<b>x</b>" would be rendered as markup.
    m_value->setTextFormat(Qt::PlainText);
    // A long value wraps onto further lines instead of forcing the card wider.
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Values such as a phone number read left to right but still sit at the row's start.
    m_value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_value->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 16, 600));
    AppStyle::setTone(m_value, AppStyle::Tone::Main);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);

    m_chevron = new QLabel(this);
    m_chevron->setFixedSize(20, 20);
    // The chevron points towards the reading end: left in right to left, right otherwise. The
    // direction is read when the lambda runs.
    const auto paintChevron = [this] {
        QColor faint = AppTheme::instance()->colors().textSecondary;
        // Half opacity is applied to a copy of the colour, so the theme's own value is untouched.
        faint.setAlphaF(0.5f);
        m_chevron->setPixmap(AppIcon::pixmap(
            isRightToLeft() ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 20, faint));
    };
    paintChevron();
    connect(AppTheme::instance(), &AppTheme::changed, m_chevron, paintChevron);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    setAccessibleName(label);
}

// Keeps the accessible name in step with the visible text; setting the label directly through
// valueLabel() would leave the name behind.
void InfoRow::setValue(const QString &value) {
    m_value->setText(value);
    m_value->setAccessibleName(value);
}

QString InfoRow::value() const {
    return m_value->text();
}

// Puts the button in the chevron's place and returns it so that the caller can connect to it. A
// second call returns the same button and ignores the new name, so a row has one edit button at
// most.
QToolButton *InfoRow::addEditButton(const QString &accessibleName) {
    if (m_edit) return m_edit;
    // A hidden widget takes no room in a layout, so the button moves up to the row's end.
    m_chevron->hide();
    m_edit = new QToolButton(this);
    m_edit->setObjectName(QStringLiteral("InfoRowEdit"));
    m_edit->setAccessibleName(accessibleName);
    m_edit->setToolTip(accessibleName);
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setFocusPolicy(Qt::StrongFocus);
    m_edit->setIconSize(QSize(20, 20));
    m_edit->setFixedSize(36, 36);
    EnterActivation::install(m_edit);
    const auto paintIcon = [this] {
        const ThemeColors &colors = AppTheme::instance()->colors();
        m_edit->setIcon(
            AppIcon::icon(QStringLiteral("edit"), colors.isDark ? colors.textMain : colors.primary, 20));
    };
    paintIcon();
    connect(AppTheme::instance(), &AppTheme::changed, m_edit, paintIcon);
    // The cast relies on the constructor having installed a QHBoxLayout on the row; changing that
    // layout's type would make this line invalid.
    static_cast<QHBoxLayout *>(layout())->addWidget(m_edit, 0, Qt::AlignVCenter);
    return m_edit;
}

// The base class stores the text, the font and the pressed state, and paintEvent reads them back
// to draw the whole row. The font must be set here because sizeHint() measures the text with it.
ActionRow::ActionRow(const QString &icon, const QString &text, bool danger, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_danger(danger) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTypography::styled(AppTypography::Style::bodyLarge, danger ? 19 : 16, danger ? 700 : 600));
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize ActionRow::sizeHint() const {
    // The parts beside the text take 8 + 24 + 14 + 8 + 20 + 8 = 82 px, so 100 leaves 18 px to
    // spare. A change to the measures in paintEvent must be carried over here.
    return {fontMetrics().horizontalAdvance(text()) + 100, 56};
}

void ActionRow::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4 px taken off at top and bottom keep the tint and focus ring of neighbouring rows
    // apart; a row 56 px high gets an area of 48.
    const QRectF area = QRectF(rect()).adjusted(0, 4, 0, -4);
    if (m_hovered || isDown()) {
        QColor tint = m_danger ? colors.error : colors.primary;
        tint.setAlphaF(0.08f);
        QPainterPath path;
        path.addRoundedRect(area, 10, 10);
        painter.fillPath(path, tint);
    }
    // The brand blue is too dark to read on the dark theme's surface: there the main text colour.
    const QColor ink = m_danger ? colors.error : (colors.isDark ? colors.textMain : colors.primary);
    const bool rtl = isRightToLeft();
    const int icon = 24;
    const int pad = 8;
    // The painter does not mirror coordinates, so each rectangle is worked out for both
    // directions. In a row 300 px wide the icon starts at x = 8, or at 300 - 8 - 24 = 268 in right
    // to left.
    const QRect iconRect(rtl ? width() - pad - icon : pad, (height() - icon) / 2, icon, icon);
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, icon, ink));
    const int chevron = 20;
    QColor faint = colors.textSecondary;
    faint.setAlphaF(0.5f);
    const QRect chevronRect(rtl ? pad : width() - pad - chevron, (height() - chevron) / 2, chevron, chevron);
    painter.drawPixmap(chevronRect,
                       AppIcon::pixmap(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                       chevron, faint));
    const int textStart = pad + icon + 14;
    // At a width of 300 the text gets 300 - 46 - 20 - 8 - 8 = 218 px. Left to right it runs from
    // 46 to 264, 8 px before the chevron. Right to left it starts at 27 + 8 = 35, since
    // QRect::right() is the last pixel inside the rectangle, and ends at 253, clear of the icon at
    // 268.
    const QRect textRect(rtl ? chevronRect.right() + 8 : textStart, 0,
                         width() - textStart - chevron - pad - 8, height());
    painter.setPen(ink);
    painter.setFont(font());
    // The side is already chosen from the direction, and AlignAbsolute keeps Qt from swapping it a
    // second time.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     text());
    if (hasFocus()) paintFocusRing(painter, area, 10);
}

// Works as in AvatarButton: Return and Enter click the row, other keys go to the base class.
void ActionRow::keyPressEvent(QKeyEvent *event) {
    if (activates(event)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The hover tint depends on m_hovered alone, so the flag is set before update() asks for a
// repaint; leaveEvent undoes it in the same way.
void ActionRow::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionRow::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Stacks the value over the caption, both centred. The caption is also kept in m_caption, because
// setValue() builds the accessible name from it.
BandFigure::BandFigure(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(2);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("BandFigureValue"));
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFont(AppTypography::styled(AppTypography::Style::h4, 22, 800));
    AppStyle::setTone(m_value, AppStyle::Tone::OnColor);
    column->addWidget(m_value);
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13, 500));
    AppStyle::setTone(label, AppStyle::Tone::OnColor);
    column->addWidget(label);
    // Shows a dash until a real value is set. It goes through setValue() so that the accessible
    // name is filled too, and comes last because m_value must exist.
    setValue(QStringLiteral("—"));
}

void BandFigure::setValue(const QString &value) {
    m_value->setText(value);
    // The two labels are announced as one phrase, so a caption "Points" with the value "5" reads
    // "Points: 5".
    setAccessibleName(m_caption + QStringLiteral(": ") + value);
}

QString BandFigure::value() const {
    return m_value->text();
}

ProfileBand::ProfileBand(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ProfileBand"));
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void ProfileBand::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    // The faded end is drawn over the page colour, so the white text keeps its contrast there too.
    painter.fillRect(rect(), colors.pageBackground);
    // The end points come from the current rectangle, so the gradient spans the full diagonal at
    // whatever size the band has.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, colors.primary);
    QColor faded = colors.primary;
    // At the far corner the result is three quarters primary colour and one quarter page
    // background.
    faded.setAlphaF(0.75f);
    gradient.setColorAt(1, faded);
    painter.fillRect(rect(), gradient);
}
