#pragma once

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/theme/category_colors.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/authenticated_image_loader.h"
#include "data/services/image_search_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/pack_download_service.h"
#include "data/services/tovaka_api_client.h"
#include "data/services/tovaka_pictogram_set.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/pixabay_image.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_picture_services.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"

namespace tovaka::test {

// A settings record held in memory; push() hands watchers a new one. Like the real watch, a subscriber gets the
// current record from the event loop, never from inside subscribe, and nothing once its subscription is gone.
class MemoryUserSettingsRepository : public UserSettingsRepository {
public:
    QCoro::Task<UserSettings> getSettings() override;
    Watched<UserSettings> watchSettings() override;
    QCoro::Task<> updateSettings(UserSettings settings) override;
    QCoro::Task<UserSettings> patchSettings(UserSettings::Changes changes) override;

    void push(const UserSettings& settings);
    UserSettings current;

private:
    using Watcher = Watched<UserSettings>::OnValue;
    std::vector<std::weak_ptr<Watcher>> watchers_;
};

// Every service of the tile pictures over memory assets, a media root in a temporary folder and an in-process
// backend that answers nothing. The id map, the artwork list and the icons are filled with what tests name.
class TilePictureFixture {
public:
    TilePictureFixture();
    ~TilePictureFixture();

    // Own artwork with the given id and colour: listed, and drawn as "assets/images/tovaka/<id>.png".
    void addArtwork(int tovakaId, const QColor& color, QSize size = QSize(20, 20));
    // Maps an ARASAAC id to an own id; call before the first picture is built (the map loads once).
    void mapArasaac(int arasaacId, int tovakaId);
    void addPoster(int id, const QColor& color, QSize size = QSize(20, 20));
    void addAnimation(int id, const QList<QColor>& frames, int frameMs = 30);
    // A file under the media root; gives its stored (relative) path.
    QString writeMediaFile(const QString& relativePath, const QByteArray& bytes);

    // A tile with the given picture fields; category noun.
    static TileEntity tile(ImageSource source, QString imagePath = {}, std::optional<int> arasaacId = {},
                           std::optional<int> tovakaId = {});

    // The placeholder colour of such a tile.
    QColor placeholderColor(const TileEntity& tile) const;

    TilePictureServices services();

    QTemporaryDir dir;
    MemoryAssetBundle assets;
    FakeHttpServer server;
    QNetworkAccessManager network;
    FakeUuidGenerator uuids;
    MemoryUserSettingsRepository settingsRepository;
    std::unique_ptr<UserSettingsState> settings;
    std::unique_ptr<TovakaIdMap> idMap;
    std::unique_ptr<TovakaPictogramSet> pictogramSet;
    std::unique_ptr<ConceptCatalogLoader> concepts;
    std::unique_ptr<PackDownloadService> packs;
    std::unique_ptr<CatalogResolverState> resolver;
    std::unique_ptr<TovakaApiClient> client;
    std::unique_ptr<MediaStorageService> media;
    std::unique_ptr<ImageSearchService> imageSearch;
    ThumbHints thumbHints;
    std::unique_ptr<AuthenticatedImageLoader> imageLoader;
    std::unique_ptr<AnimatedPictogramSet> animations;
    CategoryColors categoryColors;
    std::unique_ptr<AppIcons> icons;
    std::unique_ptr<TilePictureCache> pictures;
    bool reduceAnimations = false;

private:
    void writeLists();

    QList<int> artwork_;
    QList<std::pair<int, int>> idPairs_;
};

}  // namespace tovaka::test
