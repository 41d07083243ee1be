/*
 * Offers one button that refreshes configuration, the broadcast message and, for a signed-in user,
 * the boards, then reports full or partial success in a message bar. refreshData marks the section
 * busy and starts the run coroutine, which works on its own copy of the services and touches the
 * widget again only through a guarded pointer after every step is done; retranslate draws the
 * button's idle or busy state.
 */
#include "presentation/app_settings/refresh_data_section.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/board_sync_providers.h"
#include "presentation/app_settings/settings_section_kit.h"

namespace tovaka {

// Both must hold: no failed item in the report and no error status afterwards. For example, failed
// 0 with status idle gives true; failed 1 gives false whatever the status.
bool syncWentThrough(const SyncReport& report, SyncStatus statusAfter) {
    return report.failed == 0 && statusAfter != SyncStatus::error;
}

QCoro::Task<bool> syncBoardsForRefresh(BoardSyncService* sync, QPointer<const SyncStatusState> status) {
    auto syncing = sync->syncAll();
    const SyncReport report = co_await syncing;
    // If the status object is gone, the status counts as idle and the report alone decides.
    co_return syncWentThrough(report, status ? status->status() : SyncStatus::idle);
}

RefreshDataSection::RefreshDataSection(RefreshDataServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("refresh-data-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SettingsHeading(
        services_.controls,
        [](const AppLocalizations& l10n) {
            return HeadingTexts{.title = l10n.text(MessageId::stRefreshData),
                                .help = l10n.text(MessageId::stRefreshDataHelp),
                                .subtitle = l10n.text(MessageId::stRefreshDataHint)};
        },
        TextRole::titleMedium, this));
    button_ = sectionButton(this, QStringLiteral("refresh-data-button"), ButtonKind::outlined);
    connect(button_, &QPushButton::clicked, this, &RefreshDataSection::refreshData);
    column->addWidget(button_, 0, Qt::AlignLeading);
    retranslate();
}

void RefreshDataSection::refreshData() {
    // The busy flag keeps a second click from starting a parallel run.
    if (busy_) return;
    busy_ = true;
    retranslate();
    auto running = run(QPointer<RefreshDataSection>(this), services_);
    Q_UNUSED(running);
}

// Services are taken by value so the run keeps working if the section is destroyed midway.
QCoro::Task<void> RefreshDataSection::run(QPointer<RefreshDataSection> self, RefreshDataServices services) {
    // Only a successful config sync can make the run complete; without syncConfig the result is
    // always reported as partial.
    bool complete = false;
    if (services.syncConfig) {
        auto syncing = services.syncConfig();
        complete = co_await syncing;
        if (complete && services.dropConfigCaches) services.dropConfigCaches();
    }
    try {
        // A missing fetcher is thrown so it goes through the same path as a failed fetch and marks
        // the run partial.
        if (!services.fetchBroadcast) throw std::runtime_error("no broadcast source");
        auto fetching = services.fetchBroadcast();
        BroadcastMessage message = co_await fetching;
        if (services.setBroadcast) services.setBroadcast(message);
    } catch (...) {
        complete = false;
        qCWarning(lcSettings) << "The broadcast was not refreshed:" << describeError(std::current_exception());
    }
    if (services.signedIn && services.signedIn()) {
        bool synced = false;
        try {
            auto syncing = services.syncBoards();
            synced = co_await syncing;
        } catch (...) {
            qCWarning(lcSync) << "The refresh's sync failed:" << describeError(std::current_exception());
        }
        if (!synced) complete = false;
        // Patients are refreshed even when the board sync failed; a signed-out user skips this
        // block without affecting completeness.
        if (services.refreshPatients) services.refreshPatients();
    }
    // Everything after this touches the widget, so it stops if the section was destroyed during
    // the awaits.
    if (!self) co_return;
    self->busy_ = false;
    self->retranslate();
    const AppLocalizations& l10n = AppLocalizations::of(self);
    if (complete)
        showMessageBar(self, l10n.text(MessageId::stRefreshDone), ToastType::success);
    else
        showMessageBar(self, l10n.text(MessageId::stRefreshPartial), ToastType::error);
}

void RefreshDataSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    button_->setEnabled(!busy_);
    button_->setText(l10n.text(busy_ ? MessageId::stRefreshUpdating : MessageId::stRefreshData));
    // While busy the button is disabled and shows a progress ring in the primary colour instead of
    // the refresh icon.
    if (busy_)
        button_->setIcon(busyRingIcon(18, palette.primary));
    else
        setButtonIcon(button_, services_.controls.icons, QStringLiteral("refresh"), palette.outlinedButton);
}

void RefreshDataSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
