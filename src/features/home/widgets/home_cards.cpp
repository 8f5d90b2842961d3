/*
 * Draws the home page's cards and picture bands. Section pictures go through a process-wide cache
 * behind a mutex: a pool thread can fill it ahead of time, and a card's constructor reads from it
 * or scales the picture itself. Widgets built on CoverImage ask Thumbnails for their picture while
 * painting and repaint when it reports the picture ready. The cards and their placeholder share
 * paintCard() for background and border.
 */
#include "features/home/widgets/home_cards.h"

#include "config/app_config.h"
#include "core/services/thumbnails.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/shimmer.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

const ThemeColors &colors() {
    return AppTheme::instance()->colors();
}

// Blends each channel in a straight line: t = 0 gives `from`, 1 gives `to`, 0.25 goes a quarter of
// the way. Alpha is not blended; the result is opaque.
QColor mix(const QColor &from, const QColor &to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

void paintCard(QWidget *widget, qreal radius, qreal border, const QColor &borderColour) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A pen is centred on its path, so on the widget's very edge half the border would be clipped.
    // With a border of 2 the path moves in by 1 on each side.
    const qreal inset = border / 2;
    card.addRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.fillPath(card, colors().surface);
    painter.setPen(QPen(borderColour, border));
    painter.drawPath(card);
}

// In logical pixels; the cached images are this times the device pixel ratio.
constexpr int kCategoryPictureWidth = 130;

// Sections' pictures at the cards' width, made once per process: by a worker thread while the
// page's placeholders show (CategoryCard::prefetchPicture), or here when that has not finished.
struct CategoryPictures {
    // Guards both containers below, which the worker threads and the window's thread use.
    QMutex mutex;
    QHash<QString, QImage> ready; // by keyOf()
    // Keys given to a worker or already made. A key can be here before its image is in `ready`.
    QSet<QString> started;
};
CategoryPictures &categoryPictures() {
    static CategoryPictures pictures;
    return pictures;
}
// The width is in device pixels, so each screen scale has an entry of its own, such as "@130" at
// ratio 1 and "@260" at ratio 2.
QString keyOf(const QString &resource, int width) {
    return resource + u'@' + QString::number(width);
}
// Works on QImage because, unlike QPixmap, it may be used off the window's thread. The height
// follows the picture's proportions; a resource that cannot be read gives a null image.
QImage scaledCategoryPicture(const QString &resource, int width) {
    return QImage(resource).scaledToWidth(width, Qt::SmoothTransformation);
}

// For the window's thread only, since it ends in a QPixmap. Gives a null pixmap when the picture
// cannot be read.
QPixmap categoryPicture(const QString &resource, qreal dpr) {
    // The fraction is cut off: 130 at ratio 1.25 is 162.5 and becomes 162. prefetchPicture() must
    // compute the same number, or its key would never be found here.
    const int width = int(kCategoryPictureWidth * dpr);
    const QString key = keyOf(resource, width);
    CategoryPictures &pictures = categoryPictures();
    QImage image;
    {
        // Held just for the lookup, so that the slow scaling below does not keep the workers
        // waiting.
        QMutexLocker lock(&pictures.mutex);
        image = pictures.ready.value(key);
    }
    // Also true while a worker is still busy with this picture. It is then made here rather than
    // waited for, and the worker later stores an equal image over it.
    if (image.isNull()) {
        image = scaledCategoryPicture(resource, width);
        QMutexLocker lock(&pictures.mutex);
        pictures.ready.insert(key, image);
        pictures.started.insert(key);
    }
    if (image.isNull()) return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // Tells Qt that the pixels are device pixels: 260 of them at ratio 2 take 130 logical ones on
    // the card.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

void CategoryCard::prefetchPicture(const QString &image, qreal devicePixelRatio) {
    const int width = int(kCategoryPictureWidth * devicePixelRatio);
    const QString key = keyOf(image, width);
    {
        QMutexLocker lock(&categoryPictures().mutex);
        // Checked and marked under one lock, so two calls cannot both start the same work.
        if (categoryPictures().started.contains(key)) return;
        categoryPictures().started.insert(key);
    }
    // The job captures copies and no widget, so it may finish after the page that asked for it is
    // gone.
    QThreadPool::globalInstance()->start([image, width, key] {
        const QImage scaled = scaledCategoryPicture(image, width);
        // Taken after the scaling, to hold the lock for the insertion alone.
        QMutexLocker lock(&categoryPictures().mutex);
        categoryPictures().ready.insert(key, scaled);
    });
}

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour, Qt::Alignment align,
              QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    // The colour is set through WindowText, the role a QLabel draws its text with, and is fixed
    // when the label is made.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

} // namespace

// --- pictures ----------------------------------------------------------------------------------

