/*
 * Runs the board editor's dynamic row: switching it on and off, recolouring its band, generating
 * its words and clearing it. The constructor subscribes to the board and its tiles, and `board_`
 * and `tiles_` hold whatever the watches last delivered. Toggle and colour both go through
 * `writeBoard`, which stores the new board with its undo record and reports failure with a toast.
 * Generation builds a request from the board, its non-row words and the user settings, turns the
 * returned words into row tiles, and hands them to the shared row only once the list is complete.
 * The `generating_` flag, with its progress text, blocks toggling, clearing and a second
 * generation until the current one ends.
 */
#include "presentation/board_edit/dynamic_row_editing.h"

#include <QElapsedTimer>
#include <QWidget>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"
#include "data/repositories/word_overrides.h"
#include "data/services/analytics_service.h"
#include "data/services/backend_board_generator.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/aac_image_provider.h"
#include "domain/repositories/user_settings_repository.h"
#include "domain/repositories/watch_subscription.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// One function-local instance, built on first use, serves every controller whose services carry no
// `neutralText`.
const NeutralTextLanguage& defaultNeutralText() {
    static const NeutralTextLanguage neutral;
    return neutral;
}

// An injected `showToast` callback wins. Without one, the toast goes through AppToast over the
// given widget, and a null widget shows nothing.
void showToastVia(const DynamicRowEditingServices& services, QWidget* over, const QString& message, ToastType type,
                  std::chrono::milliseconds duration) {
    if (services.showToast) {
        services.showToast(over, message, type, duration);
        return;
    }
    if (over) AppToast::show(over, message, duration, type);
}

}  // namespace

// The screen becomes the QObject parent. Both watch callbacks check a QPointer, so a value
// arriving after destruction is dropped. A failed read only logs, and the member keeps its last
// value.
DynamicRowEditing::DynamicRowEditing(QString boardId, DynamicRowEditingServices services, QWidget* screen)
    : QObject(screen), boardId_(std::move(boardId)), services_(std::move(services)), screen_(screen) {
    QPointer<DynamicRowEditing> self(this);
    boardWatch_ = services_.boards.watchBoardById(boardId_).subscribe(
        [self](const BoardPtr& board) {
            if (self) self->board_ = board;
        },
        [](std::exception_ptr error) {
            qCWarning(lcBoard).noquote() << "[DynamicRow] reading the board failed:" << describeError(error);
        });
    tilesWatch_ = services_.tiles.watchTilesForBoard(boardId_).subscribe(
        [self](const TileList& tiles) {
            if (self) self->tiles_ = tiles;
        },
        [](std::exception_ptr error) {
            qCWarning(lcBoard).noquote() << "[DynamicRow] reading the tiles failed:" << describeError(error);
        });
}

DynamicRowEditing::~DynamicRowEditing() = default;

// The progress text is cleared both when a generation starts and when it ends, so a new run never
// shows the previous run's last word.
void DynamicRowEditing::setGenerating(bool generating) {
    generating_ = generating;
    progress_.reset();
    emit stateChanged();
}

void DynamicRowEditing::toast(QWidget* over, const QString& message, ToastType type,
                              std::chrono::milliseconds duration) {
    showToastVia(services_, over, message, type, duration);
}

