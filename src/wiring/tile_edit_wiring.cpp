/*
 * Builds the tile editor's services from the composition root and turns them into an opener bound
 * to a host widget. tileEditServicesFor resolves each service to a pointer once; the content panel
 * callbacks, the preview style and the board lookups forward to those pointers, and the panel
 * factories come from the tile-editor parts wiring. makeTileEditorOpener captures the services and
 * a guarded host, so an edit requested after the host is destroyed finishes at once with no
 * result.
 */
#include "wiring/tile_edit_wiring.h"

#include <QPointer>
#include <QWidget>

#include "core/responsive/responsive.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/tts_service.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/analytics_service.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/tovaka_api_client.h"
#include "data/services/tovaka_pictogram_set.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "presentation/board_edit/tile_edit_screen.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/word_tile.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"
#include "wiring/tile_editor_parts_wiring.h"

namespace tovaka {

namespace {

// A task that completes at once with no edit result, used when the host is gone.
QCoro::Task<std::optional<TileEditResult>> noEditor() { co_return std::nullopt; }

// The own pictogram ids with artwork, only while the own pack is the active one.
QCoro::Task<std::optional<QSet<int>>> ownArtworkIds(UserSettingsState* settings, TovakaPictogramSet* set) {
    const std::optional<UserSettings>& current = settings->current();
    // With settings loaded and a different pictogram set chosen, the answer is nullopt; when
    // settings are not loaded yet, the own set is still loaded and its ids returned.
    if (current && current->pictogramSet() != PictogramSet::tovaka) co_return std::nullopt;
    auto loading = set->load();
    QSet<int> ids = co_await loading;
    co_return ids;
}

// Starts speech and drops the task, so the content panel's speak callback returns nothing and does
// not await the speech task.
void speakDetached(TtsService* tts, QString text) {
    auto speaking = tts->speak(std::move(text));
    Q_UNUSED(speaking);
}

}  // namespace

// Every lookup is resolved before the struct is built, so the returned lambdas capture plain
// pointers and never go back to the providers.
TileEditServices tileEditServicesFor(AppProviders& p) {
    WordOverrides* overrides = &p.wordOverrides();
    AuthService* auth = &p.auth();
    TovakaApiClient* api = &p.apiClient();
    AppConfigService* config = &p.appConfig();
    TtsService* tts = &p.tts();
    MediaStorageService* media = &p.mediaStorage();
    TileRepository* tiles = &p.tiles();
    AnimatedPictogramSet* animations = &p.animatedPictograms();
    TovakaIdMap* idMap = &p.idMap();
    UserSettingsState* settings = &p.userSettings();
    TovakaPictogramSet* pictograms = &p.pictogramSet();
    AnalyticsService* analytics = &p.analytics();
    BoardWatches* watches = &p.boardWatches();
    // One set of picture services is built here and copied into the content panel, the preview
    // style and reduceMotion, so all three read the same services.
    const TilePictureServices pictures = tilePictureServicesFor(p);
    CategoryColors* colors = &p.categoryColors();
    NeutralTextLanguage* neutral = &p.neutralTextLanguage();
    return TileEditServices{
        .content =
            ContentPanelServices{
                .catalog = p.aacImageProvider(),
                .categoryColors = p.categoryColors(),
                .neutralText = &p.neutralTextLanguage(),
                .icons = &p.icons(),
                .pictures = pictures,
                .nikudFor = [overrides](QString word, QString category) { return overrides->nikudFor(word, category); },
                .imageFor = [overrides](QString word, QString category) { return overrides->imageFor(word, category); },
                .invalidateOverrides = [overrides] { overrides->invalidate(); },
                .isAdmin = [auth] { return auth->isAdmin(); },
                .setGlobalNikud =
                    [api](QString word, QString category, std::optional<QString> nikud) {
                        return api->adminSetWordNikud(word, category, nikud);
                    },
                .refreshAppConfig = [config] { return config->sync(); },
                .speak = [tts](QString text) { speakDetached(tts, std::move(text)); },
                .pickFromGallery = [media] { return media->pickImageFromGallery(); },
                .takePhoto = [media] { return media->takePhoto(); },
                .customImages = [tiles] { return tiles->getDistinctCustomImages(); },
                .animatedPictograms = [animations] { return animations->load(); },
                .arasaacForTovaka = [idMap](int id) { return idMap->arasaacForTovaka(id); },
                .effectiveTovakaId =
                    [idMap](std::optional<int> tovakaId, std::optional<int> arasaacId) {
                        return effectiveTovakaId(*idMap, {.arasaacId = arasaacId, .tovakaId = tovakaId});
                    },
                .ownArtworkIds = [settings, pictograms] { return ownArtworkIds(settings, pictograms); },
                .photoAdded = [analytics](QString source, QString tileId) { analytics->photoAdded(source, tileId); },
                .webSearch = webSearchFactoryFor(p),
                .voiceSection = voiceSectionFactoryFor(p),
                .nikudEditor = nikudEditorFactory(),
                .animationPanel = animationPanelFactoryFor(p),
            },
        .clock = *p.environment().clock,
        .uuids = *p.environment().uuids,
        .previewStyle =
            [settings, pictures, colors, neutral] {
                // A new style is built on every call from the current settings; pictogramScale
                // falls back to 1.0 while no settings are loaded.
                const std::optional<UserSettings>& current = settings->current();
                auto style = std::make_shared<WordTileStyle>(WordTileStyle{
                    .categoryColors = *colors,
                    .neutralText = neutral,
                    .highContrast = settings->highContrastMode(),
                    .adultMode = settings->adultMode(),
                    .tileStyle = settings->tileStyle(),
                    .pictogramScale = current ? current->pictogramScale : 1.0,
                    .pictures = pictures,
                });
                CatalogResolverState* catalog = &pictures.catalogResolver;
                // hasCatalogPicture answers for a tile by looking up
                // CatalogTileImage::keyFor(tile) in the catalog resolver.
                style->hasCatalogPicture = [catalog](const TileEntity& tile) {
                    return catalog->hasPicture(CatalogTileImage::keyFor(tile));
                };
                // The style is handed out as a pointer to const, so callers can share it but not
                // change it.
                return std::shared_ptr<const WordTileStyle>(std::move(style));
            },
        .maxSortOrder = [tiles](QString boardId) { return tiles->getMaxSortOrder(boardId); },
        .boardCreationMethod =
            [watches](QString boardId) {
                // A board the watches have not loaded gives a null pointer, which is reported as
                // the creation method "unknown".
                const BoardPtr& board = watches->board(boardId).board();
                return board ? board->creationMethod : QStringLiteral("unknown");
            },
        .analytics = analytics,
        .appearancePanel = appearancePanelFactory(),
        .functionSection = functionSectionFactoryFor(p),
        .reportProblem = reportProblemFor(p),
        .reduceMotion = pictures.reduceAnimations,
    };
}

OpenTileEditor makeTileEditorOpener(TileEditServices services, QWidget* host) {
    // The host is held through a QPointer, so the opener sees that it was destroyed instead of
    // holding a dangling pointer.
    QPointer<QWidget> guarded(host);
    return [services = std::move(services), guarded](TileEditRequest request) {
        // Each call checks the host first; with the host gone, the request is dropped and the
        // caller's await ends with nullopt.
        if (!guarded) return noEditor();
        return openTileEditPage(guarded, services, std::move(request));
    };
}

OpenTileEditor makeTileEditorOpener(AppProviders& providers, QWidget* host) {
    // Builds a fresh set of services for each opener, then binds it to the host.
    return makeTileEditorOpener(tileEditServicesFor(providers), host);
}

}  // namespace tovaka