CoverImage::CoverImage(const QString &resource, QWidget *parent)
    : QWidget(parent)
    , m_resource(resource) {
    // Only the header is read here, once per picture.
    static QHash<QString, QSize> naturalSizes;
    // The table has no lock, which relies on widgets being built on the window's thread alone. The
    // size of an unreadable picture is invalid and is remembered as well.
    auto known = naturalSizes.constFind(resource);
    if (known == naturalSizes.constEnd())
        known = naturalSizes.insert(resource, QImageReader(resource).size());
    m_natural = *known;
    // The signal carries the address of the finished picture, so each widget repaints for its own
    // only. With `this` as context, the connection ends with the widget.
    connect(Thumbnails::instance(), &Thumbnails::ready, this, [this](const QString &address) {
        if (address == m_resource) update();
    });
}

// Fills the widget without distortion: the picture is scaled until it covers both sides, and what
// sticks out is cut off evenly. A 2000 x 500 picture in a 1000 x 400 widget becomes 1600 x 400 and
// is drawn from x = (1000 - 1600) / 2 = -300.
void CoverImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QSize scaled =
        m_natural.isValid() ? m_natural.scaled(size(), Qt::KeepAspectRatioByExpanding) : QSize();
    // Asks by the shorter scaled side in device pixels, rounded up: 400 at ratio 2 asks for 800.
    // An empty size, from an unreadable picture or a widget without area, counts as failed without
    // asking.
    const Thumbnails::Lookup picture =
        scaled.isEmpty()
            ? Thumbnails::Lookup{Thumbnails::State::Failed, {}}
            : Thumbnails::instance()->get(
                  m_resource,
                  int(std::ceil(std::min(scaled.width(), scaled.height()) * devicePixelRatioF())));
    // Covers both a picture still on its way and one that failed; the ready signal brings the
    // repaint in the first case.
    if (picture.state != Thumbnails::State::Ready) {
        painter.fillRect(rect(), m_placeholder.isValid() ? m_placeholder : colors().divider);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0),
                        scaled);
    painter.drawImage(target, picture.image);
}

