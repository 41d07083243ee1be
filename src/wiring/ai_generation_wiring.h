#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "data/services/backend_board_importer.h"
#include "presentation/ai_generation/ai_creation_run.h"

class QWidget;

namespace tovaka {

class AppProviders;
class BackendBoardGenerator;
class BoardSetMaterializer;
class ImportedBoardWriter;

// The AI generation services of the composition root, built on first use.
class AiGenerationProviders {
public:
    explicit AiGenerationProviders(AppProviders& providers);
    ~AiGenerationProviders();
    AiGenerationProviders(const AiGenerationProviders&) = delete;
    AiGenerationProviders& operator=(const AiGenerationProviders&) = delete;

    BoardGeneratorService& generator();
    BoardImporterService& importer();
    BoardSetMaterializer& materializer();
    ImportedBoardWriter& importWriter();
    AiBoardLanguageStore& languageStore();

private:
    AppProviders& providers_;
    std::unique_ptr<BackendBoardGenerator> generator_;
    std::unique_ptr<BackendBoardImporter> importer_;
    std::unique_ptr<BoardSetMaterializer> materializer_;
    std::unique_ptr<ImportedBoardWriter> importWriter_;
    std::unique_ptr<AiBoardLanguageStore> languageStore_;
};

// The services of an AI run, cut from the composition root.
AiCreationServices aiCreationServicesFor(AppProviders& providers);

// A host over a creation screen: the loading overlay over its window, toasts on it, `afterCreate` for the first
// board (the screen pushes it and opens it in the editor). The screen counts as open while the widget lives and
// is visible.
AiCreationHost aiCreationHostFor(QWidget* screen, AppProviders& providers,
                                 std::function<void(const QString& firstBoardId)> afterCreate);

// The creation screen's "Create with AI": the whole run, from the overlay to the first board.
QCoro::Task<AiCreationOutcome> runAiCreationFrom(QWidget* screen, AppProviders& providers, AiCreationRequest request,
                                                 std::function<void(const QString& firstBoardId)> afterCreate);

// The creation screen's "Create board from preview": the board and its tiles of a photo that was read; `board` is
// the new board as the screen builds it. Gives the new board's id; a failure leaves no board.
QCoro::Task<QString> createBoardFromImport(AppProviders& providers, ImportedBoard imported, BoardEntity board);

}  // namespace tovaka
