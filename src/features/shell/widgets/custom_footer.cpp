#include "features/shell/widgets/custom_footer.h"

#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/external_link.h"
#include "core/widgets/focus_indicator.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtDebug>

#include <algorithm>

namespace {

struct Service {
    const char *key;
    const char *icon; // under assets/icons/brands
    QRgb colour;      // the service's own brand colour, not a theme colour
    const char *name;
};

// In the order the row shows them.
constexpr Service kServices[] = {
    {"youtube", "youtube", 0xFFFF0000, "يوتيوب"},
    {"facebook", "facebook", 0xFF1877F2, "فيسبوك"},
    {"whatsapp", "whatsapp", 0xFF25D366, "واتساب"},
    {"instagram", "instagram", 0xFFE4405F, "إنستغرام"},
    {"email", "envelope", 0xFFEA4335, "البريد الإلكتروني"},
    {"phone", "phone", 0xFF34A853, "الهاتف"},
    {"twitter", "twitter", 0xFF1DA1F2, "تويتر"},
};

QString brandIconPath(const char *icon) {
    return QStringLiteral(":/assets/icons/brands/%1.svg").arg(QLatin1String(icon));
}

} // namespace

// ---------------------------------------------------------------------------------------------

FooterIconButton::FooterIconButton(const QString &key, const QString &icon, const QColor &colour,
                                   const QString &name, const QString &address, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(key)
    , m_icon(icon)
    , m_colour(colour)
    , m_address(address) {
    setObjectName(QStringLiteral("FooterIcon_") + key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(name);
    setToolTip(name);
    setFixedSize(sizeHint());
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kHoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

void FooterIconButton::setSide(int side) {
    m_side = side;
    setFixedSize(side, side);
}

void FooterIconButton::growTo(qreal scale) {
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(scale);
    m_animation->start();
}

void FooterIconButton::enterEvent(QEnterEvent *event) {
    growTo(kHoverScale);
    QAbstractButton::enterEvent(event);
}

void FooterIconButton::leaveEvent(QEvent *event) {
    if (!hasFocus()) growTo(1.0);
    QAbstractButton::leaveEvent(event);
}

void FooterIconButton::focusInEvent(QFocusEvent *event) {
    growTo(kHoverScale);
    QAbstractButton::focusInEvent(event);
}

void FooterIconButton::focusOutEvent(QFocusEvent *event) {
    if (!underMouse()) growTo(1.0);
    QAbstractButton::focusOutEvent(event);
}

void FooterIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal progress = (m_scale - 1.0) / (kHoverScale - 1.0);
    painter.setOpacity(1.0 - 0.2 * std::clamp(progress, 0.0, 1.0));
    const qreal size = kIconSize * m_scale * width() / qreal(kSize);
    const QRectF target(QPointF(width() - size, height() - size) / 2.0, QSizeF(size, size));
    // The service's colour, darkened or lightened as far as the band needs to show it at 3:1.
    const QColor band = CustomFooter::bandColour();
    const QPixmap pixmap = AppIcon::pixmap(m_icon, int(std::ceil(kIconSize * kHoverScale)),
                                           Contrast::readable(m_colour, band, 3.3));
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    if (hasFocus()) FocusIndicator::paint(painter, QRectF(rect()), -1, band);
}

// ---------------------------------------------------------------------------------------------

CustomFooter::CustomFooter(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CustomFooter"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content is laid out again for every width (see resizeEvent), so its width today must not
    // hold the footer, or the page around it, wider than the window.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // The band is painted; the brand's two colours are written into its text.
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] {
        if (auto *brand = findChild<QLabel *>(QStringLiteral("FooterBrand"))) brand->setText(brandText());
        update();
    });
    rebuild();
    loadSettings();
}

QString CustomFooter::addressFor(const QString &key, const QString &value) {
    if (key == QLatin1String("email")) return ExternalLink::mailtoFor(value);
    if (key == QLatin1String("phone")) return ExternalLink::telFor(value);
    return value;
}

// Once per settings: the footer is laid out again on every width change, the warnings are not.
void CustomFooter::collectAddresses() {
    m_addresses.clear();
    for (int i = 0; i < int(std::size(kServices)); ++i) {
        const QString key = QLatin1String(kServices[i].key);
        const QString value = m_settings.value(key).trimmed();
        if (value.isEmpty()) continue;
        const QString address = addressFor(key, value);
        if (address.isEmpty()) {
            // The value itself is not printed: it may hold anything.
            qWarning().noquote() << "CustomFooter: the site's" << key
                                 << "setting is not a plain address; its icon is left out";
            continue;
        }
        m_addresses.append({i, address});
    }
}

