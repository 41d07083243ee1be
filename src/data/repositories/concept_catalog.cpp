/*
 * Loads concept groupings of own artwork from JSON and ranks a concept's drawings for one user.
 * fromJson checks the schema version, rejects duplicate concepts and own ids used twice, and fills
 * two maps that candidates reads: own id to concept, and concept to its artworks in file order.
 * candidates finds the concept, orders its artworks with ArtworkOrder through an insertion sort,
 * and returns their ids with the requested id added last when absent.
 */
#include "data/repositories/concept_catalog.h"

#include "core/util/json_reader.h"

namespace tovaka {

namespace {

constexpr QLatin1String kRealistic("realistic");
constexpr QLatin1String kStick("stick");
constexpr QLatin1String kAdult("adult");
constexpr QLatin1String kMale("male");
constexpr QLatin1String kFemale("female");

// Styles outside these three are ranked apart and are the only ones where the requested id breaks
// a tie.
bool isKnownStyle(const QString& style) { return style == kRealistic || style == kStick || style == kAdult; }

const nlohmann::ordered_json& requiredArray(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        throw JsonFormatException(std::string(key) + ": expected an array");
    return *found;
}

// The ranks and the comparison for one request; lower ranks come first.
class ArtworkOrder {
public:
    ArtworkOrder(bool preferAccessible, int requestedId, UserGender gender, QString style)
        : preferAccessible_(preferAccessible),
          requestedId_(requestedId),
          // Without a stated gender, the male drawings are preferred.
          userGender_(gender == UserGender::female ? kFemale : kMale),
          otherGender_(gender == UserGender::female ? kMale : kFemale),
          style_(std::move(style)) {}

    // Negative when a comes first, positive when b does.
    int compare(const ConceptArtwork& a, const ConceptArtwork& b) const {
        // Ties fall through in this order: accessible rank, style rank, gender within one
        // realistic or adult style, match with the accessibility preference, higher priority, the
        // requested id for an unknown style of a, then the lower own id; only equal ids compare
        // equal.
        if (a.tovakaId == b.tovakaId) return 0;
        if (const int d = accessibleRank(a) - accessibleRank(b)) return d;
        if (const int d = styleRank(a.style) - styleRank(b.style)) return d;
        if (a.style == b.style && (a.style == kRealistic || a.style == kAdult)) {
            if (const int d = genderRank(a.depiction) - genderRank(b.depiction)) return d;
        }
        // Here both accessible ranks are equal; the artwork whose flag equals the preference comes
        // first, so a user not asking for accessible drawings gets plain ones first.
        if (a.accessible != b.accessible) return a.accessible == preferAccessible_ ? -1 : 1;
        if (a.priority != b.priority) return a.priority > b.priority ? -1 : 1;
        if (!isKnownStyle(a.style)) {
            if (a.tovakaId == requestedId_) return -1;
            if (b.tovakaId == requestedId_) return 1;
        }
        return a.tovakaId < b.tovakaId ? -1 : 1;
    }

private:
    // 0 for the user's gender, 1 for drawings without a single gender, 3 for the other gender, 2
    // for anything else such as "unknown".
    int genderRank(const QString& depiction) const {
        if (depiction == userGender_) return 0;
        if (depiction == QLatin1String("ungendered") || depiction == QLatin1String("not_applicable") ||
            depiction == QLatin1String("mixed"))
            return 1;
        if (depiction == otherGender_) return 3;
        return 2;
    }

    // With preferred style "adult": adult 0, realistic 1, stick 2, other names 3. With "stick":
    // stick 0, realistic 1, other names 2, adult 3.
    int styleRank(const QString& artworkStyle) const {
        if (artworkStyle == style_) return 0;
        if (artworkStyle == kRealistic) return 1;
        if (artworkStyle == kStick) return style_ == kAdult ? 2 : 1;
        if (artworkStyle == kAdult) return 3;
        return style_ == kAdult ? 3 : 2;
    }

    // Everything ranks 3 unless the user prefers accessible drawings and this one is accessible.
    // Then one in the preferred style ranks 0, or for realistic and adult 0 only with the user's
    // gender, 3 with the other gender and 1 otherwise; one of an unknown other style ranks 2 and
    // one of another known style 3.
    int accessibleRank(const ConceptArtwork& artwork) const {
        if (!preferAccessible_ || !artwork.accessible) return 3;
        if (artwork.style == style_) {
            if (artwork.style != kRealistic && artwork.style != kAdult) return 0;
            if (artwork.depiction == userGender_) return 0;
            return genderRank(artwork.depiction) == 3 ? 3 : 1;
        }
        return isKnownStyle(artwork.style) ? 3 : 2;
    }

