/*
 * Builds and paints the contact page's banner and cards. Text that wraps or can be selected lives
 * in child labels, while backgrounds, borders and the social cards are drawn in paintEvent. Qt
 * paints a parent before its children, so the labels appear on top of what is drawn here. Colours
 * read during painting follow the current theme at the next repaint.
 */
#include "features/catalogue/widgets/contact_cards.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Loaded on the first call and then shared, so repaints do not decode the file again.
const QImage &bannerPhoto() {
    static const QImage photo(QStringLiteral(":/assets/images/ban.png"));
    return photo;
}

} // namespace

ContactBanner::ContactBanner(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ContactBanner"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setAccessibleName(title);
    AppStyle::setTone(m_title, AppStyle::Tone::OnColor);
    column->addWidget(m_title);
    m_text = new QLabel(text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    AppStyle::setTone(m_text, AppStyle::Tone::OnColor);
    column->addWidget(m_text);
    // setCompact returns early when nothing changes. Starting from the opposite value makes the
    // next call go through, which gives the new banner its margins, icon and fonts.
    m_compact = true;
    setCompact(false);
}

// Sets everything that depends on the size: compact uses insets of 60, a 60 icon and 32/16 text,
// wide uses 100, 80 and 48/20. The icon is requested again at its new size and not stretched.
void ContactBanner::setCompact(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    const int inset = compact ? 60 : 100;
    layout()->setContentsMargins(20, inset, 20, inset);
    const int icon = compact ? 60 : 80;
    m_icon->setPixmap(AppIcon::pixmap(QStringLiteral("support_agent"), icon, Qt::white));
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h1, compact ? 32 : 48, 700));
    AppStyle::setFont(m_text, AppTypography::styled(AppTypography::Style::bodyLarge, compact ? 16 : 20, 400));
}

void ContactBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CardPainting::drawCover(painter, rect(), bannerPhoto());
    // The colour layer goes over the photo at 85% opacity, leaving it faintly visible and keeping
    // the white icon and the text readable. Drawn in the other order, the photo would cover it.
    QColor layer(AppColors::primary);
    layer.setAlphaF(0.85f);
    painter.fillRect(rect(), layer);
}

ContactInfoCard::ContactInfoCard(const QString &icon, const QString &label, const QString &value,
                                 QWidget *parent)
    : QWidget(parent) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    auto *badge = new QLabel(this);
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcon::pixmap(icon, 26, colors.accentText));
    // paintEvent finds the badge by this name to place the circle; renaming it in one place only
    // would make the circle disappear.
    badge->setObjectName(QStringLiteral("ContactInfoBadge"));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *caption = new QLabel(label, this);
    AppStyle::setFont(caption, AppTypography::bodySmall());
    AppStyle::setTone(caption, AppStyle::Tone::Primary);
    texts->addWidget(caption);
    m_value = new QLabel(value, this);
    // Shows the value literally, even if it contains characters that look like markup.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AppStyle::setFont(m_value, AppTypography::styled(AppTypography::Style::h6, 18, 700));
    m_value->setWordWrap(true);
    // Joins caption and value, so a screen reader that lands on the value alone still says what it
    // is.
    m_value->setAccessibleName(label + QStringLiteral(": ") + value);
    AppStyle::setTone(m_value, AppStyle::Tone::Main);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
}

QString ContactInfoCard::value() const {
    return m_value->text();
}

void ContactInfoCard::paintEvent(QPaintEvent *) {
    // Runs before the painter below is opened, as Qt allows only one active painter on a widget,
    // and before the circle, which it would otherwise cover.
    CardPainting::paintSurface(this, 16);
    // The faint accent circle behind the icon.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = AppTheme::instance()->colors().amber;
    faint.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    // The badge is a fixed 52 x 52, so its geometry gives a true circle that follows it wherever
    // the layout puts it, with the 26 icon centred inside.
    if (auto *badge = findChild<QLabel *>(QStringLiteral("ContactInfoBadge")))
        painter.drawEllipse(badge->geometry());
}

SocialCard::SocialCard(const QString &label, const QString &icon, const QColor &brand, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_icon(icon)
    , m_brand(brand) {
    setFixedSize(140, 120);
    // Colours are looked up at each paint, so a repaint is all a theme change needs. qOverload<>
    // picks the update() without arguments from its overloads.
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

// Black (the X brand) would vanish on the dark theme's cards; it is drawn in the main text colour there.
QColor SocialCard::brandOnSurface() const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    // Lightness runs from 0 to 255. On the dark theme black (0) is replaced, while a blue of 24,
    // 119, 242 has lightness 133 and stays. The light theme keeps the brand colour as it is.
    return colors.isDark && m_brand.lightness() < 40 ? colors.textMain : m_brand;
}

void SocialCard::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.fillPath(card, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(card);
    const QColor brand = brandOnSurface();
    QColor faint = brand;
    faint.setAlphaF(0.1f);
    // In the fixed 140 x 120 card the circle spans 44 to 96 across and 16 to 68 down. Insetting it
    // by 13 leaves the 26 x 26 icon, and the label takes 76 to 104.
    const QRectF circle(width() / 2.0 - 26, 16, 52, 52);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    painter.drawEllipse(circle);
    painter.drawPixmap(circle.adjusted(13, 13, -13, -13).toRect(), AppIcon::pixmap(m_icon, 26, brand));
    // Text is drawn with the pen, which was switched off for the circle; without this line the
    // label would not show.
    painter.setPen(brand);
    painter.setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15, 700));
    painter.drawText(QRectF(0, circle.bottom() + 8, width(), 28), Qt::AlignCenter, m_label);
}

void ContactFormCard::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A border 2 wide extends 1 to each side of its path, so an inset of 1 keeps it whole inside
    // the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
    painter.fillPath(card, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 2));
    painter.drawPath(card);
}
