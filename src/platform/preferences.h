#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tovaka {

// Device-level flags and caches by key. Keys are used exactly as given (snake_case).
// A getter gives nothing when the key is missing or its value cannot be read as the asked type,
// so every store reads values back the same way whatever its storage keeps of their types.
class Preferences {
public:
    virtual ~Preferences() = default;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value) { writeValue(key, value); }
    void setBool(const QString& key, bool value) { writeValue(key, value); }
    void setInt(const QString& key, qint64 value) { writeValue(key, value); }
    void setDouble(const QString& key, double value) { writeValue(key, value); }
    void setStringList(const QString& key, const QStringList& value) { writeValue(key, value); }

    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;

protected:
    // An invalid QVariant for a missing key.
    virtual QVariant readValue(const QString& key) const = 0;
    virtual void writeValue(const QString& key, const QVariant& value) = 0;
};

}  // namespace tovaka
