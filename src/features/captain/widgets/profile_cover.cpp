/*
 * Shows a profile's banner with the photo, name and line of text over it, and reports clicks on
 * the photo or the cover button as signals instead of acting on them. The banner comes from the
 * shared thumbnail store: paintEvent() asks for it on each paint and draws a plain colour until it
 * is ready, and the store's ready signal triggers the next paint. setNarrow() switches the sizes
 * of the cover, photo and name together.
 */
#include "features/captain/widgets/profile_cover.h"
#include "core/widgets/reading_start.h"

#include "core/services/thumbnails.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/focus_indicator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Width of the white rim around the photo. setDiameter() and resizeEvent() must both use it, or
// the image's requested size and its geometry would differ.
constexpr int kRing = 4;
constexpr qreal kCoverRadius = 22;
} // namespace

// The image is a child that would otherwise take the mouse itself. Making it transparent to the
// mouse and unfocusable leaves the button as the one click target and tab stop.
PhotoButton::PhotoButton(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("ProfilePhoto"));
    setAccessibleName(kName);
    setToolTip(kName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_image = new AppNetworkImage(QString(), this);
    m_image->setShape(AppNetworkImage::Shape::Circle);
    m_image->setFit(AppNetworkImage::Fit::Cover);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setFocusPolicy(Qt::NoFocus);
    // Must come after m_image is created, since it sizes the image too.
    setDiameter(100);
}

// The image loses the rim on both sides: a diameter of 100 leaves 92 for the picture.
void PhotoButton::setDiameter(int diameter) {
    setFixedSize(diameter, diameter);
    m_image->setImageWidth(diameter - 2 * kRing);
    m_image->setImageHeight(diameter - 2 * kRing);
}

void PhotoButton::setAddress(const QString &address) {
    m_image->setAddress(address);
}

void PhotoButton::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    m_image->setGeometry(rect().adjusted(kRing, kRing, -kRing, -kRing));
}

// QAbstractButton does not treat Enter as a press, so it is added here. click() runs the normal
// path, emitting clicked and doing nothing on a disabled button.
void PhotoButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PhotoButton::paintEvent(QPaintEvent *) {
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(rect());
    // The ring on the white rim, in a colour that stands out from it in either theme.
    if (hasFocus()) FocusIndicator::paint(painter, QRectF(rect()), -1, QColor(Qt::white));
    painter.setPen(Qt::NoPen);
    // The camera badge at the bottom of the reading end.
    const int badge = std::max(28, width() / 4);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRect disc(rightToLeft ? 0 : width() - badge, height() - badge, badge, badge);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    painter.setBrush(c.primary);
    // The 2-pixel inset leaves a white edge around the coloured disc.
    painter.drawEllipse(disc.adjusted(2, 2, -2, -2));
    const int icon = badge * 3 / 5;
    QRect iconRect(0, 0, icon, icon);
    iconRect.moveCenter(disc.center());
    // Rendered at the screen's pixel ratio so the icon stays sharp on high-density displays.
    painter.drawPixmap(iconRect,
                       AppIcon::pixmap(QStringLiteral("photo_camera"), icon, Qt::white, devicePixelRatioF()));
}

