/*
 * Paints library cards for a grid: paintCard() reads a row's roles into Data, and paint() draws
 * the decoration first and the title and caption over it. The decoration, called chrome here,
 * looks the same for cards of equal size, kind and state, so drawChrome() keeps it as pixmaps in a
 * cache shared by the cards and falls back to direct drawing when a copy would not land on whole
 * pixels. The text differs per card and is drawn each time. The cache and its switch are function
 * statics without locking, so painting belongs on the GUI thread.
 */
#include "features/library/widgets/modern_folder_card.h"

#include "features/library/widgets/library_grid_model.h"
#include "features/library/widgets/shimmer_folder_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/text_painting.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

namespace ModernFolderCard {

namespace {

// Room around the card for its shadow and a focus outline.
constexpr int kChromeMargin = 8;

// Everything of a card but its text: the raised shape, the faint outline of the kind, the kind's
// picture and the arrow.
void paintChrome(QPainter &painter, const QRect &rect, bool isFile, bool hovered, bool focused,
                 Qt::LayoutDirection direction) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = direction == Qt::RightToLeft;
    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    CardPainting::paintRaised(painter, shape, hovered, focused);

    // The kind's outline, large and faint, cut by the card's bottom corner at the row's end.
    painter.save();
    painter.setClipPath(shape);
    // A rect of 200 by 160 gives a card 159 high and a decoration of 98. About 18 percent of it
    // hangs over the side and 22 percent below the bottom, where the clip cuts it.
    const int decorationSize = int(std::min(card.width(), card.height()) * 0.62);
    const QString decoration = isFile ? QStringLiteral("picture_as_pdf") : QStringLiteral("folder_open");
    QColor faint = colors.primary;
    faint.setAlphaF(colors.isDark ? 0.16f : 0.07f);
    const qreal decorationX =
        rtl ? card.left() - decorationSize * 0.18 : card.right() - decorationSize * 0.82;
    const QRectF decorationRect(decorationX, card.bottom() - decorationSize * 0.78, decorationSize,
                                decorationSize);
    painter.drawPixmap(decorationRect.toRect(), AppIcon::pixmap(decoration, decorationSize, faint));
    // Ends the clip, so the pictures below are drawn without it.
    painter.restore();

    // Seven percent of the width, held between 14 and 22: a width of 300 gives 21, and 400 gives
    // 22. paint() repeats this formula and the 32 pixel picture size to place its text, so change
    // both together.
    const qreal padding = std::clamp(card.width() * 0.07, 14.0, 22.0);
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);

    // Top row: the kind's picture at the start, a forward arrow at the other end.
    const QSizeF typeSize(32, 32);
    const QRectF typeRect(rtl ? inner.right() - typeSize.width() : inner.left(), inner.top(),
                          typeSize.width(), typeSize.height());
    const QString typeIcon = isFile ? QStringLiteral("pdf") : QStringLiteral("folder");
    const QColor typeColour = isFile ? colors.error : colors.amber;
    painter.drawPixmap(typeRect.toRect(), AppIcon::pixmap(typeIcon, 32, typeColour));

    const int arrowSize = 22;
    const QRectF arrowRect(rtl ? inner.left() : inner.right() - arrowSize,
                           inner.top() + (32 - arrowSize) / 2.0, arrowSize, arrowSize);
    const QString arrow = rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward");
    painter.drawPixmap(arrowRect.toRect(),
                       AppIcon::pixmap(arrow, arrowSize, hovered ? colors.primary : colors.textSecondary));
}

// Changes whenever the theme's colours do: the pictures are drawn in them.
int themeGeneration(const ThemeColors &colors) {
    // Starts with the colours of the first call. The number only goes up, so returning to an
    // earlier theme also gives new cache keys; pictures under old keys remain until the cache
    // evicts them.
    static ThemeColors seen = colors;
    static int generation = 0;
    if (!(colors == seen)) {
        seen = colors;
        ++generation;
    }
    return generation;
}

// Returns a reference so that setSharedPicturesEnabled() can assign to the static.
bool &sharedPictures() {
    static bool enabled = true;
    return enabled;
}

QCache<QString, QPixmap> &chromeCache() {
    static QCache<QString, QPixmap> pixmaps(4 * 1024 * 1024); // cost in bytes
    return pixmaps;
}

