#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tovaka {

class AppProviders;
class BackendBoardEditor;
class BoardEditExecutor;
class BoardEditStore;
struct AiChatServices;

// The AI edit services of the composition root, built once and kept as long as the program.
struct AiEditServices {
    std::unique_ptr<BackendBoardEditor> editor;
    std::unique_ptr<BoardEditStore> store;
    std::unique_ptr<BoardEditExecutor> executor;

    AiEditServices();
    ~AiEditServices();
};

// Built from the providers' database, backend client, catalog and settings (which must already exist).
std::unique_ptr<AiEditServices> makeAiEditServices(AppProviders& providers);

// What the editor's AI chat uses, over the providers; `workspace` is the patient of a workspace visit.
AiChatServices aiChatServicesFor(AppProviders& providers, std::optional<QString> workspace);

// The board editor's AI assistant (BoardEditScreenServices::openAiChat): opens the chat of the editor whose body
// is `body`, under the AI tool button `anchor`. The chat lives as long as that editor, so a reopened chat goes on
// where it was closed.
std::function<void(const QString& boardId, QWidget* anchor, QWidget* body)> aiChatOpenerFor(
    AppProviders& providers, std::optional<QString> workspace = std::nullopt);

}  // namespace tovaka
