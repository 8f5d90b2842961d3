#include "features/shell/widgets/custom_header.h"

#include "core/utils/test_hooks.h"

#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/route_names.h"
#include "core/routes/sign_out.h"
#include "core/services/image_loader.h"
#include "core/services/notification_service.h"
#include "core/services/settings_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/overlay_host.h"
#include "features/notifications/widgets/notification_overlay.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>

namespace {

const QString kBundledLogo = QStringLiteral(":/assets/images/app_logo.png");
const QString kDefaultName = QStringLiteral("المستخدم");

QString &defaultLogoOverride() {
    static QString address;
    return address;
}

bool isSignedIn() {
    return AuthHelper::roleNotifier()->value().has_value();
}
bool isStudent() {
    return isSignedIn() && !Roles::isInstructor(AuthHelper::roleNotifier()->value());
}

// A round picture of the signed-in user: the photo, or the profile icon on the primary blue.
QWidget *avatar(int size, QWidget *parent) {
    const auto &photo = AuthHelper::photo();
    if (photo && !photo->trimmed().isEmpty()) {
        auto *image = new AppNetworkImage(*photo, parent);
        image->setShape(AppNetworkImage::Shape::Circle);
        image->setImageWidth(size);
        image->setImageHeight(size);
        image->setFixedSize(size, size);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        return image;
    }
    const ThemeColors &colors = AppTheme::instance()->colors();
    const qreal dpr = qGuiApp->devicePixelRatio();
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.primary);
        painter.drawEllipse(QRectF(0, 0, size, size));
        const int icon = size * 2 / 3;
        painter.drawPixmap(QRect((size - icon) / 2, (size - icon) / 2, icon, icon),
                           AppIcon::pixmap(QStringLiteral("profile"), icon, colors.onPrimary));
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A row of a pop-up menu: an icon and a text, finishing the menu with `key` when chosen.
QPushButton *menuItem(const QString &key, const QString &text, const QString &icon, const QColor &iconColour,
                      const QColor &textColour, QWidget *parent) {
    auto *item = new QPushButton(AppIcon::icon(icon, iconColour, 22), text, parent);
    item->setObjectName(QStringLiteral("MenuItem_") + key);
    item->setFlat(true);
    item->setCursor(Qt::PointingHandCursor);
    item->setIconSize(QSize(22, 22));
    item->setFont(AppTypography::labelLarge());
    QColor hover = AppTheme::instance()->colors().primary;
    hover.setAlphaF(0.08f);
    // Style sheet alignment is mirrored in right to left: "left" puts the text at the line's start.
    item->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 10px 16px; border: none;"
                       " background: transparent; }"
                       "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(textColour.name(), hover.name(QColor::HexArgb)));
    item->setLayoutDirection(Qt::RightToLeft);
    QObject::connect(item, &QPushButton::clicked, item, [item, key] { OverlayHost::close(item, key); });
    return item;
}

// A card that holds a pop-up menu's rows.
class MenuCard : public QWidget {
public:
    explicit MenuCard(int width, QWidget *parent = nullptr)
        : QWidget(parent) {
        setFixedWidth(width);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(0);
    }
    QVBoxLayout *column() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(card, colors.surface);
        painter.setPen(QPen(colors.fieldBorder, 1));
        painter.drawPath(card);
    }
};

// The user menu's heading: a disabled band of the primary blue with the avatar, name and phone.
class MenuHeading : public QWidget {
public:
    explicit MenuHeading(QWidget *parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("UserMenuHeading"));
        // A heading, not an item: it takes neither clicks nor focus (disabling it would grey the avatar).
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        row->addWidget(avatar(48, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const ThemeColors &colors = AppTheme::instance()->colors();
        auto *name = new ElidedLabel(AuthHelper::name().value_or(kDefaultName), 1, this);
        name->setObjectName(QStringLiteral("UserMenuName"));
        name->setFont(AppTypography::styled(AppTypography::Style::h6, 15, 700));
        name->setColour(colors.onPrimary);
        QColor faint = colors.onPrimary;
        faint.setAlphaF(0.8f);
        auto *phone = new ElidedLabel(AuthHelper::phone().value_or(QString()), 1, this);
        phone->setObjectName(QStringLiteral("UserMenuPhone"));
        phone->setFont(AppTypography::bodySmall());
        phone->setColour(faint);
        texts->addWidget(name);
        texts->addWidget(phone);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        band.addRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 10, 10);
        painter.fillPath(band, AppTheme::instance()->colors().primary);
    }
};

