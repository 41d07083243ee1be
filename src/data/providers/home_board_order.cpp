/*
 * Sorts home board lists in place, both orders descending.
 */
#include "data/providers/home_board_order.h"

#include <algorithm>

namespace tovaka {

BoardList& sortByOrder(BoardList& boards) {
    std::sort(boards.begin(), boards.end(), [](const BoardPtr& a, const BoardPtr& b) {
        // std::sort is not stable, so boards with equal keys may change places between sorts.
        if (a->sortOrder != b->sortOrder) return a->sortOrder > b->sortOrder;
        return a->createdAt > b->createdAt;
    });
    return boards;
}

BoardList& sortNewestFirst(BoardList& boards) {
    std::sort(boards.begin(), boards.end(),
              [](const BoardPtr& a, const BoardPtr& b) { return a->createdAt > b->createdAt; });
    return boards;
}

}  // namespace tovaka