QCoro::Task<> CustomFooter::loadSettings() {
    QPointer self(this);
    SiteSettings settings;
    try {
        settings = co_await SettingsService::getSettings();
    } catch (...) {
        // The service never fails; nothing to show if it somehow did.
        co_return;
    }
    if (!self) co_return;
    m_settings = std::move(settings);
    m_hasSettings = true;
    collectAddresses();
    rebuild();
    Q_EMIT settingsApplied();
}

QStringList CustomFooter::iconKeys() const {
    QStringList keys;
    for (FooterIconButton *button : iconButtons())
        keys.append(button->key());
    return keys;
}

QList<FooterIconButton *> CustomFooter::iconButtons() const {
    QList<FooterIconButton *> buttons = findChildren<FooterIconButton *>();
    // Creation order is the row's order.
    std::stable_sort(buttons.begin(), buttons.end(), [](FooterIconButton *a, FooterIconButton *b) {
        auto rank = [](const QString &key) {
            for (int i = 0; i < int(std::size(kServices)); ++i)
                if (key == QLatin1String(kServices[i].key)) return i;
            return 99;
        };
        return rank(a->key()) < rank(b->key());
    });
    return buttons;
}

QWidget *CustomFooter::buildBrand(bool narrow) {
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The two lines share their left ends in the row, and are centred in the column.
    const Qt::Alignment align = narrow ? Qt::AlignHCenter : (Qt::AlignLeft | Qt::AlignAbsolute);

    auto *name = new QLabel(block);
    name->setObjectName(QStringLiteral("FooterBrand"));
    name->setTextFormat(Qt::RichText);
    name->setFont(AppTypography::styled(AppTypography::Style::h2, 24, 700));
    name->setText(brandText());
    name->setAccessibleName(QStringLiteral("منصة تيلفارا"));
    column->addWidget(name, 0, align);

    auto *rights = new QLabel(
        QStringLiteral("© %1 منصة تيلفارا. جميع الحقوق محفوظة.").arg(QDate::currentDate().year()), block);
    rights->setObjectName(QStringLiteral("FooterRights"));
    rights->setFont(AppTypography::bodySmall());
    AppStyle::setVariant(rights, "footerNote");
    column->addWidget(rights, 0, align);
    return block;
}

// From roomy to tight. Even the tightest keeps the buttons larger than a 24 px target.
// The tightest also breaks the terms link after its "&" (its text is unchanged).
const CustomFooter::Density CustomFooter::kDensities[] = {
    {40, 24, FooterIconButton::kSize, 8, false},
    {24, 16, 40, 4, false},
    {16, 12, 34, 2, true},
};

// The roomiest setting that holds every icon on one line of the row; the tightest when none does
// (the icons then wrap). The column (narrow) is always roomy.
int CustomFooter::densityFor(int width) const {
    constexpr int kCount = int(std::size(kDensities));
    if (isNarrowAt(width)) return 0;
    for (int i = 0; i < kCount; ++i)
        if (iconsPerLine(width, kDensities[i]) >= shownIconCount()) return i;
    return kCount - 1;
}

// The icons take what the brand and the link leave in the row (at most half the width), the
// column's width less its margins when narrow, wrapping onto more lines when that is little, so
// the footer never needs more than its width.
int CustomFooter::iconsPerLine(int width, const Density &density) const {
    const bool narrow = isNarrowAt(width);
    const int margin = narrow ? 16 : density.margin;
    int available = width - 2 * margin;
    const int sides = density.termsOnTwoLines ? m_sidesWidthTwoLines : m_sidesWidth;
    if (!narrow) available = std::min(available - 2 * density.spacing - sides, width / 2);
    // Capped at every shown icon on one line: growing past that has nothing to lay out again.
    const int fit = (available + density.gap) / (density.side + density.gap);
    return std::clamp(fit, 1, std::max(1, shownIconCount()));
}

