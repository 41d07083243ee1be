/*
 * Builds the home screen's parts and ties the search to the search text. Members start in
 * declaration order, and search_ reads lists_->allBoards(), so lists_ must stay declared above
 * search_.
 */
#include "data/providers/home_state.h"

namespace tovaka {

HomeState::HomeState(BoardRepository& boards, BoardSearch::TileWordSearch tileWords, Preferences* preferences,
                     QObject* parent)
    : QObject(parent),
      lists_(std::make_unique<HomeBoardLists>(boards)),
      ui_(std::make_unique<HomeUiState>()),
      search_(std::make_unique<BoardSearch>(lists_->allBoards(), std::move(tileWords))),
      sections_(std::make_unique<SectionExpandNotifier>(preferences)),
      labels_(std::make_unique<RemoteControllerLabelNotifier>(preferences)) {
    BoardSearch* search = search_.get();
    // The search is the connection's context object, so the connection ends when the search is
    // destroyed and the captured pointer is never used after that.
    connect(ui_.get(), &HomeUiState::searchQueryChanged, search,
            [search](const QString& query) { search->setQuery(query); });
}

HomeState::~HomeState() = default;

}  // namespace tovaka
