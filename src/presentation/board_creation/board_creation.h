#pragma once

#include <QString>
#include <optional>

#include "core/util/timestamp.h"
#include "domain/entities/board_entity.h"
#include "presentation/board_creation/board_create_state.h"

namespace tovaka {

class AppLocalizations;

// Where a board is made: the user's own boards, or a patient's workspace (the patient's id and, when known, e-mail).
struct CreateWorkspace {
    std::optional<QString> id{};
    std::optional<QString> email{};

    bool isWorkspace() const { return id.has_value(); }
};

// The name of a new board: the typed name trimmed, else "New board" (or "New template") in the UI language.
QString newBoardName(const AppLocalizations& texts, const QString& typed, bool isTemplate);

// An empty board with the screen's grid, background and reading-line settings. `method` is how it was made.
BoardEntity newCreatedBoard(const BoardCreateState& state, const QString& id, const QString& name, bool isTemplate,
                            const QString& method, Timestamp now);

// In a workspace the board becomes one of the patient's managed boards; elsewhere it is returned unchanged.
BoardEntity applyWorkspaceMarkers(BoardEntity board, const CreateWorkspace& workspace);

// The editor of a new board, with the workspace (and its e-mail, when known) as query.
QString editorLocationFor(const QString& boardId, const CreateWorkspace& workspace);
// Where the creation screen returns to: the home, or the patient's workspace.
QString returnLocationFor(const CreateWorkspace& workspace);

}  // namespace tovaka
