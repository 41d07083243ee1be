#pragma once

#include "domain/entities/board_entity.h"

namespace tovaka {

// A board of the built-in pack: the legacy pack description or a built-in mirror.
bool isBuiltinPackBoard(const BoardEntity& board);

// A board whose content the user may not change: locked, built-in, received or opened for inspection.
bool isContentEditProtected(const BoardEntity& board);

}  // namespace tovaka
