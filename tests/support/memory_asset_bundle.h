#pragma once

#include <QHash>

#include "platform/asset_bundle.h"

namespace tovaka {

// Assets held in memory, with a count of reads per key so tests can see what is read again.
class MemoryAssetBundle : public AssetBundle {
public:
    void insert(const QString& key, const QByteArray& bytes) { assets_.insert(key, bytes); }
    void remove(const QString& key) { assets_.remove(key); }
    int readCount(const QString& key) const { return reads_.value(key); }

    std::optional<QByteArray> readBytes(const QString& key) const override {
        ++reads_[key];
        const auto found = assets_.constFind(key);
        if (found == assets_.cend()) return std::nullopt;
        return *found;
    }
    bool exists(const QString& key) const override { return assets_.contains(key); }

private:
    QHash<QString, QByteArray> assets_;
    mutable QHash<QString, int> reads_;
};

}  // namespace tovaka
