#pragma once

#include <QSettings>

#include "platform/preferences.h"

namespace tovaka {

// Preferences in an INI file, by default "<app data folder>/preferences.ini". Every change is written
// through at once, so a crash loses nothing.
class IniPreferences : public Preferences {
public:
    static QString filePathIn(const QString& appDataFolder);

    explicit IniPreferences(const QString& filePath);

    QString filePath() const { return settings_.fileName(); }

    bool contains(const QString& key) const override;
    void remove(const QString& key) override;
    QStringList keys() const override;

protected:
    QVariant readValue(const QString& key) const override;
    void writeValue(const QString& key, const QVariant& value) override;

private:
    void flush();

    QSettings settings_;
};

}  // namespace tovaka