// Both boards arrive by value, which the coroutine needs because it keeps them across its
// suspension. The services are reached through pointers taken before the await, and members are
// only touched through `self` after it.
QCoro::Task<bool> DynamicRowEditing::writeBoard(BoardEntity before, BoardEntity after) {
    QPointer<DynamicRowEditing> self(this);
    BoardRepository* boards = &services_.boards;
    UndoRedoService* undo = &services_.undo;
    QString failure;
    try {
        // The board and its undo entry in one transaction: a stop between the two would leave a change that
        // cannot be undone.
        std::optional<UndoRecord> entry = undo->boardUpdateRecord(before.id, before, after);
        QCoro::Task<void> writing = boards->applyBoardUpdate(after, std::move(entry));
        co_await writing;
        // The written board is kept at once, so a following toggle or colour change starts from it
        // even if the watch has not reported it yet.
        if (self) self->board_ = std::make_shared<const BoardEntity>(after);
        co_return true;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    qCWarning(lcBoard).noquote() << "[DynamicRow] writing the board failed:" << failure;
    // A failure is toasted over the screen only if both the controller and the screen still exist.
    if (self && self->screen_)
        self->toast(self->screen_, AppLocalizations::of(self->screen_).text(MessageId::homeError, {failure}),
                    ToastType::error, failureToast);
    co_return false;
}

QCoro::Task<void> DynamicRowEditing::toggleDynamicRow() {
    // Ignored while a generation runs or before the first board has arrived.
    if (generating_ || !board_) co_return;
    QPointer<DynamicRowEditing> self(this);
    const BoardEntity before = *board_;
    // The new state is the flip of the stored flag. For example, stored false gives enabled true,
    // the board is written, and then the row is marked visible.
    const bool enabled = !before.dynamicRowEnabled;
    const BoardEntity after = before.copyWith({.dynamicRowEnabled = enabled, .updatedAt = services_.clock.now()});
    DynamicRowNotifier* row = &services_.dynamicRow;
    AnalyticsService* analytics = &services_.analytics;
    const QString boardId = boardId_;
    QCoro::Task<bool> writing = writeBoard(before, after);
    const bool written = co_await writing;
    // A failed write has already been logged and toasted, so the row is left exactly as it was.
    if (!written) co_return;
    // Switching off keeps the row's tiles: switching on again shows them.
    if (enabled)
        row->markVisible();
    else
        row->hide();
    analytics->dynamicRowToggled(boardId, enabled);
}

QCoro::Task<void> DynamicRowEditing::setDynamicRowColor(std::optional<QString> color) {
    // The same colour is no write. This includes an absent colour requested for a board that has
    // none.
    if (!board_ || board_->dynamicRowColor == color) co_return;
    const BoardEntity before = *board_;
    // Both a colour and its absence are passed explicitly as a patch, so removing the colour is
    // also a write with its own undo entry.
    BoardEntity after = before.copyWith({.dynamicRowColor = color ? Patch<QString>(*color) : Patch<QString>(nullptr),
                                         .updatedAt = services_.clock.now()});
    QCoro::Task<bool> writing = writeBoard(before, std::move(after));
    co_await writing;
}

// Touches only the shared row, not the board, so there is no undo entry. It is ignored while
// generating.
void DynamicRowEditing::clearDynamicRow() {
    if (generating_) return;
    services_.dynamicRow.clearTiles();
}

QCoro::Task<void> DynamicRowEditing::generateDynamicRow(QWidget* context, QString prompt) {
    if (generating_) co_return;
    QPointer<DynamicRowEditing> self(this);
    QPointer<QWidget> shown(context);
    const AppLocalizations* l10n = &AppLocalizations::of(context);
    BoardGeneratorService* generator = services_.generator;
    if (!generator) {
        toast(context, l10n->text(MessageId::dynamicRowServiceUnavailable), ToastType::error, failureToast);
        co_return;
    }
    // Without a board, it returns before the generating flag is set, so no state change is
    // emitted.
    if (!board_) co_return;
    const BoardEntity board = *board_;
    const TileList tiles = tiles_;
    // Everything used after the first suspension is copied into locals, so the coroutine reaches
    // the controller only through `self`.
    DynamicRowEditingServices services = services_;
    const QString boardId = boardId_;

    QElapsedTimer stopwatch;
    stopwatch.start();
    // The flag is set before the first await, so a second call arriving during the request returns
    // at once.
    setGenerating(true);

    QStringList existing;
    bool anyText = false;
    // Null tiles and the row's own tiles are skipped, so earlier generated words neither go into
    // the request nor decide the language.
    for (const auto& tile : tiles) {
        if (!tile || tile->isDynamicRow) continue;
        existing << tile->wordHebrew;
        anyText = anyText || !tile->wordHebrew.trimmed().isEmpty();
    }
    const NeutralTextLanguage& neutral = services.neutralText ? *services.neutralText : defaultNeutralText();
    // The language is read from the board's words only when at least one is non-blank. An empty or
    // all-blank board uses the UI language.
    const AppLanguage language = anyText ? boardLanguageOf(existing, neutral) : l10n->language();
    const QString languageCode = storedName(language);

    std::optional<QString> failureText;
    bool quota = false;
    std::optional<QDateTime> quotaRenewal;
    try {
        DynamicRowRequest request;
        request.prompt = prompt;
        // One word is asked for per grid column, and the loop below also stops at that count.
        request.wordCount = board.gridColumns;
        request.boardName = board.name;
        request.existingWords = existing;
        request.language = language;
        QCoro::Task<UserSettings> reading = services.settings.getSettings();
        const UserSettings settings = co_await reading;
        request.userName = settings.userName;
        request.userGender = settings.userGender;
        request.userDescription = settings.userDescription;

        // Each reported word replaces the progress text and emits stateChanged. It does nothing
        // once the controller is gone.
        std::function<void(const QString&)> onWord = [self, l10n](const QString& word) {
            if (!self) return;
            self->progress_ = l10n->text(MessageId::dynamicRowCreatingWord, {word});
            emit self->stateChanged();
        };
        QCoro::Task<std::vector<GeneratedWord>> generating = generator->generateDynamicRow(request, onWord);
        const std::vector<GeneratedWord> words = co_await generating;

        const Timestamp now = services.clock.now();
        TileList row;
        // Words beyond the grid's column count are dropped. For example, 8 returned words on a
        // 6-column board give tiles for columns 0 to 5.
        for (std::size_t i = 0; i < words.size() && int(i) < board.gridColumns; ++i) {
            const GeneratedWord& word = words[i];
            const QString category = storedName(word.category);
            QString imagePath;
            if (services.images) {
                // Pictures and pointed forms are looked up one word at a time, each awaited before
                // the next.
                QCoro::Task<QString> finding = services.images->getImagePath(word.wordHebrew, category, languageCode);
                imagePath = co_await finding;
            }
            const QString id = services.uuids.newUuid();
            std::optional<QString> nikud;
            if (services.wordOverrides) {
                QCoro::Task<std::optional<QString>> pointing =
                    services.wordOverrides->nikudFor(word.wordHebrew, category);
                nikud = co_await pointing;
            }
            TileEntity tile{.id = id,
                            .boardId = boardId,
                            .wordHebrew = word.wordHebrew,
                            .wordCategory = word.category,
                            .imageSource = imagePath.isEmpty() ? ImageSource::custom : ImageSource::arasaac,
                            .imagePath = imagePath,
                            .imagePinned = false,
                            .source = QString::fromLatin1("ai"),
                            .soundSource = SoundSource::tts,
                            .tileAction = TileAction::addWord,
                            .speakOnNavigate = false,
                            .isAnchored = false,
                            .isCorePack = false,
                            .isDynamicRow = true,
                            .nikudText = nikud,
                            .gridColumn = int(i),
                            .gridRow = 0,
                            .gridColumnSpan = 1,
                            .gridRowSpan = 1,
                            .sortOrder = int(i),
                            .createdAt = now,
                            .updatedAt = now};
            row.push_back(std::make_shared<const TileEntity>(std::move(tile)));
        }
        services.dynamicRow.setTiles(row, board.gridRows);
        services.analytics.dynamicRowGenerated(boardId, int(words.size()), stopwatch.elapsed(), prompt);
        // The success toast is shown only while the requesting widget still exists.
        if (shown)
            showToastVia(services, shown, l10n->text(MessageId::dynamicRowCreated), ToastType::success, failureToast);
    } catch (const BoardGenerationException& e) {
        failureText = e.message();
        // A quota error switches the message and lengthens the toast. The renewal date is kept
        // when the exception supplies one.
        quota = e.isQuotaExhausted();
        quotaRenewal = e.quotaResetsAt();
    } catch (...) {
        failureText = describeError(std::current_exception());
    }
    if (failureText) {
        qCWarning(lcBoard).noquote() << "[DynamicRow] generating the row failed:" << *failureText;
        // The row keeps what it had: nothing was set on it before the tiles were complete.
        if (shown) {
            // The quota message carries only the renewal's date, or no date when none was given.
            const QString message =
                quota ? aiQuotaExhaustedMessage(
                            *l10n, quotaRenewal ? std::optional<QDate>(quotaRenewal->date()) : std::nullopt)
                      : l10n->text(MessageId::dynamicRowGenerateFailed);
            showToastVia(services, shown, message, ToastType::error, quota ? quotaToast : failureToast);
        }
    }
    // The flag is reset on success and on failure alike, unless the controller was destroyed
    // meanwhile.
    if (self) self->setGenerating(false);
}

}  // namespace tovaka
