#include "core/localization/locale_service.h"

#include "core/cache/preferences.h"
#include "core/json/json.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    if (saved && kSupported.contains(*saved)) return *saved;
    return kStartLocale;
}

void LocaleService::init() {
    const QString locale = chooseLocale();
    currentLocale() = locale;
    QLocale::setDefault(QLocale(locale));

    static QTranslator *qtTranslator = nullptr;
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
    }
    qtTranslator = new QTranslator(QCoreApplication::instance());
    if (qtTranslator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator);
    loadProgramStrings(locale);
}

QString LocaleService::current() {
    return currentLocale();
}

QString LocaleService::tr(const QString &key) {
    return strings().value(key, key);
}
