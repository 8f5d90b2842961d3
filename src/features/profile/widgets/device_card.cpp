/*
 * Builds a device's card once, in the constructor, and paints its rounded shapes by hand. The
 * texts, the rows and the presence of the delete button are settled there from a copy of the
 * record, so a changed device needs a new card. The paint methods read the theme's colours each
 * time they run, and a theme change asks the card to repaint. Pressing the button removes nothing
 * by itself: it emits deleteRequested, and whoever listens has to act and take the card away.
 */
#include "features/profile/widgets/device_card.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/elided_label.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The approval badge: dark text on a light tint of its colour, readable in both themes.
class StatusBadge : public QLabel {
public:
    // The base label supplies the text, the font and the size, while paintEvent replaces its
    // drawing completely. The margins still count in the size hint, which is what leaves 12 pixels
    // beside the text and 5 above and below it.
    StatusBadge(const QString &text, bool approved, QWidget *parent)
        : QLabel(text, parent)
        , m_approved(approved) {
        setObjectName(QStringLiteral("DeviceStatus"));
        setAlignment(Qt::AlignCenter);
        setFont(AppTypography::styled(AppTypography::Style::labelMedium, 12, 700));
        setContentsMargins(12, 5, 12, 5);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        const QColor base = m_approved ? colors.success : colors.amber;
        QColor tint = base;
        tint.setAlphaF(0.16f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // A radius of half the height makes both ends full half circles, whatever size the font
        // leads to.
        pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The opaque surface goes down first, so the 16 percent tint mixes with a known colour and
        // the text contrast does not depend on what lies behind the badge.
        painter.fillPath(pill, colors.surface);
        painter.fillPath(pill, tint);
        // The plain green and amber are too light to read as text on their own tints.
        const QColor ink =
            colors.isDark ? base.lighter(m_approved ? 170 : 110) : base.darker(m_approved ? 150 : 210);
        // QColor's darker(150) divides the brightness by 1.5 and lighter(170) multiplies it by
        // 1.7: a brightness of 120 becomes 80 on a light theme and 204 on a dark one. Amber has
        // its own factors, a stronger darkening and a weaker lightening than green.
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_approved;
};

// The kind's icon in a 48 by 48 tinted square.
class KindTile : public QWidget {
public:
    KindTile(bool mobile, QWidget *parent)
        : QWidget(parent)
        , m_icon(mobile ? QStringLiteral("smartphone") : QStringLiteral("computer")) {
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        QColor tint = colors.primary;
        // The dark theme gets a stronger tint, 35 percent against 10, and its icon takes the main
        // text colour instead of the primary one.
        tint.setAlphaF(colors.isDark ? 0.35f : 0.10f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(square, tint);
        const int icon = 26;
        // Centres the icon: (48 - 26) / 2 leaves 11 pixels on each side.
        painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                           AppIcon::pixmap(m_icon, icon, colors.isDark ? colors.textMain : colors.primary));
    }

private:
    QString m_icon;
};

} // namespace

// `removable` is the caller's decision, since a single card cannot know how many devices the
// account has. It is read only here, so a change in that number needs new cards.
DeviceCard::DeviceCard(const DeviceRecord &device, bool removable, QWidget *parent)
    : QWidget(parent)
    , m_device(device) {
    setObjectName(QStringLiteral("DeviceCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new KindTile(device.isMobile(), this), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ElidedLabel(device.displayName(), 1, this);
    name->setObjectName(QStringLiteral("DeviceName"));
    name->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 15, 700));
    AppStyle::setTone(name, AppStyle::Tone::Main);
    names->addWidget(name);
    auto *kind = new QLabel(device.kindText(), this);
    kind->setObjectName(QStringLiteral("DeviceKind"));
    kind->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13));
    AppStyle::setTone(kind, AppStyle::Tone::Secondary);
    names->addWidget(kind);
    // The names take all the spare width, while the tile and the badge, with stretch 0, keep to
    // their own and stay at the top edge.
    top->addLayout(names, 1);
    top->addWidget(new StatusBadge(device.approved ? kApproved : kPending, device.approved, this), 0,
                   Qt::AlignTop);
    column->addLayout(top);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    struct Info {
        QString icon;
        QString label;
        QString value;
    };
    // The order here is the order on screen and in infoTexts().
    QList<Info> rows{{QStringLiteral("event"), kRegistered, DeviceRecord::formatDate(device.registeredAt)},
                     {QStringLiteral("history"), kLastUsed, DeviceRecord::formatDate(device.lastUsedAt)}};
    // A device without a recorded address gets two rows, not a third one with an empty value.
    if (device.ipAddress) rows.append({QStringLiteral("public"), kIp, *device.ipAddress});
    for (const Info &info : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *icon = new QLabel(this);
        icon->setFixedSize(18, 18);
        icon->setPixmap(AppIcon::pixmap(info.icon, 18, AppTheme::instance()->colors().textSecondary));
        row->addWidget(icon);
        const QString text = info.label + QStringLiteral(": ") + info.value;
        // The full text is kept beside the label, so infoTexts() can answer without searching the
        // child widgets.
        m_infoTexts.append(text);
        auto *label = new ElidedLabel(text, 1, this);
        label->setObjectName(QStringLiteral("DeviceInfo"));
        label->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13));
        AppStyle::setTone(label, AppStyle::Tone::Secondary);
        row->addWidget(label, 1);
        column->addLayout(row);
    }

    if (removable) {
        // The callback captures the card itself, which is sound because the button is the card's
        // child and is destroyed with it.
        m_delete = new CustomButton(
            kDelete, [this] { Q_EMIT deleteRequested(); }, this);
        m_delete->setObjectName(QStringLiteral("DeleteDevice"));
        m_delete->setOutlined(true);
        m_delete->setColour(AppTheme::instance()->colors().error);
        m_delete->setButtonHeight(48);
        m_delete->setCornerRadius(12);
        // Several cards can show the same button text, so the spoken name adds the device's name
        // to tell them apart.
        m_delete->setAccessibleName(kDelete + QStringLiteral(": ") + device.displayName());
        column->addWidget(m_delete);
    }
    // The effect follows the painted alpha, so the shadow has the card's rounded outline. Black at
    // 28 of 255 is about 11 percent, moved 3 pixels down. The widget owns the effect once it is
    // set.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 28));
    setGraphicsEffect(shadow);
    // update() has several overloads; qOverload<>() picks the one without arguments, which
    // repaints the whole card.
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QStringList DeviceCard::infoTexts() const {
    return m_infoTexts;
}

void DeviceCard::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The border is centred on this path, so without the half pixel inset the outer half of its
    // 1.2 pixel stroke would be cut off at the widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, colors.surface);
    // A pending device gets an amber border at twice the opacity of an approved one's, so it
    // stands out in a list.
    QColor border = m_device.approved ? colors.primary : colors.amber;
    border.setAlphaF(m_device.approved ? 0.35f : 0.7f);
    painter.setPen(QPen(border, 1.2));
    painter.drawPath(card);
}
