/*
 * Paints a card that shows one code, with a real child button laid over the painting for copying.
 * The painted code box and the button's position both come from codeBox(), so a change there moves
 * them together. setWide() switches between two sets of measurements through m_wide, and setCode()
 * stores the code and asks for a repaint. Clicks on the button are not handled here; copyButton()
 * hands it out so that a caller can connect to it.
 */
#include "features/purchase/widgets/digital_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The platform's name as its white wordmark (the picture logo is opaque and would print as a block).
const QString kWordmark = QStringLiteral("تيلفارا");

} // namespace

CardCopyButton::CardCopyButton(QWidget *parent)
    : QAbstractButton(parent) {
    setFixedSize(48, 48);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void CardCopyButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setPen(Qt::NoPen);
    // Pressed is tested before hovered because the pointer is usually over the button during a
    // press as well.
    painter.setBrush(QColor(255, 255, 255, isDown() ? 70 : underMouse() ? 55 : 38));
    painter.drawEllipse(disc);
    if (hasFocus()) {
        // The accent ring reads at more than 3:1 on the card's dark blue.
        painter.setPen(QPen(QColor(AppColors::amber), 2.5));
        painter.setBrush(Qt::NoBrush);
        // A 2.5 pen centred 1.5 inside the edge covers 0.25 to 2.75, so the ring stays in the
        // margin outside the disc, which starts at 3.
        painter.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    const int side = 22;
    painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side),
                       AppIcon::pixmap(QStringLiteral("content_copy"), side, Qt::white, devicePixelRatioF()));
}

DigitalCard::DigitalCard(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DigitalCard"));
    setAccessibleName(kBadge);
    m_copy = new CardCopyButton(this);
    m_copy->setObjectName(QStringLiteral("DigitalCardCopy"));
    m_copy->setAccessibleName(kCopy);
    m_copy->setToolTip(kCopy);
    EnterActivation::install(m_copy);
    // Needs m_copy to exist, since placing the button reads its width. m_wide already starts as
    // true, but this call is what applies the fixed size.
    setWide(true);
}

void DigitalCard::setCode(const std::optional<QString> &code) {
    m_code = code;
    // The code is painted rather than held by a label, so this description is how a screen reader
    // gets it. m_code must be stored first because shownCode() reads it.
    setAccessibleDescription(kPinLabel + u' ' + shownCode());
    update();
}

QString DigitalCard::shownCode() const {
    // A code that is present but empty counts as still loading. paintEvent() repeats this test to
    // choose font and direction, so the two must agree.
    return m_code && !m_code->isEmpty() ? *m_code : kLoadingCode;
}

