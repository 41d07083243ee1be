/*
 * Reads stored values back as the asked type. Storages keep values with different types, and plain
 * text storage turns every value into a string. Each getter accepts the native type and, where it
 * makes sense, a string form of it. Any other type gives nothing rather than a converted value.
 * Writers pass their values straight to writeValue. The getters never write, and they never report
 * a value that exists but has the wrong type as a distinct error.
 */
#include "platform/preferences.h"

#include <QMetaType>

namespace tovaka {

namespace {

bool isStringLike(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

bool isInteger(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<QString> Preferences::getString(const QString& key) const {
    const QVariant v = readValue(key);
    // A string list is refused outright, so a list value never reads back as text.
    if (!v.isValid() || v.metaType().id() == QMetaType::QStringList) return std::nullopt;
    if (!v.canConvert<QString>()) return std::nullopt;
    return v.toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const QVariant v = readValue(key);
    // Only the exact texts "true" and "false" count; "1", "yes" or "True" give nothing.
    if (v.metaType().id() == QMetaType::Bool) return v.toBool();
    if (isStringLike(v)) {
        // Text storage keeps booleans as "true" and "false".
        const QString text = v.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const {
    const QVariant v = readValue(key);
    // Bool and floating types are not integers here, so a stored 3.0 gives nothing; the text "42"
    // gives 42 and "4.2" gives nothing.
    if (isInteger(v)) return v.toLongLong();
    if (isStringLike(v)) {
        bool ok = false;
        const qint64 value = v.toString().toLongLong(&ok);
        if (ok) return value;
    }
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const QVariant v = readValue(key);
    const int id = v.metaType().id();
    // Integers widen to double, so a stored 3 reads as 3.0.
    if (id == QMetaType::Double || id == QMetaType::Float || isInteger(v)) return v.toDouble();
    if (isStringLike(v)) {
        bool ok = false;
        const double value = v.toString().toDouble(&ok);
        if (ok) return value;
    }
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    // contains is checked first, because an invalid value means an empty list only when the key is
    // present; a missing key gives nothing.
    if (!contains(key)) return std::nullopt;
    const QVariant v = readValue(key);
    // Text storage gives back a one-item list as a plain string and an empty list as no value.
    if (!v.isValid()) return QStringList{};
    const int id = v.metaType().id();
    // A plain string becomes a one-item list, matching how text storage returns such lists.
    if (id == QMetaType::QStringList || id == QMetaType::QVariantList || isStringLike(v)) return v.toStringList();
    return std::nullopt;
}

}  // namespace tovaka
