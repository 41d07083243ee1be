#pragma once

#include <QObject>
#include <memory>

#include "data/providers/home_board_lists.h"
#include "data/providers/home_board_search.h"
#include "data/providers/home_section_state.h"
#include "data/providers/home_ui_state.h"

namespace tovaka {

class Preferences;

// The shared state behind the home screen, built once by the composition root and kept for the program's
// life: the board lists of its sections, the search, the section states, the received-section titles and the
// transient values. The search follows the home search text.
class HomeState : public QObject {
    Q_OBJECT
public:
    // The repository and the preferences must outlive this object; null preferences store nothing.
    HomeState(BoardRepository& boards, BoardSearch::TileWordSearch tileWords, Preferences* preferences,
              QObject* parent = nullptr);
    ~HomeState() override;

    HomeBoardLists& lists() { return *lists_; }
    BoardSearch& search() { return *search_; }
    SectionExpandNotifier& sections() { return *sections_; }
    RemoteControllerLabelNotifier& controllerLabels() { return *labels_; }
    HomeUiState& ui() { return *ui_; }

private:
    std::unique_ptr<HomeBoardLists> lists_;
    std::unique_ptr<HomeUiState> ui_;
    std::unique_ptr<BoardSearch> search_;
    std::unique_ptr<SectionExpandNotifier> sections_;
    std::unique_ptr<RemoteControllerLabelNotifier> labels_;
};

}  // namespace tovaka
