/*
 * Builds what a new board needs: its default name, an empty BoardEntity that carries the grid,
 * background and reading-line values of the shared creation state, the markers of a board managed
 * in a patient's workspace, and the editor and return locations. The functions do not depend on
 * each other. A workspace counts only when its id is set, and an e-mail counts only when it is
 * present and not empty. Ids and e-mails are percent-encoded into paths and queries.
 */
#include "presentation/board_creation/board_creation.h"

#include <QUrl>

#include "core/localization/app_localizations.h"

namespace tovaka {

namespace {

// Percent-encodes the text as UTF-8 and leaves only unreserved characters alone, so "@", "&", "?"
// or "/" in an id or e-mail cannot split the path or the query. The result is pure ASCII, which is
// why fromLatin1 is enough.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// An e-mail given as an empty string is treated the same as no e-mail at all.
bool hasEmail(const CreateWorkspace& workspace) { return workspace.email && !workspace.email->isEmpty(); }

}  // namespace

QString newBoardName(const AppLocalizations& texts, const QString& typed, bool isTemplate) {
    const QString trimmed = typed.trimmed();
    // Input of only whitespace falls back to the localized default: "  " gives the "new board"
    // text, while " Fruit " gives "Fruit".
    if (!trimmed.isEmpty()) return trimmed;
    return texts.text(isTemplate ? MessageId::bcNewTemplate : MessageId::bcNewBoard);
}

BoardEntity newCreatedBoard(const BoardCreateState& state, const QString& id, const QString& name, bool isTemplate,
                            const QString& method, Timestamp now) {
    return BoardEntity{
        .id = id,
        .name = name,
        .gridColumns = state.gridColumns,
        .gridRows = state.gridRows,
        .backgroundColor = state.backgroundColor,
        .keepBackgroundOnNavigation = false,
        .showReadingLine = state.showReadingLine,
        .readingLinePosition = state.readingLinePosition,
        .readingLineDisplayMode = state.readingLineDisplayMode,
        .defaultTileShape = TileShape::rounded,
        .defaultTextScale = 1.0,
        .defaultImageScale = 1.0,
        .tileDisplayMode = TileDisplayMode::pictureAndWord,
        .visibleColumns = 0,
        .corePackColumns = 0,
        .dynamicRowEnabled = false,
        .creationMethod = method,
        .isTemplate = isTemplate,
        .isLocked = false,
        .sortOrder = 0,  // the store gives it the next number
        .isFolder = false,
        .syncMode = BoardSyncMode::synced,
        .createdAt = now,
        .updatedAt = now,
    };
}

BoardEntity applyWorkspaceMarkers(BoardEntity board, const CreateWorkspace& workspace) {
    if (!workspace.isWorkspace()) return board;
    board.remoteRole = QStringLiteral("managed");
    board.remoteCounterpartUserId = workspace.id;
    // An empty e-mail is stored as nullopt rather than as "", matching hasEmail.
    board.remoteCounterpartEmail = hasEmail(workspace) ? workspace.email : std::nullopt;
    return board;
}

QString editorLocationFor(const QString& boardId, const CreateWorkspace& workspace) {
    QString location = QStringLiteral("/board/") + encoded(boardId) + QStringLiteral("/edit");
    if (!workspace.isWorkspace()) return location;
    location += QStringLiteral("?workspace=") + encoded(*workspace.id);
    if (hasEmail(workspace)) location += QStringLiteral("&email=") + encoded(*workspace.email);
    return location;
}

QString returnLocationFor(const CreateWorkspace& workspace) {
    if (!workspace.isWorkspace()) return QStringLiteral("/home");
    QString location = QStringLiteral("/manage-patients/") + encoded(*workspace.id);
    // Same pattern as the editor location: "/manage-patients/p1?email=a%40b.c", or just
    // "/manage-patients/p1" when there is no e-mail.
    if (hasEmail(workspace)) location += QStringLiteral("?email=") + encoded(*workspace.email);
    return location;
}

}  // namespace tovaka