    bool preferAccessible_;
    int requestedId_;
    QLatin1String userGender_;
    QLatin1String otherGender_;
    QString style_;
};

}  // namespace

ConceptCatalog ConceptCatalog::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) throw JsonFormatException("Concept schema");
    const auto version = json.find("schema_version");
    // The version must be the JSON integer 1; 1.0 or "1" are rejected too.
    if (version == json.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1)
        throw JsonFormatException("Concept schema");

    ConceptCatalog catalog;
    for (const nlohmann::ordered_json& conceptJson : requiredArray(json, "concepts")) {
        const QString conceptId = JsonReader(conceptJson).requiredText("id");
        // Checked before operator[] creates the key, so a repeated id never merges into the first
        // concept's list.
        if (catalog.artworksByConcept_.contains(conceptId)) throw JsonFormatException("Duplicate concept");
        // The key is created here, so a concept with an empty images array still exists, with no
        // artworks.
        QList<ConceptArtwork>& artworks = catalog.artworksByConcept_[conceptId];
        for (const nlohmann::ordered_json& imageJson : requiredArray(conceptJson, "images")) {
            const JsonReader image(imageJson);
            const std::optional<int> tovakaId = image.optionalInteger("tovaka_id");
            if (!tovakaId) throw JsonFormatException("tovaka_id: required");
            ConceptArtwork artwork{
                .tovakaId = *tovakaId,
                .style = image.requiredText("style"),
                .depiction = image.requiredText("depiction"),
                .priority = image.integer("priority", 0),
                .accessible = image.boolean("accessible", false),
            };
            // Own ids are unique across the whole file, so conceptFor has at most one answer per
            // id.
            if (catalog.conceptByTovakaId_.contains(artwork.tovakaId)) throw JsonFormatException("Duplicate artwork");
            catalog.conceptByTovakaId_.insert(artwork.tovakaId, conceptId);
            artworks.append(std::move(artwork));
        }
    }
    return catalog;
}

std::optional<QString> ConceptCatalog::conceptFor(int tovakaId) const {
    const auto found = conceptByTovakaId_.constFind(tovakaId);
    if (found == conceptByTovakaId_.cend()) return std::nullopt;
    return *found;
}

QList<ConceptArtwork> ConceptCatalog::artworksOf(const QString& conceptId) const {
    return artworksByConcept_.value(conceptId);
}

QList<int> ConceptCatalog::candidates(bool preferAccessible, int tovakaId,
                                      const std::optional<QString>& fallbackConceptId, UserGender gender,
                                      const QString& style) const {
    std::optional<QString> conceptId = conceptFor(tovakaId);
    // An id the catalog does not know uses the caller's concept; with neither, no artworks are
    // sorted and the result is just the requested id.
    if (!conceptId) conceptId = fallbackConceptId;
    QList<ConceptArtwork> artworks = conceptId ? artworksOf(*conceptId) : QList<ConceptArtwork>();

    // A plain insertion sort: the comparison weighs gender only between artworks of one style, so it is not
    // transitive across styles, and the standard sorts are undefined for such a comparison. This one is stable
    // and always terminates; concepts hold a handful of artworks.
    const ArtworkOrder order(preferAccessible, tovakaId, gender, style);
    for (qsizetype i = 1; i < artworks.size(); ++i) {
        ConceptArtwork current = std::move(artworks[i]);
        qsizetype j = i;
        for (; j > 0 && order.compare(artworks[j - 1], current) > 0; --j) artworks[j] = std::move(artworks[j - 1]);
        artworks[j] = std::move(current);
    }

    QList<int> ids;
    // Room for every artwork id plus the requested id.
    ids.reserve(artworks.size() + 1);
    for (const ConceptArtwork& artwork : artworks) {
        // Repeats keep their first, best-ranked place.
        if (!ids.contains(artwork.tovakaId)) ids.append(artwork.tovakaId);
    }
    // Added last when the concept does not hold it, so an id without a concept entry still yields
    // itself as its one candidate.
    if (!ids.contains(tovakaId)) ids.append(tovakaId);
    return ids;
}

}  // namespace tovaka
