#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "data/services/backend_board_generator.h"
#include "data/services/board_set_progress.h"
#include "data/services/media_storage_service.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/stored_colors.h"
#include "domain/entities/user_settings.h"
#include "domain/repositories/board_repository.h"
#include "presentation/widgets/toast_view.h"

namespace tovaka {

class AiBoardLanguageStore;
class AnalyticsService;
class AnimatedTileMatcher;
class AppLocalizations;
class BoardSetMaterializer;
class TileRepository;

// The two values a run feeds its overlay: the progress of the set, and the latest action for the ticker.
class AiRunFeed : public QObject {
    Q_OBJECT
public:
    const BoardSetProgress& progress() const { return progress_; }
    const std::optional<QString>& action() const { return action_; }

    void setProgress(BoardSetProgress progress);
    // A text equal to the current one changes nothing.
    void setAction(const QString& action);

signals:
    void progressChanged();
    void actionChanged();

private:
    BoardSetProgress progress_;
    std::optional<QString> action_;
};

// What the creation screen asks an AI run for.
struct AiCreationRequest {
    // Trimmed; may be empty when a photo is attached.
    QString prompt;
    // The effective board language, after the language question.
    AppLanguage language = AppLanguage::he;
    std::optional<PickedImage> photo;
    bool animatedTiles = false;
    int columns = 6;
    int rows = 5;
    // The name field of the screen; blank leaves the main board the backend's name.
    QString boardName;
    QString backgroundColor = stored_colors::boardBackground;
    bool showReadingLine = true;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    bool isTemplate = false;
    // The patient workspace the boards are made in: links may then only point to that patient's boards.
    std::optional<QString> workspaceRecipientId;
    // The screen's workspace markers, applied to every new board before it is saved.
    std::function<BoardEntity(BoardEntity)> prepareBoard;
};

// Animated pictures for a run: the words to lean on and the matcher that finds a clip for a tile.
struct AnimatedSupport {
    std::shared_ptr<const AnimatedTileMatcher> matcher;
    QStringList words;
};

// The services a run uses. The std::function members are seams the composition root fills.
struct AiCreationServices {
    BoardGeneratorService* generator = nullptr;
    BoardSetMaterializer* materializer = nullptr;
    BoardRepository* boards = nullptr;
    TileRepository* tiles = nullptr;
    AiBoardLanguageStore* languageStore = nullptr;
    // Null: no analytics.
    AnalyticsService* analytics = nullptr;
    std::function<const AppLocalizations&()> texts;
    // The user settings when they are loaded (the profile goes to the backend), else none.
    std::function<std::optional<UserSettings>()> currentSettings;
    // Asks sync to push a board (debounced by sync itself).
    std::function<void(const QString& boardId)> pushBoard;
    // The animated pictograms of a language ("he", "ar", "en"); may fail or give nothing, and the run then goes
    // on without animations.
    std::function<QCoro::Task<AnimatedSupport>(QString language)> loadAnimated;
};

// What the creation screen lends a run: its state, the overlay and toasts, and the step after creation.
struct AiCreationHost {
    // The creation screen is still shown.
    std::function<bool()> isOpen;
    // Opens the loading overlay over the feed; onCancel is the overlay's Cancel.
    // The feed is shared so that it outlives an overlay that went before the run ended (its screen went away).
    std::function<void(std::shared_ptr<AiRunFeed> feed, const QString& message, std::function<void()> onCancel)>
        showOverlay;
    // Closes the overlay that showOverlay opened, and nothing else: the run calls it on every way out, also once
    // the screen has gone, and on Cancel.
    std::function<void()> dismissOverlay;
    // No duration: the toast's default time.
    std::function<void(const QString& text, ToastType type, std::optional<std::chrono::milliseconds> duration)>
        showToast;
    // Pushes the first board and opens it in the board editor.
    std::function<void(const QString& firstBoardId)> afterCreate;
};

enum class AiCreationOutcome {
    created,       // the boards were saved and the first one handed to afterCreate
    failed,        // nothing is left; analytics sent and, while the screen is open, a toast shown
    cancelled,     // nothing is left and nothing is said
    screenClosed,  // the screen went away during the run; saved boards stay
};

// One AI creation: generation with live progress, saving, analytics, sync and the move to the first board.
// Cancel and every failure leave no board behind.
QCoro::Task<AiCreationOutcome> runAiCreation(AiCreationServices services, AiCreationHost host,
                                             AiCreationRequest request);

// The boards a set may link to: outside a workspace every own board, inside one that patient's boards; no
// folders, deleted boards, templates or blank names; at most 40. A failed lookup gives none.
QCoro::Task<std::vector<LinkableBoard>> linkableBoardsFor(BoardRepository& boards,
                                                          std::optional<QString> workspaceRecipientId);

}  // namespace tovaka
