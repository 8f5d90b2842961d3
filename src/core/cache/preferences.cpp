/*
 * Keeps one QSettings object for the whole process, opened by the first call that needs it, with
 * the reads and writes going through store(). Reads tell an absent key from a stored value by the
 * QVariant's validity. After reopen() empties the slot, the next use chooses the location again.
 */
#include "core/cache/preferences.h"

#include "core/utils/private_files.h"

#include <QDir>
#include <QStandardPaths>

namespace {
std::unique_ptr<QSettings> &slot() {
    static std::unique_ptr<QSettings> settings;
    return settings;
}
} // namespace

QSettings &Preferences::store() {
    auto &settings = slot();
    // The location is chosen only while the slot is empty, so switching test mode has no effect
    // until reopen().
    if (!settings) {
        if (QStandardPaths::isTestModeEnabled()) {
            const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
            settings =
                std::make_unique<QSettings>(dir + QStringLiteral("/preferences.ini"), QSettings::IniFormat);
        } else {
            settings = std::make_unique<QSettings>();
        }
#ifndef Q_OS_WIN
        // The member's name and phone are in it. (On Windows it is the registry under the
        // user's own key.)
        PrivateFiles::prepareFile(settings->fileName());
#endif
    }
    return *settings;
}

std::optional<QString> Preferences::text(const QString &key) {
    const QVariant value = store().value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

bool Preferences::flag(const QString &key, bool fallback) {
    const QVariant value = store().value(key);
    // An ini file gives a flag back as text; toBool() takes "false", "0" and empty text as false.
    return value.isValid() ? value.toBool() : fallback;
}

bool Preferences::contains(const QString &key) {
    return store().contains(key);
}

void Preferences::setText(const QString &key, const QString &value) {
    store().setValue(key, value);
}

void Preferences::setFlag(const QString &key, bool value) {
    store().setValue(key, value);
}

void Preferences::remove(const QString &key) {
    store().remove(key);
}

void Preferences::clear() {
    store().clear();
    store().sync();
}

void Preferences::reopen() {
    // Destroying the QSettings flushes its unsaved changes; references obtained earlier from
    // store() dangle afterwards.
    slot().reset();
}
