/*
 * Builds the services behind the board editor's AI assistant. `makeAiEditServices` creates the
 * backend editor, the edit store and the executor once from the composition root, and the executor
 * commits its writes through that store. `aiChatServicesFor` gathers one chat's dependencies from
 * those long-lived services and the providers. `aiChatOpenerFor` returns a callback that reuses or
 * creates one chat session per board under an editor's body. The lambdas capture raw pointers into
 * `AppProviders`, so the providers must outlive every store, executor and chat session built here.
 */
#include "wiring/ai_chat_wiring.h"

#include <QPixmap>
#include <QWidget>

#include "core/utils/text_script.h"
#include "data/repositories/word_overrides.h"
#include "data/services/auth_service.h"
#include "data/services/backend_board_editor.h"
#include "data/services/board_edit_executor.h"
#include "data/services/board_edit_store.h"
#include "domain/repositories/user_settings_repository.h"
#include "platform/asset_bundle.h"
#include "platform/motion_preference.h"
#include "presentation/board_edit/ai_chat/ai_chat_session.h"
#include "wiring/app_providers.h"

namespace tovaka {

namespace {

const QString kMascotAsset = QStringLiteral("assets/images/mascout.png");

// Reads the saved settings asynchronously and answers whether this device keeps new boards local.
// The store gets this as a callback rather than a fixed value, so the setting is read when the
// store asks.
QCoro::Task<bool> newBoardsStayLocal(UserSettingsRepository* repository) {
    auto reading = repository->getSettings();
    const UserSettings settings = co_await reading;
    co_return settings.localOnlyDevice;
}

}  // namespace

AiEditServices::AiEditServices() = default;
AiEditServices::~AiEditServices() = default;

std::unique_ptr<AiEditServices> makeAiEditServices(AppProviders& p) {
    auto services = std::make_unique<AiEditServices>();
    services->editor = std::make_unique<BackendBoardEditor>(p.apiClient());
    AuthService* auth = &p.auth();
    UserSettingsRepository* settings = &p.userSettingsRepository();
    services->store = std::make_unique<BoardEditStore>(
        p.tileDao(), p.undoRedo(), *p.environment().clock,
        BoardEditStore::Options{.activeAccount = [auth]() -> std::optional<QString> {
                                    // Null while signed out, otherwise the session's user id. It
                                    // is read at each call, so a sign-in or sign-out after
                                    // construction is followed.
                                    return auth->session() ? auth->session()->userId() : std::nullopt;
                                },
                                .newBoardsLocalOnly = [settings] { return newBoardsStayLocal(settings); },
                                .idMap = &p.idMap(),
                                .concepts = &p.concepts()});
    // The commit lambda below captures this raw pointer. `executor` is declared after `store` in
    // `AiEditServices`, so the executor is destroyed first and never outlives the store it commits
    // to.
    BoardEditStore* store = services->store.get();
    WordOverrides* overrides = &p.wordOverrides();
    const NeutralTextLanguage* neutral = &p.neutralTextLanguage();
    AppProviders* providers = &p;
    services->executor = std::make_unique<BoardEditExecutor>(BoardEditExecutor::Collaborators{
        .boards = p.boards(),
        .tiles = p.tiles(),
        .images = p.aacImageProvider(),
        .uuids = *p.environment().uuids,
        .nikudFor = [overrides](QString word,
                                QString category) { return overrides->nikudFor(std::move(word), std::move(category)); },
        .wordLanguage =
            [neutral, providers](const QStringList& words) {
                // An empty word list gives nothing to judge a language by, so the interface
                // language is used. Otherwise the language is worked out from the words with the
                // neutral-text rules and returned by its stored name.
                if (words.isEmpty()) return providers->uiLanguageCode();
                return storedName(boardLanguageOf(words, *neutral));
            },
        .commit = [store](BoardEditWrites writes) { return store->commit(std::move(writes)); }});
    return services;
}

AiChatServices aiChatServicesFor(AppProviders& p, std::optional<QString> workspace) {
    AuthService* auth = &p.auth();
    // If the asset can't be read or decoded, the mascot stays a null pixmap and the chat still
    // opens with it.
    QPixmap mascot;
    if (const std::optional<QByteArray> bytes = p.environment().assets->readBytes(kMascotAsset))
        mascot.loadFromData(*bytes);
    return AiChatServices{
        .editor = p.aiEdit().editor.get(),
        .executor = p.aiEdit().executor.get(),
        .boards = p.boards(),
        .tiles = p.tiles(),
        .userSettings = p.userSettings(),
        .analytics = p.analytics(),
        .neutralText = p.neutralTextLanguage(),
        .icons = &p.icons(),
        .mascot = mascot,
        .activeAccount = [auth]() -> std::optional<QString> {
            return auth->session() ? auth->session()->userId() : std::nullopt;
        },
        .workspace = std::move(workspace),
        .reduceMotion = [motion =
                             p.environment().motionPreference] { return motion != nullptr && motion->reduceMotion(); }};
}

std::function<void(const QString&, QWidget*, QWidget*)> aiChatOpenerFor(AppProviders& p,
                                                                        std::optional<QString> workspace) {
    AppProviders* providers = &p;
    return [providers, workspace](const QString& boardId, QWidget* anchor, QWidget* body) {
        // Without a body there is nothing to parent a session to, so the call does nothing.
        if (!body) return;
        AiChatSession* session = nullptr;
        // Only the body's direct children are searched, matched on the `boardId` property set
        // below. A board's chat that already exists is reused with its conversation. If several
        // matched, the last one found would win.
        for (AiChatSession* existing : body->findChildren<AiChatSession*>(QString(), Qt::FindDirectChildrenOnly))
            if (existing->property("boardId").toString() == boardId) session = existing;
        if (!session) {
            // The body parents the new session, so it lives and dies with that editor. Services
            // are cut freshly for each new session.
            session = new AiChatSession(aiChatServicesFor(*providers, workspace), boardId, body);
            session->setProperty("boardId", boardId);
        }
        session->open(anchor);
    };
}

}  // namespace tovaka
