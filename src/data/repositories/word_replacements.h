#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovaka {

class AssetBundle;
class Preferences;
class TovakaIdMap;

// A new display word for an own pictogram, and further words under which it is also found.
struct WordReplacementEntry {
    int tovakaId = 0;
    QString displayWord;
    QStringList aliases;

    friend bool operator==(const WordReplacementEntry&, const WordReplacementEntry&) = default;
};

// Display words of own pictograms as the backend configuration (cached in the preferences) or the built-in list
// gives them. Built once by the composition root; the catalog lookup watches the change counter to know when to
// rebuild what it derived from the replacements.
class WordReplacements {
public:
    static QString assetKey() { return QStringLiteral("assets/data/word_replacements.json"); }

    // All three must outlive this object.
    WordReplacements(const Preferences& preferences, const AssetBundle& assets, TovakaIdMap& idMap);

    // Own id to replacement. Read once and kept until invalidate(); the cached configuration wins over the
    // built-in list, and anything unreadable gives an empty map. Never fails.
    QCoro::Task<QHash<int, WordReplacementEntry>> byTovakaId();
    // Drops the kept map (after a configuration sync) and moves the change counter on.
    void invalidate();
    int changeCounter() const { return changeCounter_; }

private:
    QHash<int, WordReplacementEntry> read() const;

    const Preferences& preferences_;
    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    std::optional<QHash<int, WordReplacementEntry>> cache_;
    int changeCounter_ = 0;
};

}  // namespace tovaka
