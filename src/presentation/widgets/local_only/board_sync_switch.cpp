/*
 * Shows a card with a board's sync state and a switch that asks before changing the board's mode.
 * A click first calls refresh, so the checkbox returns to the stored mode. It then starts
 * askAndToggle, which copies the services and board and awaits toggleBoardSync. If the flow throws
 * while the switch still exists, the error is logged and shown as a toast. refresh hides the card
 * unless the device flag is on and the board's mode can change, and otherwise fills the icon,
 * texts and checkbox from board_. The new mode appears only after the host calls setBoard.
 */
#include "presentation/widgets/local_only/board_sync_switch.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtDebug>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_local_only.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/local_only/toggle_board_sync.h"

namespace tovaka {

namespace {

constexpr int kSwitchIconSize = 28;

// Plain text so translated strings are never read as rich text; word wrap lets the labels fit the
// card's width.
QLabel* textLabel(QWidget* parent, const char* objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Logs the failure under the sync category and shows the generic try-again toast on the given
// widget.
void reportSwitchFailure(QWidget* context, const std::exception& error) {
    qCWarning(lcSync).noquote() << "[Sync] board sync mode not changed:" << describeError(error);
    AppToast::show(context, AppLocalizations::of(context).commonErrorTryAgain(), ToastType::error);
}

}  // namespace

BoardSyncSwitch::BoardSyncSwitch(const LocalOnlyControlServices& services, BoardEntity board, QWidget* parent)
    : QFrame(parent),
      services_(services),
      board_(std::move(board)),
      icon_(new QLabel(this)),
      title_(textLabel(this, "boardSyncSwitchTitle")),
      state_(textLabel(this, "boardSyncSwitchState")),
      note_(textLabel(this, "boardSyncSwitchNote")),
      toggle_(new QCheckBox(this)) {
    setObjectName(QStringLiteral("boardSyncSwitch"));
    setProperty("role", QStringLiteral("card"));
    setFrameShape(QFrame::StyledPanel);
    icon_->setObjectName(QStringLiteral("boardSyncSwitchIcon"));
    icon_->setFixedSize(kSwitchIconSize, kSwitchIconSize);
    title_->setProperty("textRole", QStringLiteral("titleMedium"));
    note_->setProperty("tone", QStringLiteral("secondary"));
    note_->setProperty("textRole", QStringLiteral("bodySmall"));
    toggle_->setObjectName(QStringLiteral("boardSyncSwitchToggle"));
    toggle_->setProperty("variant", QStringLiteral("switch"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(state_);
    texts->addWidget(note_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);

    // The switch shows the board's mode, not the click: the change happens only after the question.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool checked) {
        // By the time clicked fires the box has already flipped; this refresh puts it back to
        // board_'s mode while the question is open.
        refresh();
        // The QPointer lets the coroutine see, after each await, whether the switch was destroyed.
        askAndToggle(QPointer<BoardSyncSwitch>(this), checked);
    });
    connect(&services_.settings, &UserSettingsState::changed, this, &BoardSyncSwitch::refresh);
    services_.auth.watchSession(this, [this](const std::optional<AuthSession>&) { refresh(); });
    refresh();
}

void BoardSyncSwitch::setBoard(BoardEntity board) {
    board_ = std::move(board);
    refresh();
}

void BoardSyncSwitch::refresh() {
    // Unlike the badge, the session does not decide visibility: a synced board keeps its switch
    // even when nobody is signed in.
    showing_ = services_.settings.localOnlyDevice() && isOwnSyncableBoard(board_);
    if (!showing_) {
        hide();
        return;
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool synced = board_.syncMode != BoardSyncMode::localOnly;
    const bool signedIn = services_.auth.session().has_value();
    icon_->setPixmap(services_.icons.pixmap(synced ? QStringLiteral("cloud_done") : QStringLiteral("phone_lock"),
                                            synced ? colors.info : colors.warning, kSwitchIconSize,
                                            devicePixelRatioF()));
    title_->setText(l10n.boardSyncSwitchTitle());
    state_->setText(synced ? l10n.boardSyncSwitchSynced() : l10n.boardSyncSwitchLocal());
    // Example: synced false and signedIn false gives the no-session note; every other pair gives
    // the general note.
    note_->setText(!synced && !signedIn ? l10n.boardSyncSwitchNoSession() : l10n.boardSyncSwitchNote());
    {
        // Blocked so this programmatic setChecked emits no toggled or state signals; only a user's
        // click starts a change.
        const QSignalBlocker blocker(toggle_);
        toggle_->setChecked(synced);
    }
    toggle_->setAccessibleName(l10n.boardSyncSwitchTitle());
    // Shows itself only inside a parent, so a parentless card never opens as its own window.
    if (parentWidget()) show();
}

QCoro::Task<> BoardSyncSwitch::askAndToggle(QPointer<BoardSyncSwitch> self, bool turnSyncOn) {
    if (!self) co_return;
    // Copied before the first await, so the flow still has its services and board if the switch is
    // destroyed meanwhile.
    const LocalOnlyControlServices services = self->services_;
    const BoardEntity board = self->board_;
    try {
        auto flow = toggleBoardSync(self, services, board, turnSyncOn);
        co_await flow;
    } catch (const std::exception& error) {
        // With the switch gone there is no widget for the toast, so such a failure is neither
        // logged nor shown.
        if (self) reportSwitchFailure(self, error);
    }
}

void BoardSyncSwitch::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // These arrive while the widget is being reparented too; showing or hiding it then would leave it hidden to
    // its layout, so the change waits for the event loop.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }
}

}  // namespace tovaka
