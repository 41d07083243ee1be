#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace tovaka {

// The built-in assets that ship with the program, addressed by keys such as "assets/data/words.json".
// Assets are small and read on the UI thread.
class AssetBundle {
public:
    virtual ~AssetBundle() = default;

    // The asset's bytes; nothing when there is no such asset or it cannot be read.
    virtual std::optional<QByteArray> readBytes(const QString& key) const = 0;
    virtual bool exists(const QString& key) const = 0;

    // The asset as UTF-8 text; nothing when it cannot be read or is not valid UTF-8.
    std::optional<QString> readText(const QString& key) const {
        const std::optional<QByteArray> bytes = readBytes(key);
        if (!bytes) return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*bytes);
        if (decoder.hasError()) return std::nullopt;
        return text;
    }
};

}  // namespace tovaka