// The avatar, the name in the wide layout, and a small down-arrow.
class UserButton : public QAbstractButton {
public:
    UserButton(bool showName, QWidget *parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("HeaderUserButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const QString name = AuthHelper::name().value_or(kDefaultName);
        setAccessibleName(QStringLiteral("قائمة المستخدم: ") + name);
        setToolTip(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(8);
        row->addWidget(avatar(38, this));
        if (showName) {
            auto *label = new ElidedLabel(name, 1, this);
            label->setObjectName(QStringLiteral("HeaderUserName"));
            label->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 14, 600));
            label->setColour(AppTheme::instance()->colors().textMain);
            label->setMaximumWidth(150);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(label, 0, Qt::AlignVCenter);
        }
        auto *arrow = new QLabel(this);
        arrow->setPixmap(AppIcon::pixmap(QStringLiteral("keyboard_arrow_down"), 20,
                                         AppTheme::instance()->colors().textSecondary));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor hover = AppTheme::instance()->colors().primary;
        hover.setAlphaF(0.07f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    void enterEvent(QEnterEvent *event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

QToolButton *iconButton(const QString &icon, const QColor &colour, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(icon, colour, 28));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(44, 44);
    return button;
}

} // namespace

// --- logo and bell -----------------------------------------------------------------------------

HeaderLogo::HeaderLogo(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("HeaderLogo"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("الصفحة الرئيسية"));
    setToolTip(QStringLiteral("الصفحة الرئيسية"));
    setFixedSize(sizeHint());
}

void HeaderLogo::focusInEvent(QFocusEvent *event) {
    // The ring is for keyboard users; the focus a window hands out when it opens shows nothing.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HeaderLogo::setImage(const QImage &image) {
    m_image = image;
    update();
}

void HeaderLogo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_image);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::instance()->colors().primary, 1.5, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

HeaderBell::HeaderBell(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("HeaderBell"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("الإشعارات"));
    setToolTip(QStringLiteral("الإشعارات"));
    setFixedSize(sizeHint());
}

void HeaderBell::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    setAccessibleDescription(count > 0 ? QStringLiteral("%1 غير مقروءة").arg(count) : QString());
    update();
}

void HeaderBell::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        QColor hover = colors.primary;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    const int icon = 26;
    painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                       AppIcon::pixmap(QStringLiteral("notification"), icon, colors.icon));
    if (m_count <= 0) return;
    // The badge sits on the bell's upper corner at the line's end.
    const QString text = QString::number(m_count);
    QFont font = AppTypography::styled(AppTypography::Style::labelMedium, 10, 700);
    const QFontMetrics metrics(font);
    const int badgeHeight = 18;
    const int badgeWidth = std::max(badgeHeight, metrics.horizontalAdvance(text) + 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect badge(rtl ? 2 : width() - badgeWidth - 2, 3, badgeWidth, badgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.error);
    painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colors.onPrimary);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
}

// --- header ------------------------------------------------------------------------------------

CustomHeader::CustomHeader(bool isPlatform, QWidget *parent)
    : QWidget(parent)
    , m_isPlatform(isPlatform) {
    setObjectName(QStringLiteral("CustomHeader"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(AuthHelper::roleNotifier(), &TextNotifier::changed, this, [this] { rebuild(); });
    connect(&NotificationService::instance(), &NotificationService::notificationsChanged, this,
            [this] { updateBadge(); });
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });

    if (const auto &cached = SettingsService::cached()) m_logoUrl = cached->value(QStringLiteral("logo_url"));
    rebuild();
    if (SettingsService::cached())
        loadLogo(logoAddressFor(m_logoUrl));
    else
        loadSettings();
}

CustomHeader::~CustomHeader() {
    if (m_popup) OverlayHost::dismiss(m_popup);
}

QString CustomHeader::defaultLogoAddress() {
    if (!defaultLogoOverride().isEmpty()) return defaultLogoOverride();
    return SettingsService::defaultSettings().value(QStringLiteral("logo_url"));
}

void CustomHeader::setDefaultLogoAddress(const QString &address) {
    defaultLogoOverride() = address;
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("CustomHeader", [] { CustomHeader::setDefaultLogoAddress({}); });
} // namespace

QString CustomHeader::logoAddressFor(const std::optional<QString> &logoUrl) {
    if (!logoUrl || logoUrl->isEmpty()) return defaultLogoAddress();
    if (logoUrl->startsWith(QLatin1String("/uploads"))) return ServerConfig::origin() + *logoUrl;
    return *logoUrl;
}

