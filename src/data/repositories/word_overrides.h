#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tovaka {

class AssetBundle;
class Preferences;
class TovakaIdMap;

// The picture an override fixes for a word.
struct WordOverrideImage {
    std::optional<int> arasaacId;
    std::optional<int> tovakaId;
    QString path;

    friend bool operator==(const WordOverrideImage&, const WordOverrideImage&) = default;
};

// Fixed vowel points and pictures of single words (optionally per category), from the backend configuration
// cached in the preferences or, without one, the built-in list; vowel points fall back to the built-in
// dictionary. Built once by the composition root.
class WordOverrides {
public:
    static QString assetKey() { return QStringLiteral("assets/data/word_overrides.json"); }
    static QString nikudDictionaryAssetKey() { return QStringLiteral("assets/data/nikud_dictionary.json"); }

    // All three must outlive this object.
    WordOverrides(const Preferences& preferences, const AssetBundle& assets, TovakaIdMap& idMap);

    // The pointed form of the word, when an override or the dictionary has one that belongs to it.
    QCoro::Task<std::optional<QString>> nikudFor(QString word, QString category);
    // The picture of the override for the word: its explicit path, else the ARASAAC asset of its (mapped)
    // ARASAAC id.
    QCoro::Task<std::optional<WordOverrideImage>> imageFor(QString word, QString category);
    QCoro::Task<std::optional<QString>> imagePathFor(QString word, QString category);

    // Drops the kept override list, so the next call reads the configuration again.
    void invalidate();

private:
    struct Override {
        QString error;  // why the entry cannot be read; it fails any lookup that walks over it
        QString word;   // comparison form
        QString category;
        std::optional<QString> nikud;
        std::optional<int> tovakaId;
        std::optional<int> arasaacId;
        QString imagePath;
    };
    using Dictionary = QHash<QString, QHash<QString, QString>>;

    const std::vector<Override>& overrides();
    const Dictionary& dictionary();
    // Throws JsonFormatException when it reaches an override whose word or category is not text.
    const Override* match(const QString& word, const QString& category);
    static Override parseOverride(const nlohmann::ordered_json& element);

    const Preferences& preferences_;
    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    std::optional<std::vector<Override>> overrides_;
    // Built-in and never reloaded.
    std::optional<Dictionary> dictionary_;
};

}  // namespace tovaka
