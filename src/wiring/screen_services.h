#pragma once

#include "app.h"
#include "presentation/board/board_screen_services.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/collection_actions.h"
#include "presentation/widgets/tile_picture_services.h"

namespace tovaka {

class AppProviders;

// The narrow service sets that screens take, cut from the composition root.
TilePictureServices tilePictureServicesFor(AppProviders& providers);
// `inspect`: the board store of the inspected account instead of the user's own.
BoardScreenServices boardScreenServicesFor(AppProviders& providers, bool inspect);
TovakaAppServices tovakaAppServicesFor(AppProviders& providers);
// `inspect`: the previews read the inspected account's boards.
BoardPreviewServices boardPreviewServicesFor(AppProviders& providers, bool inspect = false);
// The board collections of the user's own boards: home sections and patient workspaces.
CollectionServices collectionServicesFor(AppProviders& providers);

}  // namespace tovaka