QCoro::Task<> CustomHeader::loadSettings() {
    QPointer self(this);
    SiteSettings settings;
    try {
        settings = co_await SettingsService::getSettings();
    } catch (...) {
        settings = SettingsService::defaultSettings();
    }
    if (!self) co_return;
    m_logoUrl = settings.value(QStringLiteral("logo_url"));
    // Only the logo changes: rebuilding the row here would close a menu or panel opened meanwhile.
    loadLogo(logoAddressFor(m_logoUrl));
}

QCoro::Task<> CustomHeader::loadLogo(QString address) {
    QPointer self(this);
    const quint64 generation = ++m_logoGeneration;
    // The site's logo, then the default logo, then the one shipped with the program.
    QStringList candidates{address};
    if (defaultLogoAddress() != address) candidates.append(defaultLogoAddress());
    for (const QString &candidate : candidates) {
        QImage image;
        try {
            image = co_await ImageLoader::instance()->load(QUrl(candidate));
        } catch (...) {
            image = QImage();
        }
        if (!self || generation != m_logoGeneration) co_return;
        if (!image.isNull()) {
            m_logoImage = image;
            m_shownLogo = candidate;
            m_bundledLogo = false;
            if (m_logo) m_logo->setImage(image);
            Q_EMIT logoShown();
            co_return;
        }
    }
    m_logoImage = QImage(kBundledLogo);
    m_shownLogo.clear();
    m_bundledLogo = true;
    if (m_logo) m_logo->setImage(m_logoImage);
    Q_EMIT logoShown();
}

QString CustomHeader::currentRoute() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *page = qobject_cast<Page *>(w)) return page->routeName();
    return {};
}

QList<CustomHeader::Entry> CustomHeader::entries() const {
    QList<Entry> list;
    list.append({QStringLiteral("platform"),
                 QStringLiteral("المنصة"),
                 Routes::home,
                 {{QStringLiteral("isPlatform"), true}}});
    if (isStudent())
        list.append({QStringLiteral("myCourses"),
                     QStringLiteral("دوراتي"),
                     Routes::myCourses,
                     {{QStringLiteral("title"), QStringLiteral("دوراتي الأساسية")}}});
    list.append({QStringLiteral("library"), QStringLiteral("المكتبة"), Routes::library, {}});
    list.append({QStringLiteral("purchase"), QStringLiteral("طرق الشراء"), Routes::purchase, {}});
    list.append({QStringLiteral("contact"), QStringLiteral("اتصل بنا"), Routes::contactUs, {}});
    return list;
}

QList<CustomHeader::Entry> CustomHeader::menuEntries() const {
    QList<Entry> list;
    list.append({QStringLiteral("platform"),
                 QStringLiteral("المنصة"),
                 Routes::home,
                 {{QStringLiteral("isPlatform"), true}}});
    if (isStudent())
        list.append({QStringLiteral("myCourses"), QStringLiteral("دوراتي"), Routes::myCourses, {}});
    list.append({QStringLiteral("library"), QStringLiteral("المكتبة"), Routes::library, {}});
    list.append({QStringLiteral("contact"), QStringLiteral("اتصل بنا"), Routes::contactUs, {}});
    return list;
}

QString CustomHeader::selectedEntry() const {
    if (m_isPlatform) return QStringLiteral("platform");
    const QString route = currentRoute();
    for (const Entry &entry : entries())
        if (entry.key != QLatin1String("platform") && entry.route == route) return entry.key;
    return {};
}

QPushButton *CustomHeader::entryButton(const QString &key) const {
    return m_row ? m_row->findChild<QPushButton *>(QStringLiteral("HeaderEntry_") + key) : nullptr;
}

void CustomHeader::activateEntry(const Entry &entry) {
    if (entry.key == QLatin1String("platform")) {
        Navigator::pushOnRoot(entry.route, entry.arguments); // even on the home page
        return;
    }
    if (currentRoute() == entry.route) return; // already there
    Navigator::pushOnRoot(entry.route, entry.arguments);
}

QSize CustomHeader::sizeHint() const {
    return {1000, kHeight};
}
QSize CustomHeader::minimumSizeHint() const {
    return {0, kHeight};
}

void CustomHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if ((event->size().width() < kNarrowBelow) != m_narrow) rebuild();
}

void CustomHeader::updateBadge() {
    if (m_bell) m_bell->setCount(NotificationService::instance().unreadCount());
}

