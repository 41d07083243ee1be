/*
 * Picks the confirmation texts for a board's sync switch, asks through confirmLocalOnlyChange, and
 * only after a yes asks LocalOnlySync to change the board's mode. The answer is awaited before the
 * change, and the change is awaited before true is returned.
 */
#include "presentation/widgets/local_only/toggle_board_sync.h"

#include <QPointer>
#include <QWidget>

#include "core/localization/app_localizations.h"
#include "data/services/board_sync_local_only.h"
#include "presentation/widgets/local_only/local_only_confirm.h"

namespace tovaka {

namespace {

struct SyncQuestion {
    QString title;
    QStringList paragraphs;
    bool withStopsList = false;
    QString confirmLabel;
};

SyncQuestion questionFor(const QWidget* context, const BoardEntity& board, bool turnSyncOn) {
    const AppLocalizations& l10n = AppLocalizations::of(context);
    if (turnSyncOn) {
        return {.title = l10n.boardSyncUploadTitle(),
                .paragraphs = {l10n.boardSyncUploadBody()},
                .withStopsList = false,
                .confirmLabel = l10n.boardSyncUploadConfirm()};
    }
    QStringList paragraphs{l10n.boardSyncKeepLocalBody()};
    // The notice about removed cloud copies is added only when lastSyncedAt holds a value.
    if (board.lastSyncedAt) paragraphs.append(l10n.localOnlyCloudCopiesRemoved());
    return {.title = l10n.boardSyncKeepLocalTitle(),
            .paragraphs = paragraphs,
            .withStopsList = true,
            .confirmLabel = l10n.boardSyncKeepLocalConfirm()};
}

}  // namespace

QCoro::Task<bool> toggleBoardSync(QWidget* context, LocalOnlyControlServices services, BoardEntity board,
                                  bool turnSyncOn) {
    const SyncQuestion question = questionFor(context, board, turnSyncOn);
    // The context can be deleted while the question is open. The guard then ends the flow with
    // false instead of changing the mode.
    QPointer<QWidget> guard(context);
    auto asked = confirmLocalOnlyChange(context, question.title, question.paragraphs, question.withStopsList,
                                        question.confirmLabel);
    const bool confirmed = co_await asked;
    if (!confirmed || !guard) co_return false;
    auto change =
        services.localOnly.setBoardSyncMode(board.id, turnSyncOn ? BoardSyncMode::synced : BoardSyncMode::localOnly);
    // A failure of setBoardSyncMode propagates to the caller; true is returned only after the
    // change completes.
    co_await change;
    co_return true;
}

}  // namespace tovaka
