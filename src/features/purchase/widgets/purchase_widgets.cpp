/*
 * Supplies the purchase page's display pieces: a notice label, a photo banner, two background
 * containers, a choice card and an icon disc. None of them reacts to clicks; they hold what they
 * were told and paint it. Theme colours are looked up during painting, so followTheme() needs to
 * do no more than request a repaint when the theme changes. The banner differs: it uses a fixed
 * brand tint over its photo and does not listen for theme changes.
 */
#include "features/purchase/widgets/purchase_widgets.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QImage &bannerPhoto() {
    // Loaded at the first call and then shared by the banners for the rest of the run.
    static const QImage photo(QStringLiteral(":/assets/images/ban.png"));
    return photo;
}

void followTheme(QWidget *widget) {
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    // qOverload<> picks the update() that takes no arguments.
    QObject::connect(AppTheme::instance(), &AppTheme::changed, widget, qOverload<>(&QWidget::update));
}

} // namespace

QLabel *storeNotice(const QString &text, QWidget *parent) {
    auto *notice = new QLabel(text, parent);
    // Ids and paths may contain characters that look like markup; plain text shows them unchanged.
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notice->setContentsMargins(16, 12, 16, 12);
    notice->setAccessibleName(text);
    AppStyle::setVariant(notice, "warning");
    AppStyle::setTone(notice, AppStyle::Tone::Main);
    return notice;
}

PurchaseBanner::PurchaseBanner(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PurchaseBanner"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    AppStyle::setTone(m_title, AppStyle::Tone::OnColor);
    column->addWidget(m_title);
    m_text = new QLabel(text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    AppStyle::setTone(m_text, AppStyle::Tone::OnColor);
    column->addWidget(m_text);
    // Margins, icon and fonts are set in setCompact() alone, so the constructor must call it once
    // the labels and layout exist.
    setCompact(false);
}

void PurchaseBanner::setCompact(bool compact) {
    // The second test lets the first call through whatever value it passes, because the icon is
    // still empty then. m_compact by itself could make that call look like a repeat.
    if (compact == m_compact && m_icon->pixmap().isNull() == false) return;
    m_compact = compact;
    const int inset = compact ? 40 : 70;
    layout()->setContentsMargins(20, inset, 20, inset);
    m_icon->setPixmap(
        AppIcon::pixmap(QStringLiteral(":/assets/icons/payment.svg"), compact ? 56 : 72, Qt::white));
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h1, compact ? 28 : 42, 700));
    AppStyle::setFont(m_text, AppTypography::styled(AppTypography::Style::bodyLarge, compact ? 16 : 20, 400));
}

void PurchaseBanner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CardPainting::drawCover(painter, rect(), bannerPhoto());
    QColor layer(AppColors::primary);
    // At 85% cover, 15% of the photo's contrast remains: a difference of 100 levels becomes 15,
    // which keeps the white text readable.
    layer.setAlphaF(0.85f);
    painter.fillRect(rect(), layer);
}

SurfaceCard::SurfaceCard(int radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius) {
    followTheme(this);
}

void SurfaceCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, m_radius);
}

TintedBox::TintedBox(QWidget *parent)
    : QWidget(parent) {
    followTheme(this);
}

void TintedBox::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Half a pixel in, the one-pixel border falls on whole pixels and stays inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(box, colors.fieldFill);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(box);
}

WayCard::WayCard(const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_icon(icon) {
    setMinimumHeight(130);
    // The fixed vertical policy takes its height from sizeHint(), so 130 there and in the minimum
    // height belong together. The hint's width is a starting point that the layout may stretch.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void WayCard::setChosen(bool chosen) {
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    update();
}

QSize WayCard::sizeHint() const {
    return {200, 130};
}

void WayCard::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset so that the keyboard focus ring, drawn at the edge, stays clear of the brand fill.
    card.addRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 16, 16);
    // Chosen: the brand fill (white text reads at 10:1 on it in both themes).
    const QColor fill = m_chosen ? QColor(AppColors::primary) : colors.surface;
    const QColor ink = m_chosen ? QColor(Qt::white) : colors.primaryText;
    painter.fillPath(card, fill);
    painter.setPen(QPen(m_chosen ? QColor(AppColors::primary) : colors.fieldBorder, m_chosen ? 2 : 1));
    painter.drawPath(card);

    const int iconSize = 40;
    const QRect iconRect((width() - iconSize) / 2, 24, iconSize, iconSize);
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, iconSize, ink, devicePixelRatioF()));
    QFont font = AppTypography::styled(AppTypography::Style::h6, 17, 700);
    painter.setFont(font);
    painter.setPen(ink);
    // At a height of 130 the icon spans 24 to 63, as bottom() is the last row inside it. The text
    // then starts at 73 and gets 130 - 63 - 18 = 49, ending 8 above the lower edge.
    const QRect textRect(8, iconRect.bottom() + 10, width() - 16, height() - iconRect.bottom() - 18);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_label);
}

IconDisc::IconDisc(const QString &icon, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon) {
    setFixedSize(diameter, diameter);
    followTheme(this);
}

// Leaving out the colour passes an invalid one, which also drops a colour set earlier and returns
// the disc to the theme's.
void IconDisc::setIcon(const QString &icon, const QColor &colour) {
    m_icon = icon;
    m_colour = colour;
    update();
}

void IconDisc::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    // Resolved at each paint, so a disc without its own colour follows a theme change while an
    // explicit colour stays.
    const QColor ink = m_colour.isValid() ? m_colour : colors.primaryText;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The faint alpha goes on a copy, because ink is used again at full strength for the icon.
    QColor disc = ink;
    disc.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(rect());
    // The icon takes half the diameter: a disc of 64 gives a side of 32, placed 16 in from the
    // edges.
    const int side = width() / 2;
    painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side),
                       AppIcon::pixmap(m_icon, side, ink, devicePixelRatioF()));
}
