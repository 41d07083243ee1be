#pragma once

#include "domain/repositories/board_repository.h"

namespace tovaka {

// The two orders of every home list. Both sort the given list in place and return it; boards equal in every key
// have no defined order among themselves.

// Higher sortOrder first; for an equal sortOrder, the later createdAt first.
BoardList& sortByOrder(BoardList& boards);
// Later createdAt first.
BoardList& sortNewestFirst(BoardList& boards);

}  // namespace tovaka
