/*
 * Builds the narrow service sets that screens take from the composition root, one builder per kind
 * of screen. Tile picture services are the shared base: the board screen, board preview and
 * collection builders each embed a fresh set from tilePictureServicesFor. Hooks on the root's
 * later services, such as syncAll, are read when a callback runs rather than when the set is
 * built, so a hook registered afterwards is still used.
 */
#include "wiring/screen_services.h"

#include "platform/motion_preference.h"
#include "wiring/app_providers.h"

namespace tovaka {

namespace {

// An already finished task, returned by syncAll when no sync hook is registered, so callers always
// get something they can await.
QCoro::Task<void> nothingToSync() { co_return; }

}  // namespace

TilePictureServices tilePictureServicesFor(AppProviders& p) {
    // reduceAnimations is false when the environment has no motion preference; otherwise it asks
    // the preference on each call rather than once when the services are built.
    return TilePictureServices{
        .catalogResolver = p.catalogResolver(),
        .assets = *p.environment().assets,
        .mediaStorage = p.mediaStorage(),
        .animatedPictograms = p.animatedPictograms(),
        .idMap = p.idMap(),
        .categoryColors = p.categoryColors(),
        .icons = p.icons(),
        .imageSearch = p.imageSearch(),
        .thumbHints = p.thumbHints(),
        .imageLoader = p.imageLoader(),
        .pictures = p.pictureCache(),
        .settings = &p.userSettings(),
        .reduceAnimations =
            [motion = p.environment().motionPreference] { return motion != nullptr && motion->reduceMotion(); },
    };
}

BoardScreenServices boardScreenServicesFor(AppProviders& p, bool inspect) {
    // The later services are captured by pointer and syncAll is checked on each request; the
    // started sync task is dropped without being awaited, so its outcome is not reported back
    // here.
    LaterServices* later = &p.later();
    return BoardScreenServices{
        .boardWatches = inspect ? p.inspectBoardWatches() : p.boardWatches(),
        .readingLine = p.readingLine(),
        .backStack = p.backStack(),
        .pendingReturn = p.pendingReturn(),
        .dynamicRow = p.dynamicRow(),
        .magnifier = p.magnifier(),
        .homeLock = p.homeLock(),
        .pinLock = p.pinLock(),
        .helpBubble = p.helpBubble(),
        .tts = p.tts(),
        .audioPlayer = *p.environment().audioPlayer,
        .mediaStorage = p.mediaStorage(),
        .analytics = p.analytics(),
        .systemActions = p.systemActions(),
        .guidedMode = p.guidedMode(),
        .userSettings = p.userSettings(),
        .allBoards = p.allBoards(),
        .categoryColors = p.categoryColors(),
        .neutralTextLanguage = p.neutralTextLanguage(),
        .icons = p.icons(),
        .router = p.router(),
        .clock = *p.environment().clock,
        .assets = *p.environment().assets,
        .apiClient = p.apiClient(),
        .pictures = tilePictureServicesFor(p),
        .createEffectSoundPlayer = p.environment().createEffectSoundPlayer,
        // Read at the time of the request: the sync part may register itself after the screen was built.
        .requestSync =
            [later] {
                if (!later->syncAll) return;
                auto sync = later->syncAll();
                Q_UNUSED(sync);
            },
        .tilePool = &p.tilePool(),
        .prefetch = &p.linkedBoardPrefetch(),
    };
}

BoardPreviewServices boardPreviewServicesFor(AppProviders& p, bool inspect) {
    return BoardPreviewServices{
        .boardWatches = inspect ? p.inspectBoardWatches() : p.boardWatches(),
        .settings = p.userSettings(),
        .neutralText = p.neutralTextLanguage(),
        .pictures = tilePictureServicesFor(p),
    };
}

TovakaAppServices tovakaAppServicesFor(AppProviders& p) {
    // syncAll falls back to nothingToSync, so the app always gets an awaitable task, even before
    // any sync hook exists.
    LaterServices* later = &p.later();
    return TovakaAppServices{
        .router = p.router(),
        .auth = p.auth(),
        .clock = *p.environment().clock,
        .userSettings = p.userSettings(),
        .languageSwitch = p.languageSwitch(),
        .categoryColors = p.categoryColors(),
        .neutralTextLanguage = p.neutralTextLanguage(),
        .startup = p.startup(),
        .syncAll = [later] { return later->syncAll ? later->syncAll() : nothingToSync(); },
        .speech = &p.tts(),
    };
}

CollectionServices collectionServicesFor(AppProviders& p) {
    // The previews use the default, non-inspect board store, so they read the user's own boards.
    return CollectionServices{
        .boards = p.boards(),
        .openFolders = p.openCollectionFolders(),
        .previews = boardPreviewServicesFor(p),
        .uuids = *p.environment().uuids,
        .clock = *p.environment().clock,
    };
}

}  // namespace tovaka
