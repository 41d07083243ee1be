/*
 * Builds the tile editor's working state from a request, folds panel changes into it, checks it,
 * and turns it back into tile entities for the preview, a new tile or an edit. initialState is
 * called first. applyContentChange, applyGradient and applyBackgroundDefault then change the same
 * TileEditState, and validate is meant to pass before createdTile or editedTile runs. The stored
 * tile differs from the held state in a few derived fields, each computed by one helper that both
 * save paths share: effectiveTileAction, the clamped grid cell, the saved sound path and the
 * normalised action target. PendingPictureSave travels inside the state so a Save can wait for a
 * picture that is still being stored.
 */
#include "presentation/board_edit/tile_edit_screen_state.h"

#include <algorithm>

#include "domain/services/grid_placement.h"
#include "domain/services/url_normalization.h"

namespace tovaka {

// The flag is set before emitting, so a slot that calls finish again returns at once and finished
// is emitted a single time.
void PendingPictureSave::finish() {
    if (finished_) return;
    finished_ = true;
    emit finished();
}

namespace tile_edit {

TileEditState initialState(const TileEditRequest& request, const QString& newTileId) {
    TileEditState s;
    s.tileId = newTileId;
    s.gridColumn = request.column;
    s.gridRow = request.row;
    // Without a tile this is a new one: the given id and cell, with every other field at its
    // default.
    if (!request.tile) return s;
    const TileEntity& t = *request.tile;
    s.tileId = t.id;
    s.colSpan = t.gridColumnSpan;
    s.rowSpan = t.gridRowSpan;
    s.word = t.wordHebrew;
    s.category = t.wordCategory;
    // navigateAndReturn is held as navigate plus returnAfterTap. effectiveTileAction joins them
    // again when the tile is previewed, checked or saved.
    s.tileAction = t.tileAction == TileAction::navigateAndReturn ? TileAction::navigate : t.tileAction;
    s.returnAfterTap = t.tileAction == TileAction::navigateAndReturn;
    s.navigationBoardId = t.navigationBoardId;
    s.speakOnNavigate = t.speakOnNavigate;
    s.actionTarget = t.actionTarget;
    // The web address field is filled from the target for every action except openApp, whose
    // target stays only in actionTarget.
    if (t.actionTarget && t.tileAction != TileAction::openApp) s.url = *t.actionTarget;
    s.displayMode = t.displayMode;
    // A tile with no stored shape starts as rounded.
    s.shape = t.tileShape.value_or(TileShape::rounded);
    s.backgroundColor = t.backgroundColor;
    s.textColor = t.textColor;
    s.borderColor = t.borderColor;
    s.borderWidth = t.borderWidth;
    s.textScale = t.textScale;
    s.imageScale = t.imageScale;
    s.imagePath = t.imagePath;
    s.imagePinned = t.imagePinned;
    s.tovakaId = t.tovakaId;
    s.arasaacId = t.arasaacId;
    s.imageSource = t.imageSource;
    s.soundPath = t.soundPath;
    s.soundSource = t.soundSource;
    s.nikudText = t.nikudText;
    s.animationPlayMode = t.animationPlayMode;
    s.animationLineMode = t.animationLineMode;
    s.animationShowBackground = t.animationShowBackground;
    return s;
}

// The steps run in a fixed order because later ones depend on earlier ones, such as the animation
// reset coming before the animation patches.
void applyContentChange(TileEditState& s, const ContentChange& c) {
    if (c.category) s.category = *c.category;
    if (c.imagePath) s.imagePath = *c.imagePath;
    if (c.imageSource) s.imageSource = *c.imageSource;
    // Picture ids and the pin are replaced as a set whenever a picture arrives. Ids missing from
    // the change become empty and a missing pin becomes false, so ids of the previous picture
    // never stick to the new one.
    if (c.imagePath || c.imageSource) {
        s.imagePinned = c.imagePinned.value_or(false);
        s.tovakaId = c.tovakaId;
        s.arasaacId = c.arasaacId;
    }
    // Before the animation values, so that a change that gives them keeps them.
    if (c.imageSource && *c.imageSource != ImageSource::animation) {
        s.animationPlayMode.reset();
        s.animationLineMode.reset();
        s.animationShowBackground.reset();
    }
    // An empty path is held as no path at all: soundPath set to an empty text leaves s.soundPath
    // as nullopt rather than an empty string.
    if (c.soundPath) s.soundPath = c.soundPath->isEmpty() ? std::nullopt : c.soundPath;
    if (c.soundSource) s.soundSource = *c.soundSource;
    s.nikudText = c.nikudText.applyTo(s.nikudText);
    s.animationPlayMode = c.animationPlayMode.applyTo(s.animationPlayMode);
    s.animationLineMode = c.animationLineMode.applyTo(s.animationLineMode);
    s.animationShowBackground = c.animationShowBackground.applyTo(s.animationShowBackground);
    // A new pending save replaces the held one. Any other picture change drops the held pointer so
    // Save stops waiting on it, while a change without a picture leaves it in place.
    if (c.pendingPictureSave) {
        s.pendingPictureSave = c.pendingPictureSave;
    } else if (c.imagePath || c.imageSource) {
        s.pendingPictureSave.reset();
    }
}

bool isGradientCategory(WordCategory category) {
    switch (category) {
        case WordCategory::rainbow:
        case WordCategory::sunset:
        case WordCategory::ocean:
        case WordCategory::forest:
        case WordCategory::candy:
            return true;
        default:
            return false;
    }
}

// The gradient lives in the category, so a custom background colour is dropped to let the gradient
// show.
void applyGradient(TileEditState& s, WordCategory gradient) {
    s.category = gradient;
    s.backgroundColor.reset();
}

// Only a gradient category is reset, to noun; any other category is kept.
void applyBackgroundDefault(TileEditState& s) {
    s.backgroundColor.reset();
    if (tile_edit::isGradientCategory(s.category)) s.category = WordCategory::noun;
}

// For example, navigate with returnAfterTap true gives navigateAndReturn. Every other action, and
// navigate without the flag, comes back unchanged.
TileAction effectiveTileAction(const TileEditState& s) {
    if (s.tileAction == TileAction::navigate && s.returnAfterTap) return TileAction::navigateAndReturn;
    return s.tileAction;
}

bool needsBoardTarget(TileAction action) {
    return action == TileAction::navigate || action == TileAction::navigateAndReturn ||
           action == TileAction::loadDynamicRow;
}

// Unlike a save, the preview keeps the unclamped grid cell, the raw sound path and the held action
// target, and shows "..." for a blank word so it still shows text. An edited tile keeps its
// creation time; a new one uses now.
TileEntity previewTile(const TileEditState& s, const TileEditRequest& request, Timestamp now) {
    const QString word = s.word.trimmed();
    return TileEntity{
        .id = s.tileId,
        .boardId = request.boardId,
        .wordHebrew = word.isEmpty() ? QStringLiteral("...") : word,
        .wordCategory = s.category,
        .imageSource = s.imageSource,
        .imagePath = s.imagePath,
        .tovakaId = s.tovakaId,
        .imagePinned = s.imagePinned,
        .arasaacId = s.arasaacId,
        .source = QStringLiteral("unknown"),
        .soundSource = s.soundSource,
        .soundPath = s.soundPath,
        .backgroundColor = s.backgroundColor,
        .textColor = s.textColor,
        .borderColor = s.borderColor,
        .borderWidth = s.borderWidth,
        .tileShape = s.shape,
        .tileAction = effectiveTileAction(s),
        .navigationBoardId = s.navigationBoardId,
        .actionTarget = s.actionTarget,
        .textScale = s.textScale,
        .imageScale = s.imageScale,
        .displayMode = s.displayMode,
        .speakOnNavigate = s.speakOnNavigate,
        .nikudText = s.nikudText,
        .animationPlayMode = s.animationPlayMode,
        .animationLineMode = s.animationLineMode,
        .animationShowBackground = s.animationShowBackground,
        .gridColumn = s.gridColumn,
        .gridRow = s.gridRow,
        .gridColumnSpan = s.colSpan,
        .gridRowSpan = s.rowSpan,
        .sortOrder = 0,
        .createdAt = request.tile ? request.tile->createdAt : now,
        .updatedAt = now,
    };
}

// Each span unit is 160 with 8 between units, and the width is then stretched by 1.4. Example:
// colSpan 2 and rowSpan 1 give 459.2 × 160. With largest at 400 × 400 the factor is min(0.871,
// 2.5) = 0.871, so the result is 400 × about 139.4. A size that already fits is returned as is,
// never enlarged.
QSizeF previewSize(int colSpan, int rowSpan, QSizeF largest) {
    double width = (colSpan * 160.0 + (colSpan - 1) * 8.0) * 1.4;
    double height = rowSpan * 160.0 + (rowSpan - 1) * 8.0;
    if (width > largest.width() || height > largest.height()) {
        const double factor = std::min(largest.width() / width, largest.height() / height);
        width *= factor;
        height *= factor;
    }
    return {width, height};
}

std::optional<TileEditProblem> validate(const TileEditState& s) {
    const QString word = s.word.trimmed();
    // A blank word is allowed only for a picture-only tile that has a picture. The checks then run
    // in TileEditProblem order and the first failure is returned.
    const bool pictureOnly = s.displayMode == TileDisplayMode::pictureOnly && !s.imagePath.isEmpty();
    if (word.isEmpty() && !pictureOnly) return TileEditProblem::noWord;
    const TileAction action = effectiveTileAction(s);
    if (needsBoardTarget(action) && !s.navigationBoardId) return TileEditProblem::noTargetBoard;
    // An empty app target counts as no app.
    if (action == TileAction::openApp && (!s.actionTarget || s.actionTarget->isEmpty())) return TileEditProblem::noApp;
    // The held url must normalise to a web address. normalizedActionTarget produces the normalised
    // form again when saving.
    if (action == TileAction::openUrl && !normalizeWebUrl(s.url)) return TileEditProblem::badWebsite;
    return std::nullopt;
}

// Any other action, or an openUrl whose address does not normalise, stores no target.
std::optional<QString> normalizedActionTarget(const TileEditState& s, TileAction action) {
    if (action == TileAction::openApp) return s.actionTarget;
    if (action == TileAction::openUrl) {
        const std::optional<QUrl> url = normalizeWebUrl(s.url);
        if (url) return url->toString();
    }
    return std::nullopt;
}

// True only for a new tile with no picture and no pin, and never for an openCamera tile.
bool wantsDefaultPicture(const TileEditState& s, bool creating) {
    return creating && s.imagePath.isEmpty() && !s.imagePinned && effectiveTileAction(s) != TileAction::openCamera;
}

namespace {

// Keeps the tile, with its spans, inside the request's columns and rows. Both save paths store
// this cell rather than the held one.
GridCell savedCell(const TileEditState& s, const TileEditRequest& request) {
    return GridPlacement::clampToBounds(s.gridColumn, s.gridRow, s.colSpan, s.rowSpan, request.columns, request.rows);
}

// The stored sound path follows the voice: speech of the word keeps none.
std::optional<QString> savedSoundPath(const TileEditState& s) {
    // An empty path is stored as none as well, so only a non-empty path survives, and only when
    // the voice is not tts.
    if (s.soundSource == SoundSource::tts) return std::nullopt;
    if (s.soundPath && s.soundPath->isEmpty()) return std::nullopt;
    return s.soundPath;
}

// Turns a held optional into a patch that states the value outright. A value sets it and nullopt
// becomes the null patch, so a value cleared in the editor clears the stored one instead of
// leaving it untouched.
template <typename T>
Patch<T> exactly(const std::optional<T>& value) {
    if (value) return Patch<T>(*value);
    return Patch<T>(nullptr);
}

}  // namespace

// The picture comes from the completed save, not from the held state. Fields tied to an action are
// stored only when that action uses them: the board id for board actions, speakOnNavigate only
// while navigating, and the target through normalizedActionTarget.
TileEntity createdTile(const TileEditState& s, const TileEditRequest& request, const SavedPicture& picture,
                       int sortOrder, Timestamp now) {
    const TileAction action = effectiveTileAction(s);
    const GridCell cell = savedCell(s, request);
    const bool navigates = action == TileAction::navigate || action == TileAction::navigateAndReturn;
    return TileEntity{
        .id = s.tileId,
        .boardId = request.boardId,
        .wordHebrew = s.word.trimmed(),
        .wordCategory = s.category,
        .imageSource = picture.imageSource,
        .imagePath = picture.imagePath,
        .tovakaId = s.tovakaId,
        .conceptId = std::nullopt,
        .imagePinned = s.imagePinned,
        .arasaacId = s.arasaacId,
        .source = QStringLiteral("manual"),
        .soundSource = s.soundSource,
        .soundPath = savedSoundPath(s),
        .backgroundColor = s.backgroundColor,
        .textColor = s.textColor,
        .borderColor = s.borderColor,
        .borderWidth = s.borderWidth,
        .tileShape = s.shape,
        .tileAction = action,
        .navigationBoardId = needsBoardTarget(action) ? s.navigationBoardId : std::nullopt,
        .actionTarget = normalizedActionTarget(s, action),
        .textScale = s.textScale,
        .imageScale = s.imageScale,
        .displayMode = s.displayMode,
        .speakOnNavigate = navigates && s.speakOnNavigate,
        .nikudText = s.nikudText,
        .animationPlayMode = s.animationPlayMode,
        .animationLineMode = s.animationLineMode,
        .animationShowBackground = s.animationShowBackground,
        .gridColumn = cell.column,
        .gridRow = cell.row,
        .gridColumnSpan = s.colSpan,
        .gridRowSpan = s.rowSpan,
        .sortOrder = sortOrder,
        .createdAt = now,
        .updatedAt = now,
    };
}

// Builds a change set and applies it to the original through copyWith, so fields not named here
// keep their stored values. Unlike createdTile, the image path and source come from the held
// state, and the concept id is cleared.
TileEntity editedTile(const TileEntity& original, const TileEditState& s, const TileEditRequest& request,
                      Timestamp now) {
    const TileAction action = effectiveTileAction(s);
    const GridCell cell = savedCell(s, request);
    const bool navigates = action == TileAction::navigate || action == TileAction::navigateAndReturn;
    TileEntity::Changes changes{
        .wordHebrew = s.word.trimmed(),
        .wordCategory = s.category,
        .imageSource = s.imageSource,
        .imagePath = s.imagePath,
        .tovakaId = exactly(s.tovakaId),
        .conceptId = nullptr,
        .imagePinned = s.imagePinned,
        .arasaacId = exactly(s.arasaacId),
        .soundSource = s.soundSource,
        .soundPath = exactly(savedSoundPath(s)),
        .backgroundColor = exactly(s.backgroundColor),
        .textColor = exactly(s.textColor),
        .borderColor = exactly(s.borderColor),
        .borderWidth = exactly(s.borderWidth),
        .tileShape = s.shape,
        .tileAction = action,
        .actionTarget = exactly(normalizedActionTarget(s, action)),
        .textScale = exactly(s.textScale),
        .imageScale = exactly(s.imageScale),
        .displayMode = exactly(s.displayMode),
        .speakOnNavigate = navigates && s.speakOnNavigate,
        .nikudText = exactly(s.nikudText),
        .animationPlayMode = exactly(s.animationPlayMode),
        .animationLineMode = exactly(s.animationLineMode),
        .animationShowBackground = exactly(s.animationShowBackground),
        .gridColumn = cell.column,
        .gridRow = cell.row,
        .gridColumnSpan = s.colSpan,
        .gridRowSpan = s.rowSpan,
        .updatedAt = now,
    };
    // A tile whose new action needs no board keeps its stored board id, so switching back restores the link.
    if (needsBoardTarget(action) && s.navigationBoardId) changes.navigationBoardId = *s.navigationBoardId;
    return original.copyWith(changes);
}

}  // namespace tile_edit

}  // namespace tovaka
