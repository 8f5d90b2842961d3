/*
 * Resolves a logo address, loads it and announces the picture through a signal. start() goes
 * straight to load() when settings are cached, otherwise through loadSettings(), which waits for
 * them first. load() tries its candidates in order and ends with the bundled picture. Both
 * coroutines can outlive the object, so they check it after waiting.
 */
#include "features/shell/widgets/header_logo_loader.h"

#include "core/api/server_config.h"
#include "core/services/image_loader.h"
#include "core/services/settings_service.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

namespace {

const QString kBundledLogo = QStringLiteral(":/assets/images/app_logo.png");

QString &defaultLogoOverride() {
    static QString address;
    return address;
}

} // namespace

HeaderLogoLoader::HeaderLogoLoader(QObject *parent)
    : QObject(parent) {}

QString HeaderLogoLoader::defaultLogoAddress() {
    if (!defaultLogoOverride().isEmpty()) return defaultLogoOverride();
    return SettingsService::defaultSettings().value(QStringLiteral("logo_url"));
}

void HeaderLogoLoader::setDefaultLogoAddress(const QString &address) {
    defaultLogoOverride() = address;
}

QString HeaderLogoLoader::logoAddressFor(const std::optional<QString> &logoUrl) {
    if (!logoUrl || logoUrl->isEmpty()) return defaultLogoAddress();
    if (logoUrl->startsWith(QLatin1String("/uploads"))) return ServerConfig::origin() + *logoUrl;
    return *logoUrl;
}

void HeaderLogoLoader::start() {
    if (const auto &cached = SettingsService::cached())
        load(logoAddressFor(cached->value(QStringLiteral("logo_url"))));
    else
        loadSettings();
}

QCoro::Task<> HeaderLogoLoader::loadSettings() {
    QPointer self(this);
    SiteSettings settings;
    try {
        settings = co_await SettingsService::getSettings();
    } catch (...) {
        // A failed request still leads to a logo, through the default settings.
        settings = SettingsService::defaultSettings();
    }
    if (!self) co_return;
    load(logoAddressFor(settings.value(QStringLiteral("logo_url"))));
}

QCoro::Task<> HeaderLogoLoader::load(QString address) {
    QPointer self(this);
    // Each load takes a new number; an older one finds a mismatch after its wait and stops without
    // emitting.
    const quint64 generation = ++m_generation;
    QStringList candidates{address};
    // Skipped when the address is already the default, so a failing address is not tried twice.
    if (defaultLogoAddress() != address) candidates.append(defaultLogoAddress());
    for (const QString &candidate : candidates) {
        QImage image;
        try {
            image = co_await ImageLoader::instance()->load(QUrl(candidate));
        } catch (...) {
            image = QImage();
        }
        // self is tested first because m_generation belongs to the object, which may have been
        // destroyed during the wait.
        if (!self || generation != m_generation) co_return;
        if (!image.isNull()) {
            m_image = image;
            m_shownAddress = candidate;
            m_bundled = false;
            Q_EMIT shown(m_image);
            co_return;
        }
    }
    m_image = QImage(kBundledLogo);
    // No address supplied this picture, so an earlier one must not linger.
    m_shownAddress.clear();
    m_bundled = true;
    Q_EMIT shown(m_image);
}
