#pragma once

#include <QtGlobal>
#include <algorithm>

namespace tovaka::entity_limits {

// The numbers a board and its tiles may hold. A number that comes from outside (a reply of the backend, a file,
// a stored row written by an older version) is brought into these ranges where it enters, and the arithmetic
// after it (cell plus span, the next sort order) can then never overflow.

// The largest grid of a board; a tile's cell and spans lie within it.
inline constexpr int kMaxGridColumns = 16;
inline constexpr int kMaxGridRows = 16;
// Sort orders lie within ±2^30: far beyond any collection, and far enough from the ends of an int that adding
// one after the highest, again and again, never overflows.
inline constexpr int kMaxSortOrder = 1 << 30;

inline int gridColumns(qint64 columns) { return int(std::clamp<qint64>(columns, 1, kMaxGridColumns)); }
inline int gridRows(qint64 rows) { return int(std::clamp<qint64>(rows, 1, kMaxGridRows)); }
inline int column(qint64 column) { return int(std::clamp<qint64>(column, 0, kMaxGridColumns - 1)); }
inline int row(qint64 row) { return int(std::clamp<qint64>(row, 0, kMaxGridRows - 1)); }
inline int columnSpan(qint64 span) { return int(std::clamp<qint64>(span, 1, kMaxGridColumns)); }
inline int rowSpan(qint64 span) { return int(std::clamp<qint64>(span, 1, kMaxGridRows)); }
// A count of columns that may be none (visible columns, the core panel).
inline int columnCount(qint64 columns) { return int(std::clamp<qint64>(columns, 0, kMaxGridColumns)); }
inline int sortOrder(qint64 order) { return int(std::clamp<qint64>(order, -kMaxSortOrder, kMaxSortOrder)); }
// The sort order that comes after `highest`; it saturates at the top of the range instead of wrapping.
inline int sortOrderAfter(qint64 highest) { return sortOrder(std::min<qint64>(highest, kMaxSortOrder) + 1); }

// A stored row is read as written, whatever odd cell an older version left in it, unless a grid number lies
// beyond ±2^20: nothing shows a tile that far out, and a sum of two such numbers stays far inside an int.
inline constexpr int kFarGridNumber = 1 << 20;
inline int storedGridNumber(qint64 number) { return int(std::clamp<qint64>(number, -kFarGridNumber, kFarGridNumber)); }

}  // namespace tovaka::entity_limits
