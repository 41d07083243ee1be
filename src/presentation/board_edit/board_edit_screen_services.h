#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/services/board_sync_service.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "platform/printer.h"
#include "presentation/board_edit/dynamic_row_editing.h"
#include "presentation/board_edit/multi_add_handoff.h"
#include "presentation/board_edit/tile_edit_handoff.h"
#include "presentation/board_settings/board_settings_services.h"
#include "presentation/widgets/local_only/local_only_control_services.h"
#include "presentation/widgets/tile_picture_services.h"

class QWidget;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardRepository;
class BoardWatches;
class CategoryColors;
class Clock;
class GuidedModeService;
class HelpBubble;
class MagnifierNotifier;
class NeutralTextLanguage;
class TileRepository;
class UndoRedoService;
class UserSettingsState;

// What the board edit screen works with. The wiring fills it per visit; every referenced object outlives the
// screen.
struct BoardEditScreenServices {
    BoardWatches& boardWatches;
    BoardRepository& boards;
    TileRepository& tiles;
    UndoRedoService& undo;
    AnalyticsService& analytics;
    MagnifierNotifier& magnifier;
    UserSettingsState& userSettings;
    const CategoryColors& categoryColors;
    const NeutralTextLanguage& neutralText;
    HelpBubble& helpBubble;
    const AppIcons* icons = nullptr;
    const Clock& clock;
    // Tile pictures; none: the tiles show their words alone.
    std::optional<TilePictureServices> pictures;
    // The Local / Cloud badge beside the title; none: no badge.
    std::optional<LocalOnlyControlServices> syncBadge;
    // The full board settings for the side drawer; none: the settings control does nothing.
    std::optional<BoardSettingsPanelServices> settingsPanel;

    // Goes to a location, replacing the current one.
    std::function<void(const QString& location)> go;
    GuidedModeService* guidedMode = nullptr;
    std::function<void()> closeApplication;

    // Asks the sync service to push the board after its quiet time; does not wait.
    std::function<void(const QString& boardId)> pushBoard;
    // One sync of a patient's managed boards; may throw.
    std::function<QCoro::Task<SyncReport>(QString recipientId)> syncWorkspace;
    // The system print dialog with the board as A4 landscape pages, and what it came to; empty where printing is
    // not available. May throw (for example when the grid is empty).
    std::function<QCoro::Task<PrintResult>(BoardEntity board, std::vector<TileEntity> tiles)> printBoard;

    // Seams that other parts of the program fill.
    // The tile editor: the grid opens it for a tile or an empty cell.
    OpenTileEditor openTileEditor;
    // The flow that adds many tiles at once.
    OpenMultiAdd openMultiAdd;
    // The AI assistant's chat, anchored to its toolbar button (`anchor`) over the editor's body (`body`).
    std::function<void(const QString& boardId, QWidget* anchor, QWidget* body)> openAiChat;
    // The board's dynamic row: switching it, recolouring it and generating its words; none: the toolbar button
    // and the band do nothing.
    std::optional<DynamicRowEditingServices> dynamicRow;
    // The names of the band's colour swatches by key; empty: the swatches show their hex text.
    std::function<QString(const QString& key)> colorName;
};

}  // namespace tovaka