HomeTopBanner::HomeTopBanner(QWidget *parent)
    : CoverImage(QStringLiteral(":/assets/images/ban.png"), parent) {
    setObjectName(QStringLiteral("HomeTopBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWide(false);
}

void HomeTopBanner::setWide(bool wide) {
    setFixedHeight(wide ? kWideHeight : kNarrowHeight);
}

// --- pill --------------------------------------------------------------------------------------

SectionPill::SectionPill(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SectionPill"));
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("اختر القسم"));
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

// Starts from the current progress, not from an end, so a pointer leaving midway causes no jump:
// left at 0.4, the pill runs from 0.4 back to 0, again over 200 ms.
void SectionPill::animateTo(qreal target) {
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void SectionPill::enterEvent(QEnterEvent *event) {
    animateTo(1);
    QWidget::enterEvent(event);
}

void SectionPill::leaveEvent(QEvent *event) {
    animateTo(0);
    QWidget::leaveEvent(event);
}

void SectionPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One progress value drives both the pill and its text, so they change together: 0 is the
    // resting look, 1 the hovered one.
    painter.setBrush(mix(colors().primary, colors().amber, m_progress));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setPen(mix(colors().onPrimary, QColor(AppColors::textMainLight), m_progress));
    painter.setFont(AppTypography::styled(AppTypography::Style::button, 14, 700));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("اختر القسم"));
}

// --- cards -------------------------------------------------------------------------------------

CategoryCard::CategoryCard(const QString &title, const QString &subtitle, const QString &image,
                           QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    setObjectName(QStringLiteral("CategoryCard"));
    setMinimumHeight(kMinHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("CategoryPicture"));
    // Uses the prefetched picture if it is ready for this pixel ratio, else scales it during
    // construction.
    const QPixmap pixmap = categoryPicture(image, devicePixelRatioF());
    m_hasPicture = !pixmap.isNull();
    if (m_hasPicture) {
        picture->setPixmap(pixmap);
        picture->setFixedWidth(kCategoryPictureWidth);
    } else {
        // Without a picture a square keeps the place, so the text does not move to the card's
        // edge.
        picture->setFixedSize(100, 100);
        AppStyle::setVariant(picture, "picturePlaceholder");
    }
    picture->setAlignment(Qt::AlignCenter);
    row->addWidget(picture, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *heading = label(title, AppTypography::styled(AppTypography::Style::h5, 20, 700),
                          colors().accentText, Qt::AlignLeading | Qt::AlignVCenter, this);
    heading->setObjectName(QStringLiteral("CategoryTitle"));
    auto *text = new ElidedLabel(subtitle, 3, this);
    text->setObjectName(QStringLiteral("CategorySubtitle"));
    text->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    text->setColour(colors().textSecondary);
    // This stretch and its equal at the end centre the text block vertically in a taller card.
    column->addStretch(1);
    column->addWidget(heading);
    column->addWidget(text);
    column->addSpacing(4);
    column->addWidget(new SectionPill(this), 0, Qt::AlignLeading);
    column->addStretch(1);
    row->addLayout(column, 1);
}

void CategoryCard::paintEvent(QPaintEvent *) {
    paintCard(this, 12, 2, colors().fieldBorder);
}

FeatureCard::FeatureCard(const QString &icon, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_title(title) {
    setObjectName(QStringLiteral("FeatureCard"));
    setMinimumHeight(kMinHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(12);
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcon::pixmap(icon, 60, colors().primary));
    iconLabel->setFixedSize(60, 60);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    auto *heading = label(title, AppTypography::styled(AppTypography::Style::h5, 20, 700),
                          colors().accentText, Qt::AlignCenter, this);
    heading->setObjectName(QStringLiteral("FeatureTitle"));
    column->addWidget(heading);
    column->addWidget(label(text, AppTypography::styled(AppTypography::Style::bodyMedium, 14),
                            colors().textSecondary, Qt::AlignCenter, this));
    // Takes up the spare height of a taller card, keeping icon and texts at the top.
    column->addStretch(1);
}

void FeatureCard::paintEvent(QPaintEvent *) {
    paintCard(this, 16, 2, colors().divider);
}

ShimmerCategoryCard::ShimmerCategoryCard(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ShimmerCategoryCard"));
    setFixedHeight(kHeight);
    Shimmer::follow(this);
}

void ShimmerCategoryCard::paintEvent(QPaintEvent *) {
    // Opens and closes a painter of its own, so it must finish before the one below begins: a
    // widget takes one painter at a time.
    paintCard(this, 12, 2, colors().fieldBorder);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Blocks laid out from the reading start: the picture, then title, two lines and the pill.
    auto place = [&](qreal x, qreal y, qreal w, qreal h) {
        // Mirrors a block for right-to-left: in a card 400 wide, the picture block at 16 with
        // width 110 starts at 400 - 16 - 110 = 274.
        return rtl ? QRectF(width() - x - w, y, w, h) : QRectF(x, y, w, h);
    };
    QPainterPath blocks;
    blocks.addRoundedRect(place(16, 30, 110, 130), 8, 8);
    // The text starts at 142. In a card 400 wide it gets 400 - 142 - 16 = 242, and the title block
    // 0.6 of that, about 145. The minimum of 40 keeps the blocks from vanishing or turning
    // negative in a very narrow card.
    const qreal textX = 16 + 110 + 16;
    const qreal textW = std::max(40.0, width() - textX - 16.0);
    blocks.addRoundedRect(place(textX, 40, textW * 0.6, 20), 4, 4);
    blocks.addRoundedRect(place(textX, 72, textW, 12), 4, 4);
    blocks.addRoundedRect(place(textX, 92, textW * 0.8, 12), 4, 4);
    blocks.addRoundedRect(place(textX, 120, 100, 40), 20, 20);
    Shimmer::paint(painter, blocks);
}

ContactInfoSection::ContactInfoSection(QWidget *parent)
    : CoverImage(QStringLiteral(":/assets/images/fot.png"), parent) {
    setObjectName(QStringLiteral("ContactInfoSection"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The picture is a dark brand band; until it is decoded the white text sits on the brand colour.
    setPlaceholderColour(QColor(AppColors::primary));
    auto *column = new QVBoxLayout(this);
    // No height is set here, unlike in HomeTopBanner: it comes from these margins and the
    // contents. As child widgets, the texts are painted over the picture.
    column->setContentsMargins(24, 56, 24, 56);
    column->setSpacing(16);
    const QColor white = colors().onPrimary;
    column->addWidget(label(kTitle, AppTypography::styled(AppTypography::Style::h4, 24, 700), white,
                            Qt::AlignCenter, this));
    column->addWidget(label(kLine, AppTypography::styled(AppTypography::Style::bodyLarge, 16), white,
                            Qt::AlignCenter, this));

    auto *pill = new QLabel(phoneNumber());
    pill->setObjectName(QStringLiteral("ContactPhone"));
    pill->setFixedSize(300, 45);
    pill->setAlignment(Qt::AlignCenter);
    pill->setFont(AppTypography::styled(AppTypography::Style::h3, 25, 700));
    AppStyle::setVariant(pill, "pill");
    auto *hover = new HoverScaleHandler(pill, {}, this);
    hover->setAccessibleName(phoneNumber());
    column->addWidget(hover, 0, Qt::AlignHCenter);
    // Its height follows the width through the layout: the line wraps on narrow windows.
}

QString ContactInfoSection::phoneNumber() {
    return QString::fromUtf8(AppConfig::kContactPhone);
}