void DigitalCard::setWide(bool wide) {
    m_wide = wide;
    if (wide) {
        setFixedSize(kWideWidth, kWideHeight);
    } else {
        // The wide form's setFixedSize() left both width limits at 600; unless they are released,
        // the card cannot follow its column.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(kNarrowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    updateGeometry();
    placeCopyButton();
}

QSize DigitalCard::sizeHint() const {
    return m_wide ? QSize(kWideWidth, kWideHeight) : QSize(320, kNarrowHeight);
}

// Wide: the left edge is 28 + 48 + 12 = 88, the width 600 - 56 - 60 = 484 and the top 280 - 28 -
// 64 = 188. The button then lands at 88 - 12 - 48 = 28, flush with the inset.
QRect DigitalCard::codeBox() const {
    const int inset = m_wide ? 28 : 18;
    const int boxHeight = m_wide ? 64 : 52;
    const int buttonRoom = m_copy->width() + 12;
    // The box sits at the reading start (the right), the copy button after it.
    return QRect(inset + buttonRoom, height() - inset - boxHeight, width() - 2 * inset - buttonRoom,
                 boxHeight);
}

void DigitalCard::placeCopyButton() {
    const QRect box = codeBox();
    m_copy->move(box.left() - 12 - m_copy->width(), box.center().y() - m_copy->height() / 2);
}

void DigitalCard::resizeEvent(QResizeEvent *) {
    placeCopyButton();
}

void DigitalCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(card, 24, 24);
    QLinearGradient gradient(card.topRight(), card.bottomLeft());
    gradient.setColorAt(0, QColor(0x0B, 0x2A, 0x5B));
    gradient.setColorAt(1, QColor(AppColors::primary).darker(160));
    painter.fillPath(shape, gradient);
    // A faint ring of light in the corner, as on a plastic card.
    painter.setClipPath(shape);
    QColor glow(255, 255, 255, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The centre lies on the card's top edge, so half of the disc falls outside and the clip has
    // to cut it to the rounded shape.
    painter.drawEllipse(QPointF(card.left() + card.width() * 0.15, card.top()), card.height() * 0.9,
                        card.height() * 0.9);
    painter.setClipping(false);

    const int inset = m_wide ? 28 : 18;
    // The wordmark at the reading start (top right); the badge across from it.
    painter.setPen(Qt::white);
    painter.setFont(AppTypography::styled(AppTypography::Style::h2, m_wide ? 30 : 24, 800));
    // AlignAbsolute keeps the text at the physical right; without it Qt mirrors AlignRight in a
    // right-to-left layout.
    painter.drawText(QRect(inset, inset - 4, width() - 2 * inset, m_wide ? 44 : 36),
                     Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop, kWordmark);
    QFont badgeFont = AppTypography::styled(AppTypography::Style::bodyLarge, m_wide ? 15 : 13, 700);
    painter.setFont(badgeFont);
    const QFontMetrics badgeMetrics(badgeFont);
    const QRect badge(inset, inset, badgeMetrics.horizontalAdvance(kBadge) + 28, badgeMetrics.height() + 12);
    painter.setBrush(QColor(AppColors::amber));
    painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    painter.setPen(QColor(0x1A, 0x1A, 0x2E));
    painter.drawText(badge, Qt::AlignCenter, kBadge);

    const QRect box = codeBox();
    painter.setPen(Qt::white);
    QFont labelFont = AppTypography::styled(AppTypography::Style::bodyLarge, m_wide ? 15 : 13, 500);
    painter.setFont(labelFont);
    const QFontMetrics labelMetrics(labelFont);
    painter.drawText(
        QRect(box.left(), box.top() - labelMetrics.height() - 8, box.width(), labelMetrics.height()),
        Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, kPinLabel);

    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    painter.setBrush(QColor(255, 255, 255, 28));
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    const bool hasCode = m_code && !m_code->isEmpty();
    QFont codeFont = hasCode ? AppTypography::styled(AppTypography::Style::h3, m_wide ? 30 : 24, 800)
                             : AppTypography::styled(AppTypography::Style::bodyLarge, m_wide ? 18 : 15, 600);
    if (hasCode) codeFont.setLetterSpacing(QFont::AbsoluteSpacing, m_wide ? 4 : 2);
    // Shrunk until it fits the box.
    const int room = box.width() - 24;
    // Wide starts at 30 pixels with spacing 4, so after 8 passes the spacing is 0 at 22 pixels and
    // further passes reduce the size alone, down to 10. The font must be sized in pixels:
    // pixelSize() is -1 for a point size, which would end the loop at once.
    while (QFontMetrics(codeFont).horizontalAdvance(shownCode()) > room && codeFont.pixelSize() > 10) {
        codeFont.setPixelSize(codeFont.pixelSize() - 1);
        if (hasCode)
            codeFont.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, codeFont.letterSpacing() - 0.5));
    }
    painter.setFont(codeFont);
    painter.setPen(Qt::white);
    // A code keeps its characters in left-to-right order, while the Arabic loading text needs the
    // opposite direction.
    painter.setLayoutDirection(hasCode ? Qt::LeftToRight : Qt::RightToLeft);
    painter.drawText(box, Qt::AlignCenter, shownCode());
}
