#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "data/services/backend_board_generator.h"

namespace tovaka {

// Where a generation run stands: nothing known yet, boards being filled, boards being written.
enum class BoardSetPhase { planning, generating, saving };

enum class BoardGenStatus { waiting, generating, done, failed };

// One planned board of a run.
struct BoardProgress {
    QString title{};
    // Received so far, in arrival order.
    std::vector<GeneratedWord> words{};
    BoardGenStatus status = BoardGenStatus::waiting;
    // Its board row has been written.
    bool saved = false;

    bool operator==(const BoardProgress&) const = default;
};

// The progress of a whole run, replaced by a new value on every event. Positions are indices into `boards`; an
// operation on a position outside them gives the value unchanged.
struct BoardSetProgress {
    std::vector<BoardProgress> boards;
    BoardSetPhase phase = BoardSetPhase::planning;

    bool isMultiBoard() const { return boards.size() > 1; }

    // One waiting entry per name, replacing any earlier plan; phase generating.
    BoardSetProgress withPlan(const QStringList& names) const;
    // Appends the word; a waiting board starts generating.
    BoardSetProgress withWord(int position, const GeneratedWord& word) const;
    BoardSetProgress withBoardStatus(int position, BoardGenStatus status) const;
    BoardSetProgress withBoardSaved(int position) const;
    BoardSetProgress withPhase(BoardSetPhase newPhase) const;

    bool operator==(const BoardSetProgress&) const = default;
};

}  // namespace tovaka
