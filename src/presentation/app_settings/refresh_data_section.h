#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "data/services/app_config_service.h"
#include "data/services/board_sync_service.h"
#include "presentation/app_settings/settings_controls.h"

class QPushButton;

namespace tovaka {

class BoardSyncService;
class SyncStatusState;

struct RefreshDataServices {
    // Fetches and stores the app configuration; false when it could not.
    std::function<QCoro::Task<bool>()> syncConfig;
    // Drops what was derived from the stored configuration (word overrides, display-word replacements).
    std::function<void()> dropConfigCaches;
    // Throws when the message cannot be had.
    std::function<QCoro::Task<BroadcastMessage>()> fetchBroadcast;
    std::function<void(BroadcastMessage)> setBroadcast;
    std::function<bool()> signedIn;
    // A full sync of the account's boards; true only when it went through whole.
    std::function<QCoro::Task<bool>()> syncBoards;
    std::function<void()> refreshPatients;
    SettingsControlServices controls;
};

// Whether a full sync went through whole: no entry failed, and the run did not end in the error status (the
// manifest could not be fetched, which the report alone does not show).
bool syncWentThrough(const SyncReport& report, SyncStatus statusAfter);

// A full sync for the refresh; true only when it went through whole.
QCoro::Task<bool> syncBoardsForRefresh(BoardSyncService* sync, QPointer<const SyncStatusState> status);

// Pulls the backend's latest shared data on demand: the app configuration, the broadcast, the boards and the
// patients. Every step runs even when an earlier one failed; the run ends with one toast, an error one when any
// step failed.
class RefreshDataSection : public QWidget {
    Q_OBJECT
public:
    explicit RefreshDataSection(RefreshDataServices services, QWidget* parent = nullptr);

    QPushButton* button() const { return button_; }
    bool isBusy() const { return busy_; }
    void refreshData();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    static QCoro::Task<void> run(QPointer<RefreshDataSection> self, RefreshDataServices services);

    RefreshDataServices services_;
    QPushButton* button_;
    bool busy_ = false;
};

}  // namespace tovaka
