#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/util/timestamp.h"
#include "domain/models/multi_add.h"

namespace tovaka {

// What the board editor hands to the multi-add flow.
struct MultiAddInput {
    QString boardId{};
    int columns = 1;
    int rows = 1;
    int visibleColumns = 1;  // the board's visible columns when fewer than its columns, else its columns
    std::vector<TileEntity> existingTiles{};
};

// What the flow needs from the rest of the program, as plain calls so that tests can stand in for each.
struct MultiAddFlowServices {
    std::function<QCoro::Task<int>(QString boardId)> maxSortOrder;
    // The pointed form of a word in a category (the category's stored name), or none.
    std::function<QCoro::Task<std::optional<QString>>(QString word, QString category)> nikudFor;
    // Copies up to `limit` gallery photos into the media folder and gives their relative paths; reports how many
    // could not be stored.
    std::function<QCoro::Task<QStringList>(int limit, std::function<void(int failed)> onFailed)> pickGalleryPhotos;
    std::function<QString()> newUuid;
    std::function<Timestamp()> now;
};

enum class MultiAddStep { pick, words, overflow };

// The state and moves of the multi-add flow: the picks, the tiles marked for deletion and the planned grid size,
// which survive going back and forth between the steps. It writes nothing; it ends once, with a result, with the
// empty result, or with nothing when the user leaves.
class MultiAddFlowState : public QObject {
    Q_OBJECT
public:
    MultiAddFlowState(MultiAddInput input, MultiAddFlowServices services, QObject* parent = nullptr);

    const MultiAddInput& input() const { return input_; }
    MultiAddStep step() const { return step_; }
    const std::vector<MultiAddDraft>& drafts() const { return drafts_; }
    const QStringList& deletedIds() const { return deletedIds_; }
    int targetColumns() const { return targetColumns_; }
    int targetRows() const { return targetRows_; }
    bool isBusy() const { return busy_; }
    bool isFinished() const { return finished_; }

    std::vector<MultiAddDraft> effectiveDrafts() const;
    // The board's tiles that are not marked for deletion, in their order.
    std::vector<TileEntity> survivors() const;
    // How many new tiles find no free cell at the planned size.
    int overflow() const;
    bool isPicked(const MultiAddDraft& draft) const;
    bool primaryEnabled() const;
    // The words step adds at once when everything fits.
    bool wordsStepAddsDirectly() const { return overflow() == 0; }

    // A fresh id for a draft the user is about to pick.
    QString newDraftId() const { return services_.newUuid(); }
    // Picks a catalog picture, or unpicks the pick with the same key.
    void togglePick(const MultiAddDraft& draft);
    void removeDraft(const QString& id);
    // The first draft with this id takes the word when given and the category patch.
    void updateDraft(const QString& id, std::optional<QString> word, Patch<WordCategory> category = {});
    void resize(int columns, int rows);
    void toggleMark(const QString& tileId);
    QCoro::Task<void> pickFromGallery();

    // The primary button and the last card's action key.
    void next();
    // The back arrow, the Back button and the back key.
    void back();
    // Leaving: at once without picks, else after the user agrees (through `confirmLeave`).
    void setConfirmLeave(std::function<QCoro::Task<bool>()> confirmLeave) { confirmLeave_ = std::move(confirmLeave); }

signals:
    void changed();
    // The 61st pick was refused.
    void pickLimitReached();
    void galleryPhotosFailed(int count);
    // The confirmation could not read what it needs; the flow stays open for another try.
    void confirmFailed(const QString& detail);
    // Once: a result (possibly empty) or nothing when the user left.
    void finished(const std::optional<MultiAddResult>& result);

private:
    QCoro::Task<void> confirm();
    QCoro::Task<void> maybeLeave();
    void finish(const std::optional<MultiAddResult>& result);

    MultiAddInput input_;
    MultiAddFlowServices services_;
    std::function<QCoro::Task<bool>()> confirmLeave_;
    MultiAddStep step_ = MultiAddStep::pick;
    std::vector<MultiAddDraft> drafts_;
    QStringList deletedIds_;
    int targetColumns_;
    int targetRows_;
    bool busy_ = false;
    bool finished_ = false;
    bool galleryOpen_ = false;
};

}  // namespace tovaka
