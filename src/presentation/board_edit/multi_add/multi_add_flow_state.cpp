/*
 * Keeps the multi-add flow's picks, tile marks, target grid size and current step, and moves
 * through the pick, words and overflow steps on next() and back(). Changes emit changed for the
 * page to read back. Fitting and tile building are left to MultiAddPlacement, which is fed the
 * effective drafts and the existing tiles not marked for deletion. The flow ends once, through
 * finish(): with built tiles from confirm(), with an empty result when no draft is effective, or
 * with nullopt when the user leaves from the first step.
 */
#include "presentation/board_edit/multi_add/multi_add_flow_state.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

#include "core/util/describe_error.h"
#include "domain/services/multi_add_placement.h"

namespace tovaka {

// The target size starts at the board's own size; resize can only grow it from there.
MultiAddFlowState::MultiAddFlowState(MultiAddInput input, MultiAddFlowServices services, QObject* parent)
    : QObject(parent),
      input_(std::move(input)),
      services_(std::move(services)),
      targetColumns_(input_.columns),
      targetRows_(input_.rows) {}

std::vector<MultiAddDraft> MultiAddFlowState::effectiveDrafts() const {
    return MultiAddPlacement::effectiveDrafts(drafts_);
}

std::vector<TileEntity> MultiAddFlowState::survivors() const {
    std::vector<TileEntity> kept;
    std::copy_if(input_.existingTiles.begin(), input_.existingTiles.end(), std::back_inserter(kept),
                 [this](const TileEntity& tile) { return !deletedIds_.contains(tile.id); });
    return kept;
}

// Recomputed on every call from the marks, the target size and the effective drafts, so marking
// tiles or growing the grid changes it at once.
int MultiAddFlowState::overflow() const {
    return MultiAddPlacement::overflowCount(MultiAddPlacement::referenceOccupancy(survivors()), targetColumns_,
                                            targetRows_, int(effectiveDrafts().size()));
}

// Matching is by pickKey and not by id, so the same choice offered again counts as picked.
bool MultiAddFlowState::isPicked(const MultiAddDraft& draft) const {
    const QString key = draft.pickKey();
    return std::any_of(drafts_.begin(), drafts_.end(), [&](const MultiAddDraft& d) { return d.pickKey() == key; });
}

bool MultiAddFlowState::primaryEnabled() const {
    if (busy_) return false;
    switch (step_) {
        case MultiAddStep::pick:
            return !drafts_.empty();
        case MultiAddStep::words:
            return true;
        case MultiAddStep::overflow:
            return overflow() == 0;
    }
    return false;
}

void MultiAddFlowState::togglePick(const MultiAddDraft& draft) {
    if (finished_) return;
    const QString key = draft.pickKey();
    // An existing pick is removed even at the limit. A new pick past maxPicks changes nothing and
    // only raises pickLimitReached, with no changed.
    const auto found =
        std::find_if(drafts_.begin(), drafts_.end(), [&](const MultiAddDraft& d) { return d.pickKey() == key; });
    if (found != drafts_.end()) {
        drafts_.erase(found);
    } else if (int(drafts_.size()) < MultiAddPlacement::maxPicks) {
        drafts_.push_back(draft);
    } else {
        emit pickLimitReached();
        return;
    }
    emit changed();
}

void MultiAddFlowState::removeDraft(const QString& id) {
    const auto before = drafts_.size();
    // Removes every draft with that id; changed is emitted only when at least one was removed.
    std::erase_if(drafts_, [&](const MultiAddDraft& d) { return d.id == id; });
    if (drafts_.size() != before) emit changed();
}

void MultiAddFlowState::updateDraft(const QString& id, std::optional<QString> word, Patch<WordCategory> category) {
    const auto found = std::find_if(drafts_.begin(), drafts_.end(), [&](const MultiAddDraft& d) { return d.id == id; });
    if (found == drafts_.end()) return;
    *found = found->copyWith(std::move(word), category);
    emit changed();
}

void MultiAddFlowState::resize(int columns, int rows) {
    // Clamped between the board's current size and GridPlacement's maxima: on a four-column board,
    // resize(2, …) keeps four columns.
    targetColumns_ = std::clamp(columns, input_.columns, GridPlacement::maxColumns);
    targetRows_ = std::clamp(rows, input_.rows, GridPlacement::maxRows);
    emit changed();
}

void MultiAddFlowState::toggleMark(const QString& tileId) {
    // removeOne returns false when the id was not marked, and the id is then marked, so each call
    // flips one tile.
    if (!deletedIds_.removeOne(tileId)) deletedIds_.append(tileId);
    emit changed();
}

QCoro::Task<void> MultiAddFlowState::pickFromGallery() {
    // galleryOpen_ stops a second picker while one is open. room is how many more picks fit, and
    // the picker is asked for no more than that.
    if (finished_ || galleryOpen_) co_return;
    const int room = MultiAddPlacement::maxPicks - int(drafts_.size());
    if (room < 1) {
        emit pickLimitReached();
        co_return;
    }
    QPointer<MultiAddFlowState> self(this);
    int failed = 0;
    galleryOpen_ = true;
    QStringList paths;
    // failed lives in the coroutine frame, so the reference stays valid while the picker is
    // awaited.
    const std::function<void(int)> onFailed = [&failed](int count) { failed = count; };
    try {
        auto picking = services_.pickGalleryPhotos(room, onFailed);
        paths = co_await picking;
    } catch (const std::exception& error) {
        // The picker reports its own failures as no paths; anything else counts as nothing picked.
        Q_UNUSED(error);
    }
    // If the state was destroyed or the flow ended while the picker was open, the picked paths are
    // dropped.
    if (!self || finished_) co_return;
    galleryOpen_ = false;
    if (failed > 0) emit galleryPhotosFailed(failed);
    bool added = false;
    for (const QString& path : paths) {
        // Checked again for each path, because picks made while the picker was open may have used
        // up the room.
        if (int(drafts_.size()) >= MultiAddPlacement::maxPicks) break;
        drafts_.push_back(MultiAddDraft{
            .id = services_.newUuid(), .imagePath = path, .imageSource = ImageSource::custom, .word = QString()});
        added = true;
    }
    if (added) emit changed();
}

void MultiAddFlowState::next() {
    if (finished_ || busy_) return;
    switch (step_) {
        case MultiAddStep::pick:
            if (drafts_.empty()) return;
            step_ = MultiAddStep::words;
            emit changed();
            return;
        case MultiAddStep::words:
            // With no effective draft left, the flow ends with an empty result. If everything
            // fits, the overflow step is skipped and confirm runs at once.
            if (effectiveDrafts().empty()) {
                finish(MultiAddResult{});
            } else if (overflow() < 1) {
                confirm();
            } else {
                step_ = MultiAddStep::overflow;
                emit changed();
            }
            return;
        case MultiAddStep::overflow:
            if (overflow() == 0) confirm();
            return;
    }
}

void MultiAddFlowState::back() {
    if (finished_) return;
    switch (step_) {
        case MultiAddStep::overflow:
            step_ = MultiAddStep::words;
            emit changed();
            return;
        case MultiAddStep::words:
            step_ = MultiAddStep::pick;
            emit changed();
            return;
        case MultiAddStep::pick:
            maybeLeave();
            return;
    }
}

QCoro::Task<void> MultiAddFlowState::maybeLeave() {
    // With nothing picked there is nothing to lose, so the flow ends without asking.
    if (drafts_.empty()) {
        finish(std::nullopt);
        co_return;
    }
    // Without a callback the user can't be asked, so the flow stays.
    if (!confirmLeave_) co_return;
    QPointer<MultiAddFlowState> self(this);
    const bool leave = co_await confirmLeave_();
    if (self && leave) finish(std::nullopt);
}

QCoro::Task<void> MultiAddFlowState::confirm() {
    if (busy_ || finished_) co_return;
    // Setting busy_ and emitting changed makes the page switch its buttons off until the flow ends
    // or fails.
    busy_ = true;
    emit changed();
    QPointer<MultiAddFlowState> self(this);
    const std::vector<MultiAddDraft> drafts = effectiveDrafts();
    int maxSortOrder = -1;
    // Pointed forms are keyed by draft id and looked up one draft at a time, after the highest
    // sort order is read. A lookup's nullopt is stored too.
    QHash<QString, std::optional<QString>> nikud;
    try {
        auto reading = services_.maxSortOrder(input_.boardId);
        maxSortOrder = co_await reading;
        for (const MultiAddDraft& draft : drafts) {
            // The state can be destroyed during any await, so it is checked before each lookup.
            if (!self) co_return;
            const QString word = draft.word.trimmed();
            // A lone letter has no pointed form worth looking up.
            if (word.size() < 2) continue;
            const QString category = storedName(draft.category.value_or(WordCategory::noun));
            auto lookup = services_.nikudFor(word, category);
            const std::optional<QString> pointed = co_await lookup;
            nikud.insert(draft.id, pointed);
        }
    } catch (const std::exception& error) {
        if (!self || finished_) co_return;
        // Another try must stay possible: the buttons come back with the message.
        busy_ = false;
        emit changed();
        emit confirmFailed(describeError(error));
        co_return;
    }
    if (!self || finished_) co_return;

    auto newId = [this] { return services_.newUuid(); };
    MultiAddResult result;
    result.tiles = MultiAddPlacement::buildTiles({.boardId = input_.boardId,
                                                  .columns = targetColumns_,
                                                  .rows = targetRows_,
                                                  .drafts = drafts,
                                                  .maxSortOrder = maxSortOrder,
                                                  .newTileId = newId,
                                                  .nikudByDraftId = nikud,
                                                  .now = services_.now(),
                                                  .survivors = survivors()});
    // Marked tiles are reported for deletion. The size is reported only on a side that grew; an
    // unchanged side stays empty.
    result.deletedTileIds = deletedIds_;
    if (targetColumns_ != input_.columns) result.newColumns = targetColumns_;
    if (targetRows_ != input_.rows) result.newRows = targetRows_;
    // Drafts with an arasaacId count as symbols, and those with a custom image source count as
    // gallery photos.
    result.symbolCount =
        int(std::count_if(drafts.begin(), drafts.end(), [](const auto& d) { return d.arasaacId.has_value(); }));
    result.galleryCount = int(std::count_if(drafts.begin(), drafts.end(),
                                            [](const auto& d) { return d.imageSource == ImageSource::custom; }));
    finish(result);
}

void MultiAddFlowState::finish(const std::optional<MultiAddResult>& result) {
    // Only the first call emits finished; later calls, for example a leave after a confirm, are
    // ignored.
    if (finished_) return;
    finished_ = true;
    emit finished(result);
}

}  // namespace tovaka
