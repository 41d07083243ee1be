#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "data/services/board_translation_service.h"
#include "data/services/board_translation_writer.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardRepository;
class DefaultBoardService;
class HelpBubble;
class NeutralTextLanguage;
class TileRepository;
class UndoRedoService;
class UserSettingsState;

// What the translation block works with. The functions are called on the UI thread and own what they need.
struct TranslateBoardServices {
    TileRepository& tiles;
    // (board name, target language code, tiles) → the words and name in that language.
    std::function<QCoro::Task<BoardTranslationResult>(QString, QString, QList<TileTranslationInput>)> translate;
    // (board id, ids of the tiles translated, result) → stores the translation with its one undo entry.
    std::function<QCoro::Task<TranslationWriteOutcome>(QString, QSet<QString>, BoardTranslationResult)> write;
};

// What the full list of a board's settings works with, beyond the opening-board section. Every referenced object
// must outlive the views.
struct BoardSettingsEditServices {
    UndoRedoService& undo;
    AnalyticsService& analytics;
    // The script of texts without letters, for the name field's direction.
    const NeutralTextLanguage& neutralText;
    // Asks for the board to be pushed to the backend after the sync service's quiet time; does not wait.
    std::function<void(QString boardId)> pushBoard;
    // Without it the list has no sync switch.
    std::optional<LocalOnlyControlServices> syncSwitch;
    TranslateBoardServices translation;
};

// What the board settings views work with. Every referenced object must outlive them.
struct BoardSettingsPanelServices {
    BoardRepository& boards;
    // The watched settings record: its opening board sets the opening-board switch.
    UserSettingsState& settings;
    DefaultBoardService& defaultBoard;
    HelpBubble& helpBubble;
    const AppIcons* icons = nullptr;  // optional: without it the buttons show text marks
    // Needed for the full list; the opening-board form alone works without it.
    std::optional<BoardSettingsEditServices> edit = std::nullopt;
};

}  // namespace tovaka