void CustomHeader::rebuild() {
    if (m_popup) OverlayHost::dismiss(m_popup);
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_narrow = width() < kNarrowBelow;
    delete m_row;
    m_bell = nullptr;
    m_userButton = nullptr;
    m_menuButton = nullptr;
    m_row = new QWidget(this);
    layout()->addWidget(m_row);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(m_narrow ? 8 : 24, 0, m_narrow ? 12 : 24, 0);
    row->setSpacing(0);

    m_logo = new HeaderLogo(m_row);
    m_logo->setImage(m_logoImage);
    connect(m_logo, &QAbstractButton::clicked, this, [] {
        Navigator *navigator = Navigator::root();
        if (navigator && navigator->top() && navigator->top()->routeName() == Routes::home) return;
        Navigator::pushOnRoot(Routes::home);
    });

    if (m_narrow) {
        auto *menu = iconButton(QStringLiteral("menu"), colors.primary, QStringLiteral("القائمة"), m_row);
        menu->setObjectName(QStringLiteral("HeaderMenuButton"));
        connect(menu, &QToolButton::clicked, this, &CustomHeader::openNarrowMenu);
        m_menuButton = menu;
        row->addWidget(menu);
        row->addSpacing(4);
        row->addWidget(m_logo);
        row->addStretch(1);
    } else {
        row->addWidget(m_logo);
        row->addSpacing(20);
        const QString selected = selectedEntry();
        for (const Entry &entry : entries()) {
            auto *button = new QPushButton(entry.text, m_row);
            button->setObjectName(QStringLiteral("HeaderEntry_") + entry.key);
            button->setCursor(Qt::PointingHandCursor);
            button->setFlat(true);
            button->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 15, 600));
            const bool isSelected = entry.key == selected;
            button->setProperty("selected", isSelected);
            QColor hover = colors.primary;
            hover.setAlphaF(0.08f);
            button->setStyleSheet(
                isSelected ? QStringLiteral(
                                 "QPushButton { color: %1; background: %2; border: none; border-radius: 10px;"
                                 " padding: 8px 16px; }")
                                 .arg(colors.onPrimary.name(), colors.primary.name())
                           : QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                            " border-radius: 10px; padding: 8px 16px; }"
                                            "QPushButton:hover, QPushButton:focus { background: %2; }")
                                 .arg(colors.textMain.name(), hover.name(QColor::HexArgb)));
            connect(button, &QPushButton::clicked, this, [this, entry] { activateEntry(entry); });
            row->addWidget(button);
            row->addSpacing(4);
        }
        row->addStretch(1);
    }
    row->addWidget(buildUserArea());
    m_row->show();
    updateBadge();
    Q_EMIT rebuilt();
}

QWidget *CustomHeader::buildUserArea() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *area = new QWidget(m_row);
    area->setObjectName(QStringLiteral("HeaderUserArea"));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    if (!isSignedIn()) {
        auto *signIn = new QPushButton(QStringLiteral("تسجيل الدخول"), area);
        signIn->setObjectName(QStringLiteral("HeaderSignIn"));
        signIn->setCursor(Qt::PointingHandCursor);
        signIn->setFlat(true);
        signIn->setFont(AppTypography::button());
        QColor hover = colors.primary;
        hover.setAlphaF(0.08f);
        signIn->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                             " border-radius: 10px; padding: 8px 12px; }"
                                             "QPushButton:hover, QPushButton:focus { background: %2; }")
                                  .arg(colors.primary.name(), hover.name(QColor::HexArgb)));
        connect(signIn, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::login); });
        auto *signUp = new QPushButton(QStringLiteral("إنشاء حساب"), area);
        signUp->setObjectName(QStringLiteral("HeaderSignUp"));
        signUp->setCursor(Qt::PointingHandCursor);
        signUp->setFont(AppTypography::button());
        signUp->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                           " border-radius: 10px; padding: 8px 16px; }"
                           "QPushButton:hover, QPushButton:focus { background: %3; }")
                .arg(colors.onPrimary.name(), colors.primary.name(), colors.primary.darker(120).name()));
        connect(signUp, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::registration); });
        row->addWidget(signIn);
        row->addWidget(signUp);
        return area;
    }

    m_bell = new HeaderBell(area);
    connect(m_bell, &QAbstractButton::clicked, this, &CustomHeader::openNotifications);
    row->addWidget(m_bell);
    m_userButton = new UserButton(!m_narrow, area);
    connect(m_userButton, &QAbstractButton::clicked, this, &CustomHeader::openUserMenu);
    row->addWidget(m_userButton);
    return area;
}

