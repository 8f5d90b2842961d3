#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The persistent preferences store: texts and yes/no values. The registry on Windows, an ini
// file elsewhere; under QStandardPaths' test mode a throw-away file in the test location.
class Preferences {
public:
    static QSettings &store();

    static std::optional<QString> text(const QString &key);
    static bool flag(const QString &key, bool fallback = false);
    static bool contains(const QString &key);
    static void setText(const QString &key, const QString &value);
    static void setFlag(const QString &key, bool value);
    static void remove(const QString &key);
    static void clear();

    // Drops the open store so the next use opens it again (tests switch locations).
    static void reopen();
};
