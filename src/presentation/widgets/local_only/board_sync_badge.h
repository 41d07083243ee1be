#pragma once

#include <QWidget>

#include "domain/entities/board_entity.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

namespace tovaka {

class SyncStateChip;

// A board's Local / Cloud badge on a local-only device (home board cards, the board editor's title). Shows nothing
// while the device flag is off, for a board whose mode cannot change, and for a board that syncs while nobody is
// signed in. `compact`: the icon alone. The host hands in the board again whenever its row changes.
class BoardSyncBadge : public QWidget {
    Q_OBJECT
public:
    BoardSyncBadge(const LocalOnlyControlServices& services, BoardEntity board, bool compact = false,
                   QWidget* parent = nullptr);

    void setBoard(BoardEntity board);
    void setCompact(bool compact);

    // Whether the badge shows anything now.
    bool isShowing() const { return showing_; }
    SyncStateChip* chip() const { return chip_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    LocalOnlyControlServices services_;
    BoardEntity board_;
    SyncStateChip* chip_;
    bool showing_ = false;
};

}  // namespace tovaka
