#pragma once

#include <functional>
#include <memory>

#include "presentation/widgets/tile_picture_services.h"

namespace tovaka {

class AllBoardsState;
class AnalyticsService;
class AppIcons;
class AppRouter;
class AssetBundle;
class AudioPlayer;
class BoardNavigationStackNotifier;
class BoardWatches;
class CategoryColors;
class Clock;
class DynamicRowNotifier;
class GuidedModeService;
class HelpBubble;
class HomeLockState;
class LinkedBoardPrefetch;
class MagnifierNotifier;
class MediaStorageService;
class NeutralTextLanguage;
class PendingReturnBoard;
class PinLockGate;
class ReadingLineNotifier;
class SystemActionsService;
class TovakaApiClient;
class TtsService;
class UserSettingsState;
class WordTilePool;

// What the board screen works with. The wiring fills it per visit; every referenced object outlives the screen.
struct BoardScreenServices {
    // The account's boards, or the inspection store's in inspect mode.
    BoardWatches& boardWatches;
    ReadingLineNotifier& readingLine;
    BoardNavigationStackNotifier& backStack;
    PendingReturnBoard& pendingReturn;
    DynamicRowNotifier& dynamicRow;
    MagnifierNotifier& magnifier;
    HomeLockState& homeLock;
    PinLockGate& pinLock;
    HelpBubble& helpBubble;
    TtsService& tts;
    AudioPlayer& audioPlayer;
    MediaStorageService& mediaStorage;
    AnalyticsService& analytics;
    SystemActionsService& systemActions;
    GuidedModeService& guidedMode;
    UserSettingsState& userSettings;
    AllBoardsState& allBoards;
    CategoryColors& categoryColors;
    NeutralTextLanguage& neutralTextLanguage;
    const AppIcons& icons;
    AppRouter& router;
    const Clock& clock;
    const AssetBundle& assets;
    TovakaApiClient& apiClient;
    TilePictureServices pictures;
    // A player of its own for each effect sound; empty: effects play silently.
    std::function<std::unique_ptr<AudioPlayer>()> createEffectSoundPlayer{};
    // Starts a full sync of the signed-in account's boards, where sync exists; empty or a no-op otherwise.
    std::function<void()> requestSync{};
    // Tile widgets handed from one visit to the next; null: each visit builds its own.
    WordTilePool* tilePool = nullptr;
    // Decodes the pictures of the boards a shown board links to; null: nothing is decoded ahead.
    LinkedBoardPrefetch* prefetch = nullptr;
};

}  // namespace tovaka
