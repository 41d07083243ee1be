#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/enums.h"

namespace tovaka {

class AssetBundle;
class ConceptCatalog;
class TovakaIdMap;
struct UserSettings;

enum class CatalogImageLocation { asset, file };

// Gives the text form "CatalogImageLocation.asset" through enumDebugText. Never stored.
template <>
struct EnumNames<CatalogImageLocation> {
    static constexpr std::string_view typeName = "CatalogImageLocation";
    static constexpr std::array<std::string_view, 2> values{"asset", "file"};
};

// The file drawn for a catalog picture: a built-in asset key or an absolute path inside an installed pack.
struct ResolvedCatalogImage {
    QString path;
    CatalogImageLocation location = CatalogImageLocation::asset;

    friend bool operator==(const ResolvedCatalogImage&, const ResolvedCatalogImage&) = default;
};

// What a tile or suggestion says about its catalog picture.
struct CatalogImageKey {
    std::optional<int> arasaacId{};
    std::optional<QString> conceptId{};
    std::optional<int> tovakaId{};
    std::optional<QString> imagePath{};
    // The user picked this exact drawing: no other drawing of its concept may stand in.
    bool imagePinned = false;
};

// The user's image preferences that choose among the drawings of a concept.
struct ImagePreferences {
    bool accessible = false;
    UserGender gender = UserGender::doNotMention;
    QString style = QStringLiteral("realistic");

    // Style "adult" while adult mode is on, else the preferred style. Nothing loaded yet (null) gives the
    // defaults above.
    static ImagePreferences fromSettings(const UserSettings* settings);

    friend bool operator==(const ImagePreferences&, const ImagePreferences&) = default;
};

// Decides which file is drawn for a catalog picture: the own artwork that suits the user best while the own pack
// "tovaka" is active, else the file of the active installed pack. Immutable; the composition root builds a new
// one whenever one of its inputs changes.
class CatalogImageResolver {
public:
    // Pack id and image id to the absolute path of that image in an installed pack, or nothing.
    using PackFileLookup = std::function<std::optional<QString>(const QString& packId, int imageId)>;

    static constexpr char kOwnPackId[] = "tovaka";

    // `packId` is already the effective pack: "tovaka" unless another pack is active and installed. The id map
    // and the bundle must outlive the resolver.
    CatalogImageResolver(QString packId, QSet<int> artworkIds, std::shared_ptr<const ConceptCatalog> concepts,
                         ImagePreferences preferences, PackFileLookup packFile, const AssetBundle& assets,
                         TovakaIdMap& idMap);

    const QString& packId() const { return packId_; }
    const ImagePreferences& preferences() const { return preferences_; }

    // The file for the picture, or nothing when no drawing of it is available.
    QCoro::Task<std::optional<ResolvedCatalogImage>> resolveKey(CatalogImageKey key) const;
    // The image's bytes. A pack file that cannot be read gives nothing; a missing asset throws
    // std::runtime_error.
    QCoro::Task<std::optional<QByteArray>> loadResolvedBytes(ResolvedCatalogImage image) const;

private:
    QString packId_;
    QSet<int> artworkIds_;
    std::shared_ptr<const ConceptCatalog> concepts_;
    ImagePreferences preferences_;
    PackFileLookup packFile_;
    const AssetBundle& assets_;
    TovakaIdMap* idMap_;
};

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readCatalogFileBytes(const QString& path);

}  // namespace tovaka
