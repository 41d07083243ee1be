#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/util/timestamp.h"
#include "presentation/board/board_screen_actions.h"
#include "presentation/board/board_screen_services.h"

class QLabel;
class QVariantAnimation;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tovaka {

class BoardWatch;
class BoardTilesWatch;
class BoardWatches;
class EditGate;
class GameEffectsController;
class GameEffectsHost;
class ReadingLine;
class ReadingLinePlayback;
class TileGrid;
class TileTapDispatcher;
struct WordTileStyle;

// Where a board screen was opened from.
struct BoardScreenRoute {
    QString boardId;
    // The patient workspace being previewed.
    std::optional<QString> workspace;
    bool inspect = false;
    // Inspect mode: the account whose boards are inspected.
    std::optional<QString> uid;
};

// The communication screen: one board's grid, its reading line and band, the taps, and the ways to other boards,
// back, home and into the editor. One screen per visit to one board; what outlives a visit (the sentence, the
// back stack, the band, the magnifier) lives in the program-wide state of the composition root.
class BoardScreen : public QWidget, public BoardScreenActions {
    Q_OBJECT
public:
    BoardScreen(BoardScreenServices services, BoardScreenRoute route, QWidget* parent = nullptr);
    ~BoardScreen() override;

    const BoardScreenRoute& route() const { return route_; }
    ReadingLine* readingLine() const { return readingLine_; }
    TileGrid* grid() const { return grid_; }
    GameEffectsController& effects() const { return *effects_; }
    // Null until the visit's first effect.
    GameEffectsHost* effectsHost() const { return effectsHost_; }
    EditGate& editGate() const { return *gate_; }
    TileTapDispatcher& dispatcher() const { return *dispatcher_; }
    // The round home/back button shown when the board hides its reading line.
    QToolButton* floatingHomeButton() const { return floatingHome_; }
    QColor backgroundColor() const { return background_; }
    // What the screen shows: "loading", "failed", "deleted" or "board".
    QString stateName() const;

    // BoardScreenActions
    void goToBoard(const QString& boardId) override;
    void navigateBack() override;
    void goHome() override;
    void speakReadingLine() override;
    void openEditor() override;
    void showMessage(const QString& text, ToastType type) override;
    qint64 visitDurationMs() const override;
    QWidget* dialogParent() override { return this; }
    QWidget* editButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void buildStateViews();
    void buildBoardView();
    void buildEffectsHost();
    QWidget* boardPage() const;
    void buildFloatingHome();
    void connectReadingLine();
    void buildViewOnlyChip();
    void onBoardChanged();
    void onTilesChanged();
    void applySettings();
    void updateBackground();
    void updateReadingLine();
    void updateGrid();
    void letTilesIn();
    void updateFloatingHome();
    void placeOverlays();
    void markCompleteFrame();
    // The board with every tile and every picture as it will stay.
    bool isBoardCompletelyShown() const;
    void prefetchLinkedBoards();
    void retranslate();
    std::shared_ptr<const WordTileStyle> makeTileStyle() const;
    QString homeTarget() const;
    void copyToSelf();
    static QCoro::Task<void> runCopyToSelf(QPointer<BoardScreen> self, QString boardId, QString boardName);

    BoardScreenServices s_;
    BoardScreenRoute route_;
    BoardWatch* board_ = nullptr;
    BoardTilesWatch* tiles_ = nullptr;
    QPointer<BoardWatch> colorBoard_;
    Timestamp enteredAt_;
    bool boardOpenedSent_ = false;
    bool speechRateApplied_ = false;
    double lastSpeed_ = -1;
    bool keepSpeechOnDispose_ = false;
    bool leavingForBoard_ = false;
    bool copyBusy_ = false;
    QColor background_;

    std::unique_ptr<GameEffectsController> effects_;
    GameEffectsHost* effectsHost_ = nullptr;
    std::unique_ptr<TileTapDispatcher> dispatcher_;
    std::unique_ptr<EditGate> gate_;
    ReadingLinePlayback* playback_ = nullptr;

    QStackedLayout* states_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QLabel* failedView_ = nullptr;
    QWidget* deletedView_ = nullptr;
    QLabel* deletedTitle_ = nullptr;
    QLabel* deletedHint_ = nullptr;
    QPushButton* deletedBack_ = nullptr;
    QWidget* boardView_ = nullptr;
    ReadingLine* readingLine_ = nullptr;
    QWidget* gridArea_ = nullptr;
    QStackedLayout* gridStates_ = nullptr;
    QWidget* tilesLoading_ = nullptr;
    QLabel* tilesFailed_ = nullptr;
    TileGrid* grid_ = nullptr;
    QToolButton* floatingHome_ = nullptr;
    QWidget* viewOnlyChip_ = nullptr;
    QLabel* viewOnlyLabel_ = nullptr;
    QToolButton* copyButton_ = nullptr;
    // The visit's entry and exit: the content fades in from the background colour, and out before going home.
    QWidget* fade_ = nullptr;
    QVariantAnimation* entry_ = nullptr;
    QElapsedTimer entryClock_;
    qreal entryValue_ = 0;
    bool leavingHome_ = false;
    bool completeFrameMarked_ = false;
    bool tilesHeld_ = true;
    bool gridPending_ = false;
};

}  // namespace tovaka
