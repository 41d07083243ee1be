#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/repositories/word_replacements.h"

namespace tovaka {

// A word catalog asset that cannot be read, decoded or has entries of the wrong shape.
class CatalogReadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of a built-in word catalog, with what lookups derive from it computed once.
struct CatalogEntry {
    std::optional<QString> wordMember;  // "word"
    std::optional<QString> wordHebrew;  // "word_hebrew"
    std::optional<QString> wordCategory;
    std::optional<QString> imagePathMember;
    std::optional<int> arasaacId;
    std::optional<int> tovakaId;
    QStringList tags;
    QStringList categories;
    QString plural;

    // "word", else "word_hebrew", else empty; untrimmed.
    QString word;
    // "image_path", else the ARASAAC asset of "arasaac_id", else empty.
    QString imagePath;
    // The catalog language's comparison form of `word` and of `plural` (empty without a plural).
    QString norm;
    QString pluralNorm;
};

// One decoded word catalog and its indexes. Immutable; lookups walk only the entries an index gives them, in
// catalog order, so they see exactly what a walk over the whole list would.
class CatalogWordList {
public:
    using Normalizer = QString (*)(const QString&);

    // From the decoded asset: an array of objects. Throws CatalogReadException for any other shape and for a
    // member of the wrong type.
    static CatalogWordList fromJson(const nlohmann::ordered_json& json, Normalizer normalizer);

    // Every entry whose own id has a replacement becomes one entry per word of the replacement (display word,
    // then aliases), each with that word as "word_hebrew".
    CatalogWordList withReplacements(const QHash<int, WordReplacementEntry>& replacements) const;

    const std::vector<CatalogEntry>& entries() const { return entries_; }
    Normalizer normalizer() const { return normalizer_; }

    // Indexes of entries, in catalog order.
    QList<int> withNorm(const QString& norm) const { return byNorm_.value(norm); }
    QList<int> withPluralNorm(const QString& norm) const { return byPluralNorm_.value(norm); }
    QList<int> withTovakaId(int tovakaId) const { return byTovakaId_.value(tovakaId); }
    // The first entry whose "word_hebrew" is exactly `word`.
    std::optional<int> firstWithWordHebrew(const QString& word) const;

private:
    CatalogWordList(std::vector<CatalogEntry> entries, Normalizer normalizer);
    static void derive(CatalogEntry& entry, Normalizer normalizer);

    std::vector<CatalogEntry> entries_;
    Normalizer normalizer_;
    QHash<QString, QList<int>> byNorm_;
    QHash<QString, QList<int>> byPluralNorm_;
    QHash<int, QList<int>> byTovakaId_;
    QHash<QString, int> firstByWordHebrew_;
};

}  // namespace tovaka
