/*
 * Runs one AI board creation as a coroutine and reports how it ended. runAiCreation opens the
 * host's overlay over a shared AiRunFeed and looks up the boards the set may link to through
 * linkableBoardsFor. It can also load animated words before it starts the generator, whose
 * callbacks write progress into the feed. The materializer then saves the boards, and each saved
 * id is collected as it arrives. A RunState shared with the overlay's Cancel carries the cancel
 * flag, which is checked after generation and after saving. Every path that does not end in
 * `created` or `screenClosed` deletes the boards saved so far and closes the overlay once.
 */
#include "presentation/ai_generation/ai_creation_run.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_service.h"
#include "data/services/board_set_materializer.h"
#include "data/services/prompt_languages.h"
#include "data/services/reply_limits.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

// Emits on every call, even for an unchanged value: each generator callback makes a fresh
// snapshot, and the overlay's refresh runs on each one.
void AiRunFeed::setProgress(BoardSetProgress progress) {
    progress_ = std::move(progress);
    emit progressChanged();
}

void AiRunFeed::setAction(const QString& action) {
    // The overlay adds a ticker entry on every actionChanged, so skipping an equal text keeps the
    // same word from showing up twice in a row.
    if (action_ == action) return;
    action_ = action;
    emit actionChanged();
}

namespace {

// Caps the list of existing boards sent to the generator. It is counted after filtering, so it
// holds up to 40 usable boards in repository order.
constexpr std::size_t kMaxLinkableBoards = 40;
// Quota messages carry a reset date, so their toast stays longer than the default.
constexpr std::chrono::milliseconds kQuotaToastTime{6000};

// Signals the first answer of a watch.
class FirstAnswer : public QObject {
    Q_OBJECT
signals:
    void arrived();
};

// Turns a live watch into a one-shot read: the first list or the first error ends the wait. The
// subscription is held in a local, so it lives until the coroutine returns.
QCoro::Task<BoardList> firstManagedBoards(BoardRepository& boards, QString recipientId) {
    FirstAnswer gate;
    std::optional<BoardList> value;
    std::exception_ptr error;
    const auto subscription = boards.watchManagedBoardsForRecipient(recipientId)
                                  .subscribe(
                                      [&](const BoardList& list) {
                                          // Only the first answer counts; any later emission of
                                          // the watch before the coroutine returns is ignored.
                                          if (value || error) return;
                                          value = list;
                                          emit gate.arrived();
                                      },
                                      [&](std::exception_ptr e) {
                                          if (value || error) return;
                                          error = e;
                                          emit gate.arrived();
                                      });
    // The watch may answer synchronously inside subscribe. The signal has then already fired, and
    // awaiting it would wait forever, so the wait happens only when nothing has arrived yet.
    if (!value && !error) co_await qCoro(&gate, &FirstAnswer::arrived);
    if (error) std::rethrow_exception(error);
    co_return *value;
}

// What a run shares with its Cancel action.
struct RunState {
    // Set by the overlay's Cancel; read after generation, by the materializer between boards, and
    // after saving.
    bool cancelled = false;
    // Makes dismissOverlay act at most once, and not at all when no overlay was opened.
    bool overlayShown = false;
};

// Deletes each board on its own: a failed delete is logged and the remaining ids are still tried,
// so one bad id does not leave the rest behind.
QCoro::Task<void> removeBoards(BoardRepository& boards, QStringList ids) {
    for (const QString& id : ids) {
        try {
            QCoro::Task<void> removing = boards.deleteBoard(id);
            co_await removing;
        } catch (...) {
            qCWarning(lcBoard).noquote() << "[BoardCreate] removing board" << id
                                         << "failed:" << describeError(std::current_exception());
        }
    }
}

}  // namespace

