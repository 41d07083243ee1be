#pragma once

#include "presentation/board_edit/panels/content_panel_services.h"
#include "presentation/board_edit/tile_edit_screen_services.h"

namespace tovaka {

class AppProviders;

// The tile editor's parts that are built as panels of their own, each adapted to the seat the editor gives it:
// the editor keeps the tile's values and hands them to the part after every change, the part reports each user
// choice back as a change of those values.
WebSearchFactory webSearchFactoryFor(AppProviders& providers);
VoiceSectionFactory voiceSectionFactoryFor(AppProviders& providers);
NikudEditorFactory nikudEditorFactory();
// Without the program's assets there are no clip posters, and no animation panel.
AnimationPanelFactory animationPanelFactoryFor(AppProviders& providers);
AppearancePanelFactory appearancePanelFactory();
TileFunctionSectionFactory functionSectionFactoryFor(AppProviders& providers);
ReportProblemDialog reportProblemFor(AppProviders& providers);

}  // namespace tovaka
