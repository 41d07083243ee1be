/*
 * Stores preferences through QSettings in INI format, writing each change to disk at once and
 * logging when the sync leaves an error status.
 */
#include "platform/ini_preferences.h"

#include <QDir>
#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

QString IniPreferences::filePathIn(const QString& appDataFolder) {
    return QDir(appDataFolder).filePath(QStringLiteral("preferences.ini"));
}

IniPreferences::IniPreferences(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

bool IniPreferences::contains(const QString& key) const { return settings_.contains(key); }

void IniPreferences::remove(const QString& key) {
    settings_.remove(key);
    flush();
}

// allKeys lists the keys of every group, with group and key joined by slashes.
QStringList IniPreferences::keys() const { return settings_.allKeys(); }

QVariant IniPreferences::readValue(const QString& key) const { return settings_.value(key); }

void IniPreferences::writeValue(const QString& key, const QVariant& value) {
    settings_.setValue(key, value);
    flush();
}

void IniPreferences::flush() {
    settings_.sync();
    // A failed write is only logged; callers of remove and writeValue get no failure back.
    if (settings_.status() != QSettings::NoError) {
        qCWarning(lcSettings).noquote() << "[Preferences] could not write" << settings_.fileName();
    }
}

}  // namespace tovaka
