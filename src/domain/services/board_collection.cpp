/*
 * Answers folder questions over one board list held by value: folders() filters it by isFolder,
 * and visible() uses the set of those folder ids to choose between one folder's contents and the
 * top level.
 */
#include "domain/services/board_collection.h"

#include <QSet>
#include <utility>

namespace tovaka {

BoardCollection::BoardCollection(BoardList boards) : boards_(std::move(boards)) {}

BoardList BoardCollection::folders() const {
    BoardList result;
    for (const BoardPtr& board : boards_) {
        if (board->isFolder) result.push_back(board);
    }
    return result;
}

BoardList BoardCollection::visible(const std::optional<QString>& openFolderId) const {
    QSet<QString> folderIds;
    for (const BoardPtr& folder : folders()) folderIds.insert(folder->id);

    BoardList result;
    // An id that names no folder of this list, such as a deleted folder's, falls through to the
    // top level instead of giving an empty list.
    if (openFolderId && folderIds.contains(*openFolderId)) {
        for (const BoardPtr& board : boards_) {
            if (!board->isFolder && board->folderId == openFolderId) result.push_back(board);
        }
        return result;
    }
    for (const BoardPtr& board : boards_) {
        if (board->isFolder || !board->folderId || !folderIds.contains(*board->folderId)) result.push_back(board);
    }
    return result;
}

}  // namespace tovaka
