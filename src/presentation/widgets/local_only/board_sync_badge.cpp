/*
 * Shows a board's Local or Cloud chip and keeps it current. The constructor connects the settings
 * signal and the session watch to refresh. setBoard and queued locale or palette changes also call
 * refresh. Each refresh recomputes showing_ from the device flag, whether the board's mode can
 * change, and the session. When showing_ is false the widget hides; otherwise the chip's icon,
 * colour, label, tooltip and accessible name are rebuilt from board_.
 */
#include "presentation/widgets/local_only/board_sync_badge.h"

#include <QEvent>
#include <QHBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_local_only.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/local_only/sync_state_chip.h"

namespace tovaka {

namespace {
constexpr int kBadgeIconSize = 16;
}

BoardSyncBadge::BoardSyncBadge(const LocalOnlyControlServices& services, BoardEntity board, bool compact,
                               QWidget* parent)
    : QWidget(parent), services_(services), board_(std::move(board)), chip_(new SyncStateChip(this)) {
    setObjectName(QStringLiteral("boardSyncBadge"));
    chip_->setObjectName(QStringLiteral("boardSyncBadgeChip"));
    chip_->setCompact(compact);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chip_);
    connect(&services_.settings, &UserSettingsState::changed, this, &BoardSyncBadge::refresh);
    services_.auth.watchSession(this, [this](const std::optional<AuthSession>&) { refresh(); });
    // The first refresh sets showing_ and fills the chip before any signal has fired, so a new
    // badge is right from the start.
    refresh();
}

void BoardSyncBadge::setBoard(BoardEntity board) {
    board_ = std::move(board);
    refresh();
}

void BoardSyncBadge::setCompact(bool compact) { chip_->setCompact(compact); }

void BoardSyncBadge::refresh() {
    const bool local = board_.syncMode == BoardSyncMode::localOnly;
    const bool signedIn = services_.auth.session().has_value();
    // Example: flag on, own syncable board in synced mode, nobody signed in gives local false and
    // signedIn false, so showing_ is false and the badge hides. A local-only board shows whatever
    // the session.
    showing_ = services_.settings.localOnlyDevice() && isOwnSyncableBoard(board_) && (local || signedIn);
    if (!showing_) {
        hide();
        return;
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    // Local-only takes the warning colour with phone_lock and synced takes info with cloud_done,
    // the same pairs the sync switch uses.
    const QColor color = local ? colors.warning : colors.info;
    const QString icon = local ? QStringLiteral("phone_lock") : QStringLiteral("cloud_done");
    const QString description = local ? l10n.boardSyncLocalDescription() : l10n.boardSyncCloudDescription();
    chip_->setState(services_.icons.pixmap(icon, color, kBadgeIconSize, devicePixelRatioF()), color,
                    local ? l10n.boardSyncLocal() : l10n.boardSyncCloud());
    chip_->setToolTip(description);
    chip_->setAccessibleName(description);
    // Shows itself only when it has a parent, so a parentless badge never opens as a top-level
    // window.
    if (parentWidget()) show();
}

void BoardSyncBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // These arrive while the widget is being reparented too; showing or hiding it then would leave it hidden to
    // its layout, so the change waits for the event loop.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }
}

}  // namespace tovaka
