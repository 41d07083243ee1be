#pragma once

#include "presentation/board_edit/tile_edit_handoff.h"

class QWidget;

namespace tovaka {

class AppProviders;
struct TileEditServices;

// The tile editor's services over the composition root, with all its parts.
TileEditServices tileEditServicesFor(AppProviders& providers);

// Opens the tile editor over `host` (the board editor's screen) and completes with its result; nothing when the
// host is gone.
OpenTileEditor makeTileEditorOpener(TileEditServices services, QWidget* host);
OpenTileEditor makeTileEditorOpener(AppProviders& providers, QWidget* host);

}  // namespace tovaka
