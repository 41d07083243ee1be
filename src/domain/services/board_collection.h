#pragma once

#include <QString>
#include <optional>

#include "domain/repositories/board_repository.h"

namespace tovaka {

// One list of boards seen as a collection with folders, one level deep: a folder is a board with isFolder, and a
// board sits in it when its folderId holds the folder's id. Results keep the list's order and entity objects.
class BoardCollection {
public:
    explicit BoardCollection(BoardList boards);

    BoardList folders() const;

    // Inside the open folder when it is a folder of this list: its non-folder boards. Otherwise the top level:
    // every folder, and every other board that is in no folder of this list (a board whose folder is gone or lies
    // in another list included).
    BoardList visible(const std::optional<QString>& openFolderId = std::nullopt) const;

private:
    BoardList boards_;
};

}  // namespace tovaka
