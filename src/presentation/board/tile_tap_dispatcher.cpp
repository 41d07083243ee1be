/*
 * Turns a tap on a board tile into its action. handleTileTap records the tap in analytics, then
 * runAction switches on the tile's action. Reading-line edits, speech, keyboard opening, effects
 * and screen moves run at once. Link following, dynamic-row loading, camera capture and system
 * actions are static coroutines that hold a QPointer to the dispatcher; each emits tapWorkFinished
 * on every path where the dispatcher still exists. A navigateAndReturn link leaves a pending
 * return board. The next tap whose action is in takesPendingReturn consumes it: it pops the back
 * stack and goes back. Read, photo and save failures are only logged.
 */
#include "presentation/board/tile_tap_dispatcher.h"

#include <QRandomGenerator>
#include <QtDebug>
#include <array>
#include <exception>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/spoken_text.h"
#include "data/providers/tts_service.h"
#include "data/services/analytics_service.h"
#include "data/services/guided_mode_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/system_actions_service.h"
#include "platform/audio_player.h"
#include "platform/clock.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_screen_actions.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/game_effects_sink.h"
#include "presentation/board/guided_mode_dialog.h"
#include "presentation/board/pending_return_board.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/reading_line_playback.h"

namespace tovaka {

namespace {

// noquote() keeps the text from being quoted and escaped in the warning line.
void consoleLine(const QString& line) { qCWarning(lcBoard).noquote() << QStringLiteral("[Board]") << line; }

// Keyboard boards are Hebrew: their space key carries the Hebrew word whatever the UI language.
bool isSpaceWord(const QString& word) {
    // Both the literal space and the Hebrew keyboard's space word count as a space.
    return word == QStringLiteral(" ") || word == AppLocalizations::forLanguage(AppLanguage::he).keyboardSpaceWord();
}

// Detached: the utterance is queued at once and goes on by itself.
void speakDetached(TtsService& tts, const QString& text) {
    // The returned handle is dropped on purpose, so nothing waits for the speech to finish.
    auto utterance = tts.speak(text);
    Q_UNUSED(utterance);
}

// Only the ten game actions map to an effect; any other action gives nullopt, and startEffect then
// does nothing.
std::optional<GameEffectKind> effectKindOf(TileAction action) {
    switch (action) {
        case TileAction::confetti:
            return GameEffectKind::confetti;
        case TileAction::diceRoll:
            return GameEffectKind::diceRoll;
        case TileAction::coinToss:
            return GameEffectKind::coinToss;
        case TileAction::spinAndShake:
            return GameEffectKind::spinAndShake;
        case TileAction::fireworks:
            return GameEffectKind::fireworks;
        case TileAction::bubblePop:
            return GameEffectKind::bubblePop;
        case TileAction::emojiRain:
            return GameEffectKind::emojiRain;
        case TileAction::drumroll:
            return GameEffectKind::drumroll;
        case TileAction::scratchCard:
            return GameEffectKind::scratchCard;
        case TileAction::revealTimer:
            return GameEffectKind::revealTimer;
        default:
            return std::nullopt;
    }
}

// These three effects receive the tapped tile in their request; the others receive only their
// kind.
bool effectTakesTile(GameEffectKind kind) {
    return kind == GameEffectKind::emojiRain || kind == GameEffectKind::scratchCard ||
           kind == GameEffectKind::revealTimer;
}

}  // namespace

TileTapDispatcher::TileTapDispatcher(Dependencies dependencies, Options options, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), options_(std::move(options)) {}

TileTapDispatcher::TileTapDispatcher(Dependencies dependencies, QObject* parent)
    : TileTapDispatcher(std::move(dependencies), Options{}, parent) {}

// Links, the keyboard, effects, camera and system actions leave a pending return in place. This
// way the return that navigateAndReturn has just set is not consumed by the same tap.
bool TileTapDispatcher::takesPendingReturn(TileAction action) {
    switch (action) {
        case TileAction::addWord:
        case TileAction::addLetter:
        case TileAction::backspace:
        case TileAction::playReadingLine:
        case TileAction::clearReadingLine:
        case TileAction::deleteLastWord:
        case TileAction::goHome:
        case TileAction::goBack:
            return true;
        default:
            return false;
    }
}

QString TileTapDispatcher::diceLabel(AppLanguage language, int value) {
    using Face = QString (AppLocalizations::*)() const;
    // The member-function pointers are indexed by die value minus one.
    static constexpr std::array<Face, 6> faces{&AppLocalizations::gameDiceOne,   &AppLocalizations::gameDiceTwo,
                                               &AppLocalizations::gameDiceThree, &AppLocalizations::gameDiceFour,
                                               &AppLocalizations::gameDiceFive,  &AppLocalizations::gameDiceSix};
    // Out-of-range values are clamped: 0 gives index 0 ("one"), 9 gives index 5 ("six"), and 4
    // gives index 3.
    const auto index = static_cast<std::size_t>(std::clamp(value, 1, 6) - 1);
    return (AppLocalizations::forLanguage(language).*faces[index])();
}

QString TileTapDispatcher::coinLabel(AppLanguage language, bool heads) {
    const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
    return heads ? l10n.gameCoinHeads() : l10n.gameCoinTails();
}

void TileTapDispatcher::handleTileTap(const TileEntity& tile) {
    deps_.analytics.tileTapped(deps_.boardId, tile.id, tile.wordHebrew, storedName(tile.tileAction),
                               storedName(tile.wordCategory));

    // Read before acting: the tapped tile may belong to a view that the action ends.
    const TileAction action = tile.tileAction;
    // runAction can end the visit and destroy this object (goHome, goBack), so afterwards it is
    // reached only through this guard.
    QPointer<TileTapDispatcher> self(this);
    runAction(tile);
    // goHome and goBack may have ended the visit; every other action leaves the screen up to here.
    if (!self || !takesPendingReturn(action)) return;

    // Tapped on B after following a navigateAndReturn link from A, this reads A. It clears the
    // return, pops the A that the link pushed, and shows A again.
    const std::optional<QString> returnTo = deps_.pendingReturn.value();
    if (!returnTo) return;
    // The return is cleared and the stack popped before goToBoard, so the back stack is left
    // exactly as it was before the link.
    deps_.pendingReturn.clear();
    deps_.backStack.pop();
    deps_.screen.goToBoard(*returnTo);
}

void TileTapDispatcher::runAction(const TileEntity& tile) {
    ReadingLineNotifier& line = deps_.readingLine;
    // Every case returns, and there is no default. An action added to the enum without a case
    // falls through and does nothing.
    switch (tile.tileAction) {
        case TileAction::addWord:
            addWordAndSpeak(tile);
            return;
        case TileAction::addLetter:
            if (isSpaceWord(tile.wordHebrew))
                line.addSpace();
            else
                line.addLetter(tile.wordHebrew);
            return;
        case TileAction::backspace:
            line.backspaceLetter();
            return;
        case TileAction::navigate:
        case TileAction::navigateAndReturn:
            // A link with no target, or an empty one, does nothing and emits no tapWorkFinished.
            if (!tile.navigationBoardId || tile.navigationBoardId->isEmpty()) return;
            // The coroutine task is not kept; it runs on by itself, guarded by the QPointer it
            // receives.
            navigateToLinkedBoard(QPointer<TileTapDispatcher>(this), tile,
                                  tile.tileAction == TileAction::navigateAndReturn);
            return;
        case TileAction::playReadingLine:
            deps_.screen.speakReadingLine();
            return;
        case TileAction::clearReadingLine: {
            // The length is read before clear() empties the line, then sent with the board id to
            // analytics.
            const int count = line.length();
            line.clear();
            line.setSelectedIndex(std::nullopt);
            deps_.analytics.readingLinePlayed(deps_.boardId, count);
            return;
        }
        case TileAction::deleteLastWord:
            // A selected word is removed in preference to the last one, and the selection is
            // dropped so that it does not point at a shifted index.
            if (const std::optional<int> selected = line.selectedIndex()) {
                line.removeAt(*selected);
                line.setSelectedIndex(std::nullopt);
            } else {
                line.removeLast();
            }
            return;
        case TileAction::goHome:
            deps_.screen.goHome();
            return;
        case TileAction::goBack:
            deps_.screen.navigateBack();
            return;
        case TileAction::openKeyboard:
            openKeyboard();
            return;
        case TileAction::loadDynamicRow:
            // As with links, a band tile without a source board does nothing.
            if (!tile.navigationBoardId || tile.navigationBoardId->isEmpty()) return;
            loadDynamicRowFromBoard(QPointer<TileTapDispatcher>(this), tile);
            return;
        case TileAction::confetti:
        case TileAction::diceRoll:
        case TileAction::coinToss:
        case TileAction::spinAndShake:
        case TileAction::fireworks:
        case TileAction::bubblePop:
        case TileAction::emojiRain:
        case TileAction::drumroll:
        case TileAction::scratchCard:
        case TileAction::revealTimer:
            startEffect(tile);
            return;
        case TileAction::openCamera:
            captureTilePhoto(QPointer<TileTapDispatcher>(this), tile);
            return;
        case TileAction::openApp:
        case TileAction::openUrl:
        case TileAction::goToHomeScreen:
            runSystemAction(QPointer<TileTapDispatcher>(this), tile);
            return;
    }
}

void TileTapDispatcher::addWordAndSpeak(const TileEntity& tile) {
    // If the setting callback is unset, it counts as off. With it on, tapping tile "a" twice in a
    // row adds "a" once; tapping "a", "b", "a" adds all three.
    const auto last = deps_.readingLine.lastTile();
    // Ids, not words, are compared: two tiles with the same word are both added.
    if (deps_.preventConsecutiveDuplicates && deps_.preventConsecutiveDuplicates() && last && last->id == tile.id)
        return;
    deps_.readingLine.addWord(tile);
    // Sound plays only when the word was actually added.
    playTileSound(tile);
}

void TileTapDispatcher::playTileSound(const TileEntity& tile) {
    // The spoken text is computed up front because both the recording fallback and plain speech
    // need it.
    const QString text = spokenTextOf(tile);
    // Only a recorded sound with a non-empty path tries the recording; every other tile is spoken
    // through TTS.
    if (tile.soundSource == SoundSource::recorded && tile.soundPath && !tile.soundPath->isEmpty()) {
        // A reference that would lead outside the media root is never played; the word is spoken instead.
        if (const std::optional<QString> file = recordingFilePath(deps_.media, *tile.soundPath)) {
            // The player and TTS service are passed as QPointers so the coroutine can tell, after
            // its await, whether they still exist.
            playRecordingOrSpeak(QPointer<AudioPlayer>(&deps_.audioPlayer), QPointer<TtsService>(&deps_.tts), *file,
                                 text);
            return;
        }
        consoleLine(QStringLiteral("recording of tile %1 refused or unavailable; speaking instead").arg(tile.id));
    }
    speakDetached(deps_.tts, text);
}

QCoro::Task<> TileTapDispatcher::playRecordingOrSpeak(QPointer<AudioPlayer> player, QPointer<TtsService> tts,
                                                      QString file, QString fallbackText) {
    // The file and text are by-value parameters, so they live in the coroutine frame across the
    // await. If the player is gone, neither sound nor speech happens.
    if (!player) co_return;
    auto starting = player->play(file);
    const bool started = co_await starting;
    // Not tied to the visit: a recording started before leaving for another board goes on there.
    if (!started && tts) speakDetached(*tts, fallbackText);
}

// Gives the linked board, or null when it is missing or the read failed. In both cases an error
// toast is shown if the dispatcher still exists.
QCoro::Task<BoardPtr> TileTapDispatcher::linkedBoard(QPointer<TileTapDispatcher> self, QString boardId) {
    BoardPtr board;
    // The boards a shown board links to are watched ahead (their pictures are decoded ahead through them); a
    // watch that has heard of every write so far holds what the read would give, without a turn through the
    // database's thread.
    const BoardWatch& watched = self->deps_.boards.board(boardId);
    if (watched.isCurrent()) {
        board = watched.board();
    } else {
        try {
            auto reading = self->deps_.boards.boardRepository().getBoardById(boardId);
            // A thrown read is logged and leaves board null, so it ends in the same "not found"
            // message as a missing board.
            board = co_await reading;
        } catch (...) {
            consoleLine(QStringLiteral("reading linked board failed: ") + describeError(std::current_exception()));
        }
    }
    // The read may have suspended; a dispatcher destroyed meanwhile gets neither a message nor a
    // board.
    if (!self) co_return BoardPtr{};
    if (!board) self->showMessage(AppLocalizations::of(self->deps_.screen.dialogParent()).boardLinkedNotFound(), true);
    co_return board;
}

QCoro::Task<> TileTapDispatcher::navigateToLinkedBoard(QPointer<TileTapDispatcher> self, TileEntity tile,
                                                       bool andReturn) {
    // runAction starts this only when the target id is present and non-empty.
    const QString target = *tile.navigationBoardId;
    auto checking = linkedBoard(self, target);
    const BoardPtr board = co_await checking;
    if (!self) co_return;
    const TileAction action = tile.tileAction;
    // A missing target leaves the stack and pending return untouched and only reports the tap as
    // finished.
    if (!board) {
        emit self->tapWorkFinished(action);
        co_return;
    }

    Dependencies& d = self->deps_;
    // The snapshot is taken before any push. Its size is the navigation depth for analytics, and
    // it is what the loop check searches.
    const QStringList stack = d.backStack.state();
    if (!d.inspect)
        d.analytics.boardNavigated(d.boardId, target, static_cast<int>(stack.size()), d.screen.visitDurationMs());
    // With speakOnNavigate, the tile's word is added and spoken before leaving, subject to the
    // same duplicate rule.
    if (tile.speakOnNavigate) self->addWordAndSpeak(tile);

    // From A with stack [Home], navigateAndReturn to B gives stack [Home, A] and pending return A.
    // The next word tap on B then returns to A.
    if (andReturn) {
        d.backStack.push(d.boardId);
        d.pendingReturn.set(d.boardId);
    } else {
        // Coming back to a board already on the stack closes the loop: nothing is left to go back to.
        if (stack.contains(target))
            d.backStack.clear();
        else
            d.backStack.push(d.boardId);
        // A plain link drops any return that was still pending.
        d.pendingReturn.clear();
    }
    self->autoSpaceForKeyboard(board);
    // tapWorkFinished is emitted before goToBoard, which is the last step here.
    emit self->tapWorkFinished(action);
    d.screen.goToBoard(target);
}

void TileTapDispatcher::openKeyboard() {
    // In inspect mode, or before the account's boards are known, the list is empty and the "no
    // keyboard" message is shown.
    const BoardList boards = deps_.inspect || !deps_.allBoards ? BoardList{} : deps_.allBoards();
    BoardPtr keyboard;
    // The keyboard is the first locked board in the account's order.
    for (const BoardPtr& board : boards) {
        if (board && board->isLocked) {
            keyboard = board;
            break;
        }
    }
    if (!keyboard) {
        showMessage(AppLocalizations::of(deps_.screen.dialogParent()).boardNoKeyboard(), false);
        return;
    }
    if (!deps_.inspect)
        deps_.analytics.boardNavigated(deps_.boardId, keyboard->id, static_cast<int>(deps_.backStack.depth()),
                                       deps_.screen.visitDurationMs());
    // The current board is pushed so that goBack leads back from the keyboard. The keyboard never
    // sets a pending return.
    deps_.backStack.push(deps_.boardId);
    deps_.pendingReturn.clear();
    autoSpaceForKeyboard(keyboard);
    deps_.screen.goToBoard(keyboard->id);
}

void TileTapDispatcher::autoSpaceForKeyboard(const BoardPtr& target) {
    // The board just read is used rather than a watched value, which may still be loading for a board not
    // shown before: letters typed next must start a new word either way.
    ReadingLineNotifier& line = deps_.readingLine;
    // Only a locked (keyboard) target gets the space. An empty line, or one already ending in a
    // space, is left unchanged.
    if (target && target->isLocked && !line.isEmpty() && !line.hasTrailingSpace()) line.addSpace();
}

QCoro::Task<> TileTapDispatcher::loadDynamicRowFromBoard(QPointer<TileTapDispatcher> self, TileEntity tile) {
    const QString source = *tile.navigationBoardId;
    // The source board is checked first, so a missing band source shows the same "not found"
    // message as a missing link.
    auto checking = linkedBoard(self, source);
    const BoardPtr board = co_await checking;
    if (!self) co_return;
    if (!board) {
        emit self->tapWorkFinished(tile.tileAction);
        co_return;
    }

    TileList tiles;
    bool read = false;
    try {
        auto reading = self->deps_.boards.tileRepository().getTilesForBoard(source);
        tiles = co_await reading;
        read = true;
    } catch (...) {
        consoleLine(QStringLiteral("reading the band's tiles failed: ") + describeError(std::current_exception()));
    }
    if (!self) co_return;
    if (read) {
        // The row count comes from the shown board's watch; when that watch holds no board,
        // fillFromBoard receives nullopt.
        const BoardPtr& shown = self->deps_.boards.board(self->deps_.boardId).board();
        self->deps_.dynamicRow.fillFromBoard(tiles, shown ? std::optional<int>(shown->gridRows) : std::nullopt);
    }
    // A failed tile read leaves the dynamic row unchanged but still reports the tap as finished.
    emit self->tapWorkFinished(tile.tileAction);
}

void TileTapDispatcher::startEffect(const TileEntity& tile) {
    const std::optional<GameEffectKind> kind = effectKindOf(tile.tileAction);
    if (!kind) return;
    GameEffectRequest request{.kind = *kind};
    if (effectTakesTile(*kind)) request.tile = tile;

    // The label follows the UI language; the speech service picks the voice from its script.
    QPointer<TtsService> tts(&deps_.tts);
    if (*kind == GameEffectKind::diceRoll) {
        // bounded(1, 7) excludes its upper bound, so the die falls on 1 to 6. The Options hook
        // replaces it for a fixed roll.
        request.diceValue =
            options_.rollDie ? options_.rollDie() : static_cast<int>(QRandomGenerator::global()->bounded(1, 7));
        // The label is computed now and captured by value. onResult speaks it when the effect
        // shows its result, and only if TTS still exists.
        const QString label = diceLabel(uiLanguage(), request.diceValue);
        request.onResult = [tts, label] {
            if (tts) speakDetached(*tts, label);
        };
    } else if (*kind == GameEffectKind::coinToss) {
        // bounded(2) gives 0 or 1, and 0 is heads.
        request.heads = options_.tossCoin ? options_.tossCoin() : QRandomGenerator::global()->bounded(2) == 0;
        const QString label = coinLabel(uiLanguage(), request.heads);
        request.onResult = [tts, label] {
            if (tts) speakDetached(*tts, label);
        };
    }
    // The request is moved into the sink; the dispatcher keeps no part of the running effect.
    deps_.effects.start(std::move(request));
}

QCoro::Task<> TileTapDispatcher::captureTilePhoto(QPointer<TileTapDispatcher> self, TileEntity tile) {
    // Inspect mode never opens the camera, but still reports the tap as finished.
    if (self->deps_.inspect) {
        emit self->tapWorkFinished(tile.tileAction);
        co_return;
    }
    if (!self->isSupported(TileAction::openCamera)) {
        self->showMessage(AppLocalizations::of(self->deps_.screen.dialogParent()).boardActionNotAvailable(), false);
        emit self->tapWorkFinished(tile.tileAction);
        co_return;
    }
    std::optional<QString> photo;
    try {
        // The Options hook replaces the media service's local-only capture.
        auto taking = self->options_.takePhoto ? self->options_.takePhoto(tile.id)
                                               : self->deps_.media.takeLocalOnlyPhoto(tile.id);
        photo = co_await taking;
    } catch (...) {
        consoleLine(QStringLiteral("taking a photo failed: ") + describeError(std::current_exception()));
    }
    if (!self) co_return;
    // No photo (cancelled or failed) leaves the tile unchanged. Otherwise a copy is saved with a
    // custom image, the photo's path and the clock's time.
    if (photo) {
        const TileEntity changed = tile.copyWith(
            {.imageSource = ImageSource::custom, .imagePath = *photo, .updatedAt = self->deps_.clock.now()});
        try {
            auto saving = self->deps_.boards.tileRepository().updateTile(changed);
            co_await saving;
        } catch (...) {
            consoleLine(QStringLiteral("saving the photo failed: ") + describeError(std::current_exception()));
        }
        if (!self) co_return;
    }
    emit self->tapWorkFinished(tile.tileAction);
}

QCoro::Task<> TileTapDispatcher::runSystemAction(QPointer<TileTapDispatcher> self, TileEntity tile) {
    const TileAction action = tile.tileAction;
    if (!self->isSupported(action)) {
        self->showMessage(AppLocalizations::of(self->deps_.screen.dialogParent()).boardActionNotAvailable(), false);
        emit self->tapWorkFinished(action);
        co_return;
    }
    // In guided mode the system action is replaced by the guided-mode dialog. The tap is reported
    // finished only after that dialog closes.
    auto asking = self->deps_.guidedMode.isActive();
    const bool guided = co_await asking;
    if (!self) co_return;
    if (guided) {
        auto dialog = showGuidedModeDialog(self->deps_.screen.dialogParent());
        co_await dialog;
        if (self) emit self->tapWorkFinished(action);
        co_return;
    }

    // The target comes from a board, possibly another account's: the service opens only web addresses and
    // allow-listed links, never files, scripts or an app's own scheme.
    const QString target = tile.actionTarget.value_or(QString());
    bool opened = false;
    SystemActionsService& system = self->deps_.systemActions;
    if (action == TileAction::openApp) {
        auto opening = system.openApp(target);
        opened = co_await opening;
    } else if (action == TileAction::openUrl) {
        auto opening = system.openUrl(target);
        opened = co_await opening;
    } else {
        auto opening = system.goToHomeScreen();
        opened = co_await opening;
    }
    if (!self) co_return;
    // A false result from the service shows the "could not open" toast; the tap is still reported
    // as finished.
    if (!opened) self->showMessage(AppLocalizations::of(self->deps_.screen.dialogParent()).boardCouldNotOpen(), false);
    emit self->tapWorkFinished(action);
}

void TileTapDispatcher::showMessage(const QString& text, bool isError) {
    // isError selects the error toast; otherwise the toast is informational.
    deps_.screen.showMessage(text, isError ? ToastType::error : ToastType::info);
}

AppLanguage TileTapDispatcher::uiLanguage() const {
    // The UI language is the one the localization reports for the screen's dialog parent.
    return AppLocalizations::of(deps_.screen.dialogParent()).language();
}

bool TileTapDispatcher::isSupported(TileAction action) const {
    // Support depends on the Options platform and web flag, not on the running device.
    return isTileActionSupported(action, options_.platform, options_.isWeb);
}

}  // namespace tovaka
