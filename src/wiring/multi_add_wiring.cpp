/*
 * Builds the multi-add page's services from the composition root: tile picture services, the image
 * provider and a set of flow callbacks. Each flow callback holds a pointer to the providers and
 * looks up its repository or service only when it runs, so the providers must outlive the returned
 * services.
 */
#include "wiring/multi_add_wiring.h"

#include "data/repositories/word_overrides.h"
#include "data/services/media_storage_service.h"
#include "domain/repositories/tile_repository.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

namespace tovaka {

namespace {

QCoro::Task<QStringList> pickPhotos(MediaStorageService* media, int limit, std::function<void(int)> onFailed) {
    // An empty progress callback: the gallery pick reports no progress here, only failures through
    // onFailed.
    const std::function<void(int, int)> noProgress;
    auto picking = media->pickMultipleImagesFromGallery(limit, noProgress, std::move(onFailed));
    co_return co_await picking;
}

}  // namespace

MultiAddPageServices multiAddPageServicesFor(AppProviders& providers) {
    AppProviders* p = &providers;
    MultiAddFlowServices flow{
        .maxSortOrder = [p](QString boardId) { return p->tiles().getMaxSortOrder(boardId); },
        .nikudFor = [p](QString word, QString category) { return p->wordOverrides().nikudFor(word, category); },
        .pickGalleryPhotos =
            [p](int limit, std::function<void(int)> onFailed) {
                return pickPhotos(&p->mediaStorage(), limit, std::move(onFailed));
            },
        .newUuid = [p] { return p->environment().uuids->newUuid(); },
        .now = [p] { return p->environment().clock->now(); },
    };
    return MultiAddPageServices{
        .pictures = tilePictureServicesFor(providers), .images = providers.aacImageProvider(), .flow = std::move(flow)};
}

}  // namespace tovaka