QWidget *CustomFooter::buildIcons(const Density &density) {
    const int perLine = m_iconsPerLine;
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("FooterIcons"));
    auto *lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(std::max(density.gap, 4));
    QHBoxLayout *layout = nullptr;
    int onLine = 0;
    for (const auto &shown : m_addresses) {
        const Service &service = kServices[shown.first];
        const QString address = shown.second;
        const QString key = QLatin1String(service.key);
        if (!layout || onLine == perLine) {
            layout = new QHBoxLayout;
            layout->setSpacing(density.gap);
            lines->addLayout(layout);
            lines->setAlignment(layout, Qt::AlignHCenter);
            onLine = 0;
        }
        ++onLine;
        auto *button =
            new FooterIconButton(key, brandIconPath(service.icon), QColor::fromRgba(service.colour),
                                 QString::fromUtf8(service.name), address, block);
        button->setSide(density.side);
        const bool built = key == QLatin1String("email") || key == QLatin1String("phone");
        connect(button, &QAbstractButton::clicked, button, [address, built] {
            // Whether a handler took it does not matter here; refusals are logged by the opener.
            ExternalLink::open(address,
                               built ? ExternalLink::Source::builtMailOrTel : ExternalLink::Source::server);
        });
        layout->addWidget(button);
    }
    return block;
}

QWidget *CustomFooter::buildTermsLink(bool twoLines) {
    QString text = QString(kTermsText).replace(u'&', QStringLiteral("&&")); // no mnemonic
    if (twoLines) text.replace(QStringLiteral("&& "), QStringLiteral("&&\n"));
    auto *link = new QPushButton(text);
    link->setAccessibleName(kTermsText);
    link->setObjectName(QStringLiteral("FooterTerms"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(AppTypography::labelLarge());
    AppStyle::setVariant(link, "footerLink");
    connect(link, &QPushButton::clicked, link, [] { Navigator::pushOnRoot(Routes::terms); });
    return link;
}

void CustomFooter::rebuild() {
    const int width = this->width() > 0 ? this->width() : (parentWidget() ? parentWidget()->width() : 0);
    m_narrow = isNarrowAt(width);
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);

    QBoxLayout *box = m_narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(m_content))
                               : static_cast<QBoxLayout *>(new QHBoxLayout(m_content));
    if (m_narrow) {
        m_density = 0;
        const Density &density = kDensities[0];
        box->setContentsMargins(16, 24, 16, 24);
        box->setSpacing(14);
        m_iconsPerLine = iconsPerLine(width, density);
        box->addWidget(buildBrand(true), 0, Qt::AlignHCenter);
        box->addWidget(buildIcons(density), 0, Qt::AlignHCenter);
        box->addWidget(buildTermsLink(), 0, Qt::AlignHCenter);
    } else {
        QWidget *brand = buildBrand(false);
        QWidget *terms = buildTermsLink(false);
        QWidget *termsTwoLines = buildTermsLink(true);
        m_sidesWidth = brand->sizeHint().width() + terms->sizeHint().width();
        m_sidesWidthTwoLines = brand->sizeHint().width() + termsTwoLines->sizeHint().width();
        m_density = densityFor(width);
        const Density &density = kDensities[m_density];
        if (density.termsOnTwoLines) std::swap(terms, termsTwoLines);
        delete termsTwoLines;
        m_iconsPerLine = iconsPerLine(width, density);
        box->setContentsMargins(density.margin, 24, density.margin, 24);
        box->setSpacing(density.spacing);
        box->addWidget(brand, 0, Qt::AlignVCenter);
        box->addStretch(1);
        box->addWidget(buildIcons(density), 0, Qt::AlignCenter);
        box->addStretch(1);
        box->addWidget(terms, 0, Qt::AlignVCenter);
    }
    m_content->show();
    updateGeometry();
}

QSize CustomFooter::minimumSizeHint() const {
    return {0, QWidget::minimumSizeHint().height()};
}

void CustomFooter::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The icons' lines are laid out for a width: a footer that grows or shrinks lays them again.
    const int width = event->size().width();
    if (isNarrowAt(width) != m_narrow) {
        rebuild();
        return;
    }
    const int density = densityFor(width);
    if (density != m_density || iconsPerLine(width, kDensities[density]) != m_iconsPerLine) rebuild();
}

// The row turns at a width of the window, as the page's own layout does: the footer itself is
// narrower by the page's scroll bar.
bool CustomFooter::isNarrowAt(int footerWidth) const {
    const QWidget *win = window();
    const int width = win && win != this && win->width() > 0 ? win->width() : footerWidth;
    return width < kNarrowBelow;
}

void CustomFooter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), bandColour());
}

QString CustomFooter::brandText() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    return QStringLiteral("<span style=\"color:%1\">منصة </span><span style=\"color:%2\">تيلفارا</span>")
        .arg(colors.primaryText.name(), colors.accentText.name());
}

QColor CustomFooter::bandColour() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    return colors.isDark ? colors.surface : QColor(AppColors::dividerLight);
}