// The chrome is the same for every card of a size, kind and state: it is drawn once into a
// picture and copied after that, when the painter only moves by whole pixels (a card not
// growing under the pointer). Otherwise it is drawn in place.
void drawChrome(QPainter &painter, const QRect &rect, bool isFile, bool hovered, bool focused,
                Qt::LayoutDirection direction) {
    const QTransform transform = painter.deviceTransform();
    // Copying a pixmap at a fractional offset or under scaling would blur it, so only whole-pixel
    // translations qualify. The check on the ratio below likewise sends a 1.5 screen to direct
    // drawing.
    const bool wholePixels = transform.type() <= QTransform::TxTranslate &&
                             qFuzzyCompare(transform.dx(), std::round(transform.dx())) &&
                             qFuzzyCompare(transform.dy(), std::round(transform.dy()));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!sharedPictures() || !wholePixels || !qFuzzyCompare(ratio, std::round(ratio))) {
        paintChrome(painter, rect, isFile, hovered, focused, direction);
        return;
    }
    const ThemeColors &colors = AppTheme::instance()->colors();
    // Everything that changes the picture has to be in the key, or a card would get another's
    // chrome. A hovered, unfocused folder of 260 by 180, right to left at ratio 1, begins with
    // "260x180|0101|1".
    QString key = QStringLiteral("%1x%2|%3%4%5%6|%7")
                      .arg(rect.width())
                      .arg(rect.height())
                      .arg(int(isFile))
                      .arg(int(hovered))
                      .arg(int(focused))
                      .arg(int(direction))
                      .arg(ratio);
    key += QLatin1Char('|') + QString::number(themeGeneration(colors));
    const QRect area(QPoint(0, 0), rect.size() + QSize(2 * kChromeMargin, 2 * kChromeMargin));
    const QPixmap *chrome = chromeCache().object(key);
    if (!chrome) {
        // Sized in device pixels: a 200 by 160 card becomes 216 by 176 with its margins, and 432
        // by 352 at ratio 2. That costs 608256 bytes, so six such pictures fit in the cache.
        auto *made = new QPixmap(area.size() * int(std::round(ratio)));
        made->setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined; the margin around the card has to start out
        // transparent.
        made->fill(Qt::transparent);
        {
            // The block ends this painter before the pixmap is cached and drawn from.
            QPainter into(made);
            into.setRenderHints(painter.renderHints());
            paintChrome(into, QRect(QPoint(kChromeMargin, kChromeMargin), rect.size()), isFile, hovered,
                        focused, direction);
        }
        const int cost = made->width() * made->height() * 4;
        // The cache takes ownership and deletes the picture at once if its cost exceeds the limit.
        // So made must not be used after this line, and the picture is looked up again.
        chromeCache().insert(key, made, cost);
        chrome = chromeCache().object(key);
        if (!chrome) { // larger than the whole cache: drawn in place
            paintChrome(painter, rect, isFile, hovered, focused, direction);
            return;
        }
    }
    // Moved back by the margin, so the card inside the picture lands exactly on rect.
    painter.drawPixmap(rect.topLeft() - QPoint(kChromeMargin, kChromeMargin), *chrome);
}

} // namespace

void setSharedPicturesEnabled(bool enabled) {
    // Off sends every card through paintChrome(); pictures already cached are kept, not cleared.
    sharedPictures() = enabled;
}

void paint(QPainter &painter, const QRect &rect, const Data &data, qreal scale, bool hovered, bool focused,
           Qt::LayoutDirection direction) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = direction == Qt::RightToLeft;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaling comes before drawChrome(), which reads the painter's transform to decide whether a
    // cached picture can be used.
    CardPainting::scaleAbout(painter, rect, scale);
    drawChrome(painter, rect, data.isFile, hovered, focused, direction);

    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal padding = std::clamp(card.width() * 0.07, 14.0, 22.0);
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    const QRectF typeRect(rtl ? inner.right() - 32 : inner.left(), inner.top(), 32, 32);

    // Title (two lines at most) and caption (one line).
    QFont titleFont = AppTypography::styled(AppTypography::Style::h4, 18, 700);
    QFont captionFont = AppTypography::bodySmall();
    const qreal titleTop = typeRect.bottom() + 14;
    const QRectF titleRect(inner.left(), titleTop, inner.width(), inner.bottom() - titleTop);
    const qreal titleHeight =
        TextPainting::drawElided(painter, titleRect, data.title, titleFont, 2, colors.textMain, direction);
    // The caption follows the height the title really took, so a one-line title draws it up. The
    // height is kept from going negative when the title fills the card.
    const QRectF captionRect(inner.left(), titleTop + titleHeight + 6, inner.width(),
                             std::max<qreal>(0, inner.bottom() - (titleTop + titleHeight + 6)));
    TextPainting::drawElided(painter, captionRect, data.caption, captionFont, 1, colors.textSecondary,
                             direction);

    painter.restore();
}

} // namespace ModernFolderCard

void FolderCardPainter::paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                                  const State &state) const {
    // A role the model does not supply arrives as an empty string or false, and false paints a
    // folder.
    ModernFolderCard::Data data;
    data.title = index.data(Qt::DisplayRole).toString();
    data.caption = index.data(LibraryGridModel::CaptionRole).toString();
    data.isFile = index.data(LibraryGridModel::IsFileRole).toBool();
    ModernFolderCard::paint(painter, rect, data, state.scale, state.hovered, state.focused, state.direction);
}

void FolderCardPainter::paintPlaceholder(QPainter &painter, const QRect &rect,
                                         Qt::LayoutDirection direction) const {
    ShimmerFolderCard::paint(painter, rect, direction);
}
