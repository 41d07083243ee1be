/*
 * Setters for the home screen's transient values. Each one stores a new value and emits its own
 * signal; a value equal to the held one changes nothing and emits nothing.
 */
#include "data/providers/home_ui_state.h"

namespace tovaka {

void HomeUiState::setDevMode(bool on) {
    if (on == devMode_) return;
    devMode_ = on;
    emit devModeChanged(on);
}

void HomeUiState::setSelectionMode(bool on) {
    if (on == selectionMode_) return;
    selectionMode_ = on;
    emit selectionModeChanged(on);
}

void HomeUiState::setSelectedBoardIds(const QSet<QString>& ids) {
    if (ids == selectedBoardIds_) return;
    selectedBoardIds_ = ids;
    emit selectedBoardIdsChanged();
}

void HomeUiState::setSettingsBoardId(const std::optional<QString>& boardId) {
    if (boardId == settingsBoardId_) return;
    settingsBoardId_ = boardId;
    emit settingsBoardIdChanged();
}

void HomeUiState::setSearchQuery(const QString& query) {
    if (query == searchQuery_) return;
    searchQuery_ = query;
    emit searchQueryChanged(query);
}

void HomeUiState::setScrollOffset(double offset) {
    // This is an exact floating-point comparison, so any different offset is stored and signalled,
    // however small the difference.
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    emit scrollOffsetChanged(offset);
}

}  // namespace tovaka