ProfileCover::ProfileCover(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ProfileCover"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    m_coverButton = new QToolButton(this);
    m_coverButton->setObjectName(QStringLiteral("ProfileCoverButton"));
    m_coverButton->setAccessibleName(kChangeCover);
    m_coverButton->setToolTip(kChangeCover);
    m_coverButton->setCursor(Qt::PointingHandCursor);
    m_coverButton->setFocusPolicy(Qt::StrongFocus);
    m_coverButton->setIconSize(QSize(22, 22));
    AppStyle::setVariant(m_coverButton, "dashOverPicture");
    connect(m_coverButton, &QToolButton::clicked, this, &ProfileCover::changeCoverRequested);
    top->addWidget(m_coverButton);
    column->addLayout(top);
    // Takes the spare height, holding the cover button at the top and the photo and names at the
    // bottom.
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    m_photo = new PhotoButton(this);
    connect(m_photo, &QAbstractButton::clicked, this, &ProfileCover::changePhotoRequested);
    bottom->addWidget(m_photo, 0, Qt::AlignBottom);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    // Pushes the two labels down so they end level with the bottom of the photo.
    names->addStretch(1);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("ProfileName"));
    // Names are shown literally; without this, a name holding markup could be rendered as rich
    // text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    AppStyle::setTone(m_name, AppStyle::Tone::OnColor);
    alignToReadingStart(m_name);
    names->addWidget(m_name);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("ProfileLine"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(true);
    AppStyle::setFont(m_line, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 500));
    AppStyle::setTone(m_line, AppStyle::Tone::OnColor);
    alignToReadingStart(m_line);
    names->addWidget(m_line);
    bottom->addLayout(names, 1);
    column->addLayout(bottom);

    // The signal covers every address in the shared store, so only the one shown here causes a
    // repaint.
    connect(Thumbnails::instance(), &Thumbnails::ready, this, [this](const QString &address) {
        if (address == m_resolved) update();
    });
    connect(AppTheme::instance(), &AppTheme::changed, this, &ProfileCover::restyle);
    // Both calls use widgets built above. They give the cover its first height, photo size, name
    // font and button icon.
    setNarrow(false);
    restyle();
}

// The height is fixed, so the banner is cropped to the cover's shape rather than setting it. The
// second line keeps its font in both modes.
void ProfileCover::setNarrow(bool narrow) {
    setFixedHeight(narrow ? 240 : 400);
    m_photo->setDiameter(narrow ? 100 : 140);
    AppStyle::setFont(m_name, AppTypography::styled(AppTypography::Style::h2, narrow ? 24 : 32, 800));
}

void ProfileCover::setBanner(const QString &address) {
    m_banner = address;
    // m_resolved is the address that paintEvent() looks up and the ready handler compares against,
    // so it has to change before the repaint.
    m_resolved = address;
    update();
}

void ProfileCover::setPhoto(const QString &address) {
    m_photo->setAddress(address);
}

void ProfileCover::setNames(const QString &name, const QString &line) {
    m_name->setText(name);
    m_line->setText(line);
    setAccessibleName(name + QStringLiteral("، ") + line);
}

// The icon is white in either theme because it lies over the picture; the update() picks up the
// new primary colour.
void ProfileCover::restyle() {
    m_coverButton->setIcon(AppIcon::icon(QStringLiteral("edit"), Qt::white, 22));
    update();
}

void ProfileCover::paintEvent(QPaintEvent *) {
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCoverRadius, kCoverRadius);
    // Clips everything that follows, which gives the picture, tint and shade the same rounded
    // corners.
    painter.setClipPath(shape);
    // Painted first so that the cover is never blank: this is what shows while the picture is
    // loading or when there is none.
    painter.fillRect(rect(), c.primary);
    // The longer side in physical pixels: a cover 800 by 400 at pixel ratio 2 asks for 1600.
    const int side = int(std::max(width(), height()) * devicePixelRatioF());
    const Thumbnails::Lookup picture = Thumbnails::instance()->get(m_resolved, side);
    if (picture.state == Thumbnails::State::Ready) {
        CardPainting::drawCover(painter, QRectF(rect()), picture.image);
        // The brand blue over the picture, multiplied in at half strength.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        QColor tint = c.primary;
        tint.setAlphaF(0.5f);
        painter.fillRect(rect(), tint);
        // Back to normal blending, so the multiply mode applies to the tint alone.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // A shade toward the bottom, so the white name reads on a bright picture too.
    QLinearGradient shade(rect().topLeft(), rect().bottomLeft());
    // Fully clear for the top 35% (140 of 400 pixels), then darkening steadily to black at alpha
    // 170 of 255 along the bottom edge, where the names are.
    shade.setColorAt(0.35, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 170));
    painter.fillRect(rect(), shade);
}
