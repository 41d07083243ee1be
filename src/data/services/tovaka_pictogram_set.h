#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

namespace tovaka {

class AssetBundle;
class TovakaIdMap;

// The own pictogram ids that have built-in artwork ("assets/images/tovaka/<id>.png"). Built once by the
// composition root.
class TovakaPictogramSet {
public:
    static QString assetKey() { return QStringLiteral("assets/data/tovaka_pictograms.json"); }

    // Both must outlive the set.
    TovakaPictogramSet(const AssetBundle& assets, TovakaIdMap& idMap);

    // The ids, after the id map has loaded. The first successful load is kept for good; a missing or broken
    // asset gives an empty set and is read again at the next call. Never fails.
    QCoro::Task<QSet<int>> load();
    // Whether a load has succeeded; until then every load reads the asset again.
    bool isLoaded() const { return ids_.has_value(); }

private:
    static std::optional<QSet<int>> read(const AssetBundle& assets);

    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    std::optional<QSet<int>> ids_;
};

}  // namespace tovaka
