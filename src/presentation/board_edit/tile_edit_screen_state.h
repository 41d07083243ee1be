#pragma once

#include <QObject>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

#include "core/util/patch.h"
#include "core/util/timestamp.h"
#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "presentation/board_edit/tile_edit_handoff.h"

namespace tovaka {

// A picture whose save on the backend is still under way (a chosen web picture). The tile editor's Save waits
// until it finishes; whoever saves it finishes it after success, and after a failure once the previous picture
// has been handed back through the content sink. A failure names its reason first, so that a Save that waited
// can tell the user why the picture went back. The editor finishes it itself when another picture replaces it.
class PendingPictureSave : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isFinished() const { return finished_; }
    // Once; later calls do nothing.
    void finish();
    // Why the save failed for good, in the interface language; set before the previous picture comes back.
    void setFailure(const QString& reason) { failure_ = reason; }
    const std::optional<QString>& failure() const { return failure_; }

signals:
    void finished();

private:
    bool finished_ = false;
    std::optional<QString> failure_;
};

// One change of the tile's content, the only way the content panel and its sections change the editor's state.
// Fields left empty change nothing. The picture ids and the pinned flag are taken only together with a picture
// (imagePath or imageSource given): then an empty id clears and an empty flag is false.
struct ContentChange {
    std::optional<WordCategory> category{};
    std::optional<QString> imagePath{};
    std::optional<ImageSource> imageSource{};
    std::optional<bool> imagePinned{};
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
    // An empty text clears the sound path.
    std::optional<QString> soundPath{};
    std::optional<SoundSource> soundSource{};
    Patch<QString> nikudText{};
    Patch<QString> animationPlayMode{};
    Patch<QString> animationLineMode{};
    Patch<bool> animationShowBackground{};
    // Set by the web picture search while the chosen picture is being saved. A picture given without it
    // replaces the one being saved, and Save no longer waits for that save.
    std::shared_ptr<PendingPictureSave> pendingPictureSave{};
};

// Everything the tile editor edits, named after the tile fields they become.
struct TileEditState {
    QString tileId{};
    int gridColumn = 0;
    int gridRow = 0;
    int colSpan = 1;
    int rowSpan = 1;
    QString word{};
    WordCategory category = WordCategory::noun;
    TileAction tileAction = TileAction::addWord;
    bool returnAfterTap = false;
    std::optional<QString> navigationBoardId{};
    std::optional<QString> navigationBoardName{};
    bool speakOnNavigate = false;
    std::optional<QString> actionTarget{};
    std::optional<QString> actionTargetLabel{};
    QString url{};
    std::optional<TileDisplayMode> displayMode{};
    TileShape shape = TileShape::rounded;
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    QString imagePath{};
    bool imagePinned = false;
    std::optional<int> tovakaId{};
    std::optional<int> arasaacId{};
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<QString> soundPath{};
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> nikudText{};
    std::optional<QString> animationPlayMode{};
    std::optional<QString> animationLineMode{};
    std::optional<bool> animationShowBackground{};
    std::shared_ptr<PendingPictureSave> pendingPictureSave{};
};

// Why a save was refused, in the order they are checked.
enum class TileEditProblem { noWord, noTargetBoard, noApp, badWebsite };

namespace tile_edit {

// The state for the request: the tile's values when editing, the defaults of a new tile otherwise.
TileEditState initialState(const TileEditRequest& request, const QString& newTileId);

// Applies every given value of the change, in one go.
void applyContentChange(TileEditState& state, const ContentChange& change);

// The appearance panel's two compound changes.
void applyGradient(TileEditState& state, WordCategory gradient);
void applyBackgroundDefault(TileEditState& state);

bool isGradientCategory(WordCategory category);
// navigateAndReturn for a navigation with return-after-tap, else the held action.
TileAction effectiveTileAction(const TileEditState& state);
bool needsBoardTarget(TileAction action);

// The tile as the preview shows it.
TileEntity previewTile(const TileEditState& state, const TileEditRequest& request, Timestamp now);

// (span × 160 + gaps) with the width × 1.4, scaled down to fit `largest` keeping the ratio.
QSizeF previewSize(int colSpan, int rowSpan, QSizeF largest);

// The first reason the state cannot be saved, if any.
std::optional<TileEditProblem> validate(const TileEditState& state);
// The stored action target: the app for openApp, the normalised web address for openUrl, else none.
std::optional<QString> normalizedActionTarget(const TileEditState& state, TileAction action);

// Whether Save looks up a catalog picture for a new tile.
bool wantsDefaultPicture(const TileEditState& state, bool creating);

struct SavedPicture {
    QString imagePath{};
    ImageSource imageSource = ImageSource::arasaac;
};

// The tile a new-tile save returns.
TileEntity createdTile(const TileEditState& state, const TileEditRequest& request, const SavedPicture& picture,
                       int sortOrder, Timestamp now);
// The tile an edit returns: the given tile with the edited fields. The sound path and the display mode are saved
// exactly as the editor holds them, so a cleared value clears the stored one.
TileEntity editedTile(const TileEntity& original, const TileEditState& state, const TileEditRequest& request,
                      Timestamp now);

}  // namespace tile_edit

}  // namespace tovaka
