#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "domain/entities/enums.h"

namespace tovaka {

// One own artwork of a concept.
struct ConceptArtwork {
    int tovakaId = 0;
    QString style;      // "realistic", "stick", "adult" or another style name
    QString depiction;  // gender depicted: "male", "female", "ungendered", "not_applicable", "mixed", "unknown", ...
    int priority = 0;   // higher comes first
    bool accessible = false;
};

// Own artworks grouped into concepts: drawings of one idea that differ in style, gender depicted and
// accessibility. An immutable value; the loaded one comes from ConceptCatalogLoader.
class ConceptCatalog {
public:
    static QString assetKey() { return QStringLiteral("assets/data/tovaka_concepts.json"); }

    // No concepts.
    ConceptCatalog() = default;
    static ConceptCatalog empty() { return {}; }

    // From the decoded concept asset. Throws JsonFormatException: "Concept schema" unless schema_version is
    // 1, "Duplicate concept", "Duplicate artwork" for an own id used twice anywhere in the file, or the key
    // of a value missing or of the wrong type.
    static ConceptCatalog fromJson(const nlohmann::ordered_json& json);

    bool isEmpty() const { return artworksByConcept_.isEmpty(); }
    std::optional<QString> conceptFor(int tovakaId) const;
    // The concept's artworks in file order; empty for an unknown concept.
    QList<ConceptArtwork> artworksOf(const QString& conceptId) const;

    // Own ids to try for a picture, best first, ordered by the user's image preferences: the artworks of the
    // concept of `tovakaId` (or of `fallbackConceptId` when the catalog has none for it), then `tovakaId`
    // itself when it is not among them.
    QList<int> candidates(bool preferAccessible, int tovakaId, const std::optional<QString>& fallbackConceptId,
                          UserGender gender, const QString& style) const;

private:
    QHash<int, QString> conceptByTovakaId_;
    QHash<QString, QList<ConceptArtwork>> artworksByConcept_;
};

}  // namespace tovaka
