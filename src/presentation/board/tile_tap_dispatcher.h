#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/board_repository.h"
#include "domain/services/tile_action_support.h"

namespace tovaka {

class AnalyticsService;
class AudioPlayer;
class BoardNavigationStackNotifier;
class BoardScreenActions;
class BoardWatches;
class Clock;
class DynamicRowNotifier;
class GameEffectsSink;
class GuidedModeService;
class MediaStorageService;
class PendingReturnBoard;
class ReadingLineNotifier;
class SystemActionsService;
class TtsService;

// Everything a tile does when it is tapped in the board player: one dispatcher per board visit, owned by the
// board screen. Speaks words and recordings, builds the reading line, follows links with the back stack and the
// one-tap return, opens the keyboard board, fills the dynamic row band, hands game effects to the visit's
// effects and runs the few actions that leave the program. Never reports a failure to its caller.
class TileTapDispatcher : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        BoardScreenActions& screen;
        QString boardId;
        bool inspect = false;
        // The watches and repositories of the screen's mode (the inspection ones in inspect mode).
        BoardWatches& boards;
        ReadingLineNotifier& readingLine;
        BoardNavigationStackNotifier& backStack;
        PendingReturnBoard& pendingReturn;
        DynamicRowNotifier& dynamicRow;
        TtsService& tts;
        AudioPlayer& audioPlayer;
        MediaStorageService& media;
        AnalyticsService& analytics;
        SystemActionsService& systemActions;
        GuidedModeService& guidedMode;
        GameEffectsSink& effects;
        const Clock& clock;
        // The user setting; false while the settings are not loaded.
        std::function<bool()> preventConsecutiveDuplicates;
        // The current list of all boards of the account, in its order; empty while not loaded.
        std::function<BoardList()> allBoards;
    };

    struct Options {
        DevicePlatform platform = runningPlatform();
        bool isWeb = false;
        // 1 to 6; null: uniformly random.
        std::function<int()> rollDie{};
        // null: a fair coin.
        std::function<bool()> tossCoin{};
        // A camera photo for the tile, stored as local-only media; null: MediaStorageService::takeLocalOnlyPhoto.
        // Not a coroutine lambda with captures: it may be gone before its coroutine resumes.
        std::function<QCoro::Task<std::optional<QString>>(QString tileId)> takePhoto{};
    };

    // The collaborators must outlive the dispatcher.
    TileTapDispatcher(Dependencies dependencies, Options options, QObject* parent = nullptr);
    explicit TileTapDispatcher(Dependencies dependencies, QObject* parent = nullptr);

    // The whole dispatch of one tap; what continues asynchronously (link checks, effects, system actions)
    // goes on after it returns.
    void handleTileTap(const TileEntity& tile);

    // The eight actions after which a pending return is taken: addWord, addLetter, backspace,
    // playReadingLine, clearReadingLine, deleteLastWord, goHome and goBack (the last two clear it themselves).
    static bool takesPendingReturn(TileAction action);
    // The spoken result of a die (1 to 6) and of a coin, in the UI language.
    static QString diceLabel(AppLanguage language, int value);
    static QString coinLabel(AppLanguage language, bool heads);

signals:
    // An asynchronous part of a tap has ended (navigation, band, camera, system action), whatever its outcome.
    void tapWorkFinished(tovaka::TileAction action);

private:
    void runAction(const TileEntity& tile);
    void addWordAndSpeak(const TileEntity& tile);
    void playTileSound(const TileEntity& tile);
    void openKeyboard();
    void autoSpaceForKeyboard(const BoardPtr& target);
    void startEffect(const TileEntity& tile);
    void showMessage(const QString& text, bool isError);
    AppLanguage uiLanguage() const;
    bool isSupported(TileAction action) const;

    static QCoro::Task<> navigateToLinkedBoard(QPointer<TileTapDispatcher> self, TileEntity tile, bool andReturn);
    static QCoro::Task<BoardPtr> linkedBoard(QPointer<TileTapDispatcher> self, QString boardId);
    static QCoro::Task<> loadDynamicRowFromBoard(QPointer<TileTapDispatcher> self, TileEntity tile);
    static QCoro::Task<> captureTilePhoto(QPointer<TileTapDispatcher> self, TileEntity tile);
    static QCoro::Task<> runSystemAction(QPointer<TileTapDispatcher> self, TileEntity tile);
    static QCoro::Task<> playRecordingOrSpeak(QPointer<AudioPlayer> player, QPointer<TtsService> tts, QString file,
                                              QString fallbackText);

    Dependencies deps_;
    Options options_;
};

}  // namespace tovaka
