/*
 * Keeps preferences in a QMap, so whatever the Preferences base reads or writes through readValue
 * and writeValue stays in memory, and keys() come out in key order.
 */
#pragma once

#include <QMap>

#include "platform/preferences.h"

namespace tovaka {

class MemoryPreferences : public Preferences {
public:
    bool contains(const QString& key) const override { return values_.contains(key); }
    void remove(const QString& key) override { values_.remove(key); }
    QStringList keys() const override { return values_.keys(); }

protected:
    // A missing key yields an invalid QVariant.
    QVariant readValue(const QString& key) const override { return values_.value(key); }
    void writeValue(const QString& key, const QVariant& value) override { values_.insert(key, value); }

private:
    QMap<QString, QVariant> values_;
};

}  // namespace tovaka