// Reads the first snapshot of the patient's managed boards inside a workspace, or every board
// outside one. It then filters and caps the result.
QCoro::Task<std::vector<LinkableBoard>> linkableBoardsFor(BoardRepository& boards,
                                                          std::optional<QString> workspaceRecipientId) {
    std::vector<LinkableBoard> linkable;
    try {
        BoardList all;
        if (workspaceRecipientId) {
            QCoro::Task<BoardList> reading = firstManagedBoards(boards, *workspaceRecipientId);
            all = co_await reading;
        } else {
            QCoro::Task<BoardList> reading = boards.getAllBoards();
            all = co_await reading;
        }
        for (const BoardPtr& board : all) {
            // The check comes before the filter, so it stops once 40 boards have been accepted,
            // not after 40 have been looked at.
            if (linkable.size() >= kMaxLinkableBoards) break;
            if (!board || board->isFolder || board->deletedAt || board->isTemplate || board->name.trimmed().isEmpty())
                continue;
            linkable.push_back({board->id, board->name});
        }
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardCreate] linkable boards lookup failed:"
                                     << describeError(std::current_exception());
        // A partly filled list is dropped, so a failed lookup always yields an empty list rather
        // than a truncated one.
        linkable.clear();
    }
    co_return linkable;
}

QCoro::Task<AiCreationOutcome> runAiCreation(AiCreationServices services, AiCreationHost host,
                                             AiCreationRequest request) {
    // Both are shared pointers because the overlay keeps the feed and the Cancel lambda, which may
    // outlive the point where this coroutine stops caring.
    auto state = std::make_shared<RunState>();
    auto feed = std::make_shared<AiRunFeed>();
    // A host with no isOpen is taken to be always open.
    const std::function<bool()> isOpen = host.isOpen ? host.isOpen : [] { return true; };
    // The host closes only the overlay it opened, so it is closed on every way out, also once the screen has gone
    // (an overlay left open would cover the whole window), and at most once.
    const std::function<void()> dismissOverlay = [state, dismiss = host.dismissOverlay] {
        if (!state->overlayShown) return;
        state->overlayShown = false;
        if (dismiss) dismiss();
    };
    const AppLocalizations& l10n = services.texts();

    // With no overlay shown, overlayShown stays false, so every later dismissOverlay call does
    // nothing.
    if (isOpen() && host.showOverlay) {
        // Cancel closes the overlay at once, but the generator's await still has to return; its
        // result is then dropped at the check after generation.
        host.showOverlay(feed, l10n.text(MessageId::aiGenBuildingBoard), [state, dismissOverlay] {
            state->cancelled = true;
            dismissOverlay();
        });
        state->overlayShown = true;
    }

    QStringList created;
    std::exception_ptr failure;
    try {
        QElapsedTimer stopwatch;
        stopwatch.start();
        const std::optional<UserSettings> settings =
            services.currentSettings ? services.currentSettings() : std::nullopt;
        // The photo becomes a tile only when the grid has room for it; otherwise it is still sent
        // to the generator, just not placed on the board.
        const bool includeImage =
            request.photo.has_value() && BoardSetMaterializer::photoTileFits(request.columns, request.rows);

        QCoro::Task<std::vector<LinkableBoard>> lookingUp =
            linkableBoardsFor(*services.boards, request.workspaceRecipientId);
        const std::vector<LinkableBoard> linkable = co_await lookingUp;

        const QString language = storedName(request.language);
        AnimatedSupport animated;
        if (request.animatedTiles && services.loadAnimated) {
            try {
                QCoro::Task<AnimatedSupport> loading = services.loadAnimated(language);
                animated = co_await loading;
            } catch (...) {
                qCWarning(lcCatalog).noquote()
                    << "[BoardCreate] animated words unavailable:" << describeError(std::current_exception());
                animated = {};
            }
            // An empty word list counts as no support at all, so the matcher is dropped with it
            // and saving gets a null clipMatcher.
            if (animated.words.isEmpty()) animated = {};
        }

        // The core-word column exists only when the grid has at least two columns. A 6×5 grid
        // gives 1 core column; a 1-column grid gives none.
        const int coreColumns = request.columns >= 2 ? 1 : 0;
        BoardSetRequest generation;
        generation.prompt = request.prompt;
        generation.gridColumns = request.columns;
        generation.gridRows = request.rows;
        generation.animatedWords = animated.words;
        // The core words already fixed on the main board are excluded, so the generator does not
        // fill other cells with them again.
        generation.excludedWords =
            BoardSetMaterializer::mainBoardCoreWords(coreColumns, request.rows, includeImage, request.language);
        generation.existingBoards = linkable;
        if (request.photo) {
            generation.imageBase64 = QString::fromLatin1(request.photo->bytes.toBase64());
            generation.imageMediaType = request.photo->mimeType;
        }
        generation.includeImageInBoard = includeImage;
        generation.language = request.language;
        generation.mainBoardReservedCells =
            BoardSetMaterializer::mainBoardReservedCells(coreColumns, request.rows, includeImage);
        if (settings) {
            generation.userName = settings->userName;
            generation.userGender = settings->userGender;
            generation.userDescription = settings->userDescription;
        }
        const AppLocalizations* texts = &l10n;
        BoardSetCallbacks callbacks{
            .onPlan = [feed](const QStringList& names) { feed->setProgress(feed->progress().withPlan(names)); },
            .onBoardStart =
                [feed](int i) { feed->setProgress(feed->progress().withBoardStatus(i, BoardGenStatus::generating)); },
            .onWord =
                [feed, texts](int i, const GeneratedWord& word) {
                    feed->setProgress(feed->progress().withWord(i, word));
                    // The ticker names each word only for a single board. In a set run the overlay
                    // shows the grid, which ignores actions.
                    if (!feed->progress().isMultiBoard())
                        feed->setAction(texts->text(MessageId::aiGenCreatingWord, {word.wordHebrew}));
                },
            .onBoardDone =
                [feed](int i) { feed->setProgress(feed->progress().withBoardStatus(i, BoardGenStatus::done)); },
            .onBoardError =
                [feed](int i) { feed->setProgress(feed->progress().withBoardStatus(i, BoardGenStatus::failed)); },
        };
        QCoro::Task<GeneratedBoardSet> generating =
            services.generator->generateBoardSet(std::move(generation), std::move(callbacks));
        const GeneratedBoardSet set = co_await generating;
        // The overlay is already closed: the generation is dropped.
        if (state->cancelled) co_return AiCreationOutcome::cancelled;

        BoardSetProgress progress = feed->progress();
        // Boards the generator reports as failed are marked failed here too, even if no
        // onBoardError callback came for them.
        for (const int index : set.failedBoardIndices)
            progress = progress.withBoardStatus(index, BoardGenStatus::failed);
        feed->setProgress(progress.withPhase(BoardSetPhase::saving));

        // The nth saved board is credited to the nth smallest spec index. With specs 2, 0, 3, the
        // first save marks board 0, the second board 2 and the third board 3.
        std::vector<int> savedOrder;
        for (const GeneratedBoardSpec& spec : set.specs) savedOrder.push_back(spec.index);
        std::sort(savedOrder.begin(), savedOrder.end());
        MaterializeRequest saving;
        saving.set = set;
        for (const LinkableBoard& board : linkable) saving.linkableBoardIds.insert(board.id);
        saving.clipMatcher = animated.matcher.get();
        saving.prepareBoard = request.prepareBoard;
        saving.backgroundColor = request.backgroundColor;
        saving.coreColumns = coreColumns;
        saving.gridColumns = request.columns;
        saving.gridRows = request.rows;
        // Lets the materializer stop between boards once Cancel is pressed during saving.
        saving.isCancelled = [state] { return state->cancelled; };
        saving.isTemplate = request.isTemplate;
        saving.language = request.language;
        saving.mainBoardName = request.boardName.trimmed();
        // `created` is captured by reference. It lives in the coroutine frame, which stays alive
        // across the await of materialize below.
        saving.onBoardSaved = [&created, feed, savedOrder](const QString& id) {
            const std::size_t next = std::size_t(created.size());
            created << id;
            // Saves beyond the number of specs are still recorded in `created` but move no
            // progress.
            if (next < savedOrder.size()) feed->setProgress(feed->progress().withBoardSaved(savedOrder[next]));
        };
        if (includeImage) saving.photoPath = request.photo->storedPath;
        saving.readingLineDisplayMode = request.readingLineDisplayMode;
        saving.readingLinePosition = request.readingLinePosition;
        saving.showReadingLine = request.showReadingLine;
        QCoro::Task<QStringList> materializing = services.materializer->materialize(std::move(saving));
        // The returned list is not used: `created`, filled by onBoardSaved, is what counts. This
        // way boards saved before a throw are still removed on the failure path.
        co_await materializing;

        // A cancel during saving, or a run that saved nothing, removes whatever was saved and ends
        // silently as `cancelled`.
        if (state->cancelled || created.isEmpty()) {
            QCoro::Task<void> removing = removeBoards(*services.boards, created);
            co_await removing;
            dismissOverlay();
            co_return AiCreationOutcome::cancelled;
        }

        int tileCount = 0;
        for (const QString& id : created) {
            QCoro::Task<TileList> reading = services.tiles->getTilesForBoard(id);
            // The tile count is only for analytics. A failed read throws into the catch below,
            // which removes every created board.
            tileCount += int((co_await reading).size());
        }
        const qint64 elapsedMs = stopwatch.elapsed();
        // If the screen is gone, the boards stay but nothing else happens: no language memory, no
        // analytics, no push and no afterCreate.
        if (!isOpen()) {
            dismissOverlay();
            co_return AiCreationOutcome::screenClosed;
        }

        // The chosen language is remembered only after a successful run.
        if (services.languageStore) {
            QCoro::Task<void> remembering = services.languageStore->save(request.language);
            co_await remembering;
        }
        if (services.analytics) {
            services.analytics->aiGenerationCompleted(created.first(), tileCount, int(created.size()), elapsedMs,
                                                      request.prompt);
            services.analytics->aiBoardGenerated(elapsedMs, int(created.size()), tileCount, language);
            services.analytics->boardCreated(created.first(), QString::fromUtf8("ai"), request.isTemplate,
                                             request.columns, request.rows);
        }
        dismissOverlay();
        if (!set.failedBoardIndices.empty() && host.showToast)
            host.showToast(l10n.text(MessageId::aiGenSomeBoardsFailed), ToastType::info, std::nullopt);
        // Only the boards after the first are pushed here; the first is handed to afterCreate.
        if (services.pushBoard)
            for (qsizetype i = 1; i < created.size(); ++i) services.pushBoard(created[i]);
        if (host.afterCreate) host.afterCreate(created.first());
        co_return AiCreationOutcome::created;
    } catch (...) {
        failure = std::current_exception();
    }

    // The failure path: everything saved so far is removed before the failure is reported.
    QCoro::Task<void> removing = removeBoards(*services.boards, created);
    co_await removing;
    dismissOverlay();
    // A failure that followed a Cancel is reported as `cancelled`: no analytics and no toast.
    if (state->cancelled) co_return AiCreationOutcome::cancelled;

    QString errorType = QString::fromUtf8("unexpected");
    QString message = l10n.text(MessageId::aiGenFailed);
    std::optional<std::chrono::milliseconds> duration;
    try {
        // The stored exception is rethrown so it can be sorted by type. errorType and message keep
        // their generic values unless a case below changes them.
        std::rethrow_exception(failure);
    } catch (const BoardGenerationException& e) {
        if (e.isQuotaExhausted()) {
            errorType = QString::fromUtf8("quota");
            // The reset time's date is added to the message when the exception has one.
            message = aiQuotaExhaustedMessage(
                l10n, e.quotaResetsAt() ? std::optional(e.quotaResetsAt()->date()) : std::nullopt);
            duration = kQuotaToastTime;
        } else if (e.isTransient()) {
            errorType = QString::fromUtf8("network");
            message = l10n.text(MessageId::aiGenNeedsInternet);
        } else {
            errorType = QString::fromUtf8("ai_error");
            // A reply past one of the program's bounds says which.
            if (e.replyLimit()) message = replyLimitMessage(l10n, *e.replyLimit());
        }
    } catch (...) {
        // Unknown exceptions are only logged. The user gets the generic failure text, and
        // analytics records "unexpected".
        qCWarning(lcBoard).noquote() << "[BoardCreate] AI creation failed:" << describeError(failure);
    }
    if (services.analytics) services.analytics->aiGenerationFailed(errorType);
    if (isOpen() && host.showToast) host.showToast(message, ToastType::error, duration);
    co_return AiCreationOutcome::failed;
}

}  // namespace tovaka

#include "ai_creation_run.moc"
