/*
 * Picks the locale from the saved preference, makes it Qt's default and loads the translations.
 * The chosen locale and the string table are shared by the whole process; before init runs,
 * current() gives the start locale and tr() returns its key. init needs the application object to
 * exist, because the translators are parented to it and one search folder is derived from its
 * path.
 */
#include "core/localization/locale_service.h"

#include "core/cache/preferences.h"
#include "core/json/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

#include <algorithm>

namespace {
QString &currentLocale() {
    static QString locale = LocaleService::kStartLocale;
    return locale;
}

QHash<QString, QString> &strings() {
    static QHash<QString, QString> table;
    return table;
}

void loadProgramStrings(const QString &locale) {
    // Cleared first, so a missing or malformed file leaves an empty table and tr() falls back to
    // keys, not to strings of an earlier locale.
    strings().clear();
    QFile file(QStringLiteral(":/assets/lang/%1.json").arg(locale));
    if (!file.open(QIODevice::ReadOnly)) return;
    const auto parsed = json::parse(file.readAll());
    if (!parsed || !parsed->is_object()) return;
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (it.value().is_string()) strings().insert(json::toQString(it.key()), json::textOf(it.value()));
}
} // namespace

QString LocaleService::chooseLocale() {
    const auto saved = Preferences::text(kPreferenceKey);
    // A saved value outside the list, such as "fr", is ignored but left in the preferences.
    if (saved && kSupported.contains(*saved)) return *saved;
    return kStartLocale;
}

void LocaleService::init() {
    const QString locale = chooseLocale();
    currentLocale() = locale;
    // Affects QLocale objects default-constructed from now on.
    QLocale::setDefault(QLocale(locale));

    installQtTranslations();
    loadProgramStrings(locale);
}

int LocaleService::installQtTranslations() {
    // Remembered between calls so that a repeated call replaces the earlier translators instead of
    // stacking duplicates.
    static QList<QTranslator *> installed;
    for (QTranslator *translator : std::as_const(installed)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    installed.clear();
    const QStringList folders{QStringLiteral(":/qt_translations"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &catalogue : {QStringLiteral("qtbase_ar"), QStringLiteral("qtmultimedia_ar")}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        // any_of stops at the first folder that loads, so the order of the list is the order of
        // preference.
        const bool loaded = std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) {
            return translator->load(catalogue, folder);
        });
        if (loaded && QCoreApplication::installTranslator(translator)) {
            installed.append(translator);
        } else {
            qWarning().noquote() << "Locale: Qt's translation" << catalogue << "not found";
            // A translator that was not installed is not in the list, so it must be deleted here.
            delete translator;
        }
    }
    return int(installed.size());
}

QString LocaleService::current() {
    return currentLocale();
}

QString LocaleService::tr(const QString &key) {
    return strings().value(key, key);
}