QWidget *CustomHeader::buildNarrowMenu() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *card = new MenuCard(230);
    card->setObjectName(QStringLiteral("HeaderNarrowMenu"));
    static const QHash<QString, QString> icons = {
        {QStringLiteral("platform"), QStringLiteral("home")},
        {QStringLiteral("myCourses"), QStringLiteral("play_circle")},
        {QStringLiteral("library"), QStringLiteral("local_library")},
        {QStringLiteral("contact"), QStringLiteral("headset_mic")}};
    for (const Entry &entry : menuEntries())
        card->column()->addWidget(
            menuItem(entry.key, entry.text, icons.value(entry.key), colors.amber, colors.textMain, card));
    return card;
}

QWidget *CustomHeader::buildUserMenu() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *card = new MenuCard(260);
    card->setObjectName(QStringLiteral("HeaderUserMenu"));
    card->column()->addWidget(new MenuHeading(card));
    card->column()->addSpacing(6);
    card->column()->addWidget(menuItem(QStringLiteral("profile"), QStringLiteral("الملف الشخصي"),
                                       QStringLiteral("person_outline"), colors.primary, colors.textMain,
                                       card));
    if (!Roles::isInstructor(AuthHelper::roleNotifier()->value()))
        card->column()->addWidget(menuItem(QStringLiteral("myCourses"), QStringLiteral("دوراتي"),
                                           QStringLiteral("play_circle_outline"), colors.primary,
                                           colors.textMain, card));
    auto *line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 12px;").arg(colors.divider.name()));
    card->column()->addSpacing(4);
    card->column()->addWidget(line);
    card->column()->addSpacing(4);
    card->column()->addWidget(menuItem(QStringLiteral("logout"), QStringLiteral("تسجيل الخروج"),
                                       QStringLiteral("logout"), colors.error, colors.error, card));
    return card;
}

void CustomHeader::openNarrowMenu() {
    runNarrowMenu();
}
void CustomHeader::openUserMenu() {
    runUserMenu();
}
void CustomHeader::openNotifications() {
    runNotifications();
}

QCoro::Task<> CustomHeader::runNarrowMenu() {
    if (m_popup || !m_menuButton) co_return;
    QWidget *menu = buildNarrowMenu();
    m_popup = menu;
    const QList<Entry> choices = menuEntries();
    auto shown = OverlayHost::of(this)->showPopup<QString>(menu, m_menuButton);
    Q_EMIT popupOpened(menu);
    const std::optional<QString> chosen = co_await std::move(shown);
    if (!chosen) co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    for (const Entry &entry : choices)
        if (entry.key == *chosen)
            Navigator::pushOnRoot(entry.route, entry.arguments); // no current-route check in this menu
}

QCoro::Task<> CustomHeader::runUserMenu() {
    if (m_popup || !m_userButton) co_return;
    QWidget *menu = buildUserMenu();
    m_popup = menu;
    auto shown = OverlayHost::of(this)->showPopup<QString>(menu, m_userButton);
    Q_EMIT popupOpened(menu);
    const std::optional<QString> chosen = co_await std::move(shown);
    if (!chosen) co_return;
    // From here on the header may be gone (sign-out replaces every page): only the page stack
    // and the signed-in state are touched.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (*chosen == QLatin1String("profile")) {
        Navigator::pushOnRoot(Routes::profile);
    } else if (*chosen == QLatin1String("myCourses")) {
        Navigator::pushOnRoot(Routes::myCourses);
    } else if (*chosen == QLatin1String("logout")) {
        co_await SignOut::toSignIn();
    }
}

QCoro::Task<> CustomHeader::runNotifications() {
    if (m_popup) co_return;
    auto *panel = new NotificationOverlay;
    m_popup = panel;
    OverlayHost *host = OverlayHost::of(this);
    // Top centre of the window, just under the header, over a dimmed barrier.
    const QWidget *win = window();
    const int panelWidth = std::min(NotificationOverlay::kWidth, win->width() - 16);
    panel->setFixedWidth(panelWidth);
    const bool rtl = host->layoutDirection() == Qt::RightToLeft;
    const QPoint under = mapTo(window(), QPoint(0, height()));
    const int x = rtl ? (win->width() + panelWidth) / 2 : (win->width() - panelWidth) / 2;
    PopupOptions options;
    options.barrierColor = AppTheme::instance()->colors().barrier;
    options.gap = 0;
    auto shown = host->showPopupAt<bool>(panel, QPoint(x, under.y()), options);
    Q_EMIT popupOpened(panel);
    co_await std::move(shown);
}

void CustomHeader::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.divider);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
