#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "domain/entities/board_entity.h"
#include "domain/entities/enums.h"
#include "presentation/board_creation/board_create_state.h"
#include "presentation/board_creation/board_creation.h"
#include "presentation/home/board_preview.h"

class QWidget;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardRepository;
class CategoryColors;
class Clock;
class GuidedModeService;
class HelpBubble;
class HomeBoardList;
class HomeUiState;
class NeutralTextLanguage;
class PatientsState;
class PromptDictationService;
class UserSettingsState;
class UuidGenerator;

// What the AI mode hands over when the user presses Create and the board language is settled.
struct AiCreateRequest {
    QString prompt{};  // trimmed; may be empty when a photo is attached
    AppLanguage language = AppLanguage::he;
    std::optional<CreatePhoto> photo{};
    bool animatedTiles = false;
    int columns = BoardCreateState::kDefaultColumns;
    int rows = BoardCreateState::kDefaultRows;
    QString name{};  // trimmed; empty: the generated names stay
    QString backgroundColor{};
    bool showReadingLine = true;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    bool isTemplate = false;
    CreateWorkspace workspace{};
};

// The creation screen's side of an AI run: the run gives every board it stores to `prepareBoard` (the workspace
// markers) and, after success, the first board to `afterCreate` (push and open it in the editor), which does
// nothing once the screen is gone. `isShown` tells whether the screen still is.
struct AiCreateHandoff {
    std::function<BoardEntity(BoardEntity)> prepareBoard{};
    std::function<void(QString boardId)> afterCreate{};
    std::function<bool()> isShown{};
};

// What the form of the creation screen gives a board made from an import.
struct ImportFormValues {
    QString name{};  // trimmed; empty: the name read from the photo
    QString backgroundColor{};
    bool showReadingLine = true;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    bool isTemplate = false;
    CreateWorkspace workspace{};
};

// A reading of a photo: the board it shows, or the message to show instead.
struct ImportReading {
    std::optional<ImportPreviewBoard> board{};
    QString error{};
};

// A board stored from an import, or the message to show instead.
struct ImportCreation {
    std::optional<QString> boardId{};
    QString error{};
};

// The creation screen's services. Every referenced object must outlive the screen. The std::function members
// marked as seams are filled by the wiring from the neighbouring parts that own them; a seam left empty makes its
// control say that the service is not available.
struct BoardCreateServices {
    BoardRepository& boards;
    AnalyticsService& analytics;
    const AppIcons& icons;
    HelpBubble& helpBubble;
    const NeutralTextLanguage& neutral;
    UuidGenerator& uuids;
    const Clock& clock;
    // The live list of the account's templates.
    HomeBoardList& templates;
    // Developer mode (the import card).
    HomeUiState& homeUi;
    // The patients of a therapist: the workspace's e-mail when the location did not give it.
    PatientsState* patients = nullptr;
    // Miniatures of the templates.
    BoardPreviewServices previews;
    PromptDictationService& dictation;
    const UserSettingsState& settings;
    // The category colours of the words in an import preview.
    const CategoryColors* categoryColors = nullptr;
    // Replaces the shown location.
    std::function<void(QString location)> go{};
    // Sends a board to the backend a little later, when someone is signed in.
    std::function<void(QString boardId)> pushBoard{};
    // Photos for the AI and the import: from the camera or the gallery; none when the user backs out or it fails.
    std::function<QCoro::Task<std::optional<CreatePhoto>>(bool camera)> pickPhoto{};
    GuidedModeService* guidedMode = nullptr;
    std::function<void()> closeApplication{};

    // Seam: the languages a prompt is written in (Hebrew, Arabic, English by their letters).
    std::function<QList<AppLanguage>(const QString& prompt)> promptLanguages{};
    // Seam: the board language of the last successful AI run; none when nothing was stored.
    std::function<QCoro::Task<std::optional<AppLanguage>>()> loadLastAiLanguage{};
    // Seam: runs the AI generation with its overlay, stores the boards and moves on through the hand-off.
    std::function<void(QWidget* screen, AiCreateRequest request, AiCreateHandoff handoff)> runAiCreation{};
    // Seam: lets the user pick own boards and sends them to the workspace's patient; true when they were sent.
    std::function<QCoro::Task<bool>(QWidget* screen, QString workspaceId, std::optional<QString> email)>
        copyToPatient{};
    // Seam: reads the board in a photo.
    std::function<QCoro::Task<ImportReading>(CreatePhoto photo)> readBoardPhoto{};
    // Seam: stores the board read from a photo with its tiles.
    std::function<QCoro::Task<ImportCreation>(ImportPreviewBoard board, ImportFormValues form)> createFromImport{};
};

}  // namespace tovaka
