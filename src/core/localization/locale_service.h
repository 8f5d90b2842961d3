#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The program's locale: "en" or "ar", "en" unless a locale was saved earlier under the
// preference "locale". It only affects texts and formats that Qt itself supplies; every page text
// is Arabic whatever the locale.
class LocaleService {
public:
    static inline const QStringList kSupported = {QStringLiteral("en"), QStringLiteral("ar")};
    static inline const QString kStartLocale = QStringLiteral("en");
    static inline const QString kPreferenceKey = QStringLiteral("locale");

    // Chooses the locale, sets it as Qt's default and installs Qt's own translations for it and
    // the program's translation file from :/assets/lang.
    static void init();

    // Qt's own texts (file dialogs, a text field's menu) in Arabic, whatever the locale: every page
    // is Arabic. Looked for compiled in (":/qt_translations"), then in a "translations" folder
    // beside the program, then in Qt's own folder. Gives how many catalogues were installed.
    static int installQtTranslations();

    static QString current();
    // The locale init() would choose from the stored preference.
    static QString chooseLocale();
    // A key from the program's translation file, or the key itself.
    static QString tr(const QString &key);
};
