#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

namespace tovaka {

class AssetBundle;

// The built-in two-way map between ARASAAC pictogram ids and own pictogram ids. Built once by the
// composition root; loaded on first need. A missing or unreadable asset leaves the map unloaded (lookups then
// find nothing) and is tried again by the next ensureLoaded.
class TovakaIdMap {
public:
    static QString assetKey() { return QStringLiteral("assets/data/tovaka_id_map.json"); }

    // The bundle must outlive the map.
    explicit TovakaIdMap(const AssetBundle& assets);

    // Completes when the map is loaded or its load has failed; a loaded map is not read again. The asset is
    // read at the call, on the caller's thread, so there is never a load left pending to share.
    QCoro::Task<void> ensureLoaded();
    // The whole ARASAAC-to-own map after ensureLoaded; empty when the load failed.
    QCoro::Task<QHash<int, int>> arasaacToTovaka();

    bool isLoaded() const { return maps_.has_value(); }
    // Nothing when the id is absent or the map is not loaded.
    std::optional<int> tovakaForArasaac(int arasaacId) const;
    std::optional<int> arasaacForTovaka(int tovakaId) const;
    // False while the map is not loaded.
    bool containsTovakaId(int tovakaId) const;

private:
    struct Maps {
        QHash<int, int> arasaacToTovaka;
        QHash<int, int> tovakaToArasaac;
    };

    void loadIfNeeded();
    static std::optional<Maps> read(const AssetBundle& assets);

    const AssetBundle& assets_;
    std::optional<Maps> maps_;
};

}  // namespace tovaka
