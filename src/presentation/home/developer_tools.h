#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/services/board_sync_service.h"

namespace tovaka {

class AllBoardsExportService;
class AppIcons;
class DatabaseResetService;
class DebugLogService;
class ShareService;

// What the developer tools use. Every referenced object must outlive the actions that run on it.
struct HomeDeveloperToolsServices {
    // Writes the export file (into the platform's temporary folder) and names it.
    AllBoardsExportService& exporter;
    // The signed-in account whose boards an export holds; none while signed out (then every board).
    std::function<std::optional<QString>()> activeAccountId;
    ShareService& share;
    // Makes sure the keyboard board exists with all its keys.
    std::function<QCoro::Task<void>()> seedKeyboard;
    // Fetches the built-in boards again; a report with failed entries counts as a failure.
    std::function<QCoro::Task<SyncReport>()> syncBuiltinBoards;
    DebugLogService& debugLog;
    DatabaseResetService& databaseReset;
    // Optional: without it the dialogs show their texts without icons.
    const AppIcons* icons = nullptr;
};

// The four tools that developer mode adds to the home app bar. Each action gives feedback over the screen it was
// started from, and only while that screen still exists. An action keeps its own copy of the services, so this
// object may go while one runs.
class HomeDeveloperTools {
public:
    explicit HomeDeveloperTools(HomeDeveloperToolsServices services);

    // Writes the active account's boards to "tovaka_export_<ms>.json" and hands the file to the share sheet.
    // A failure ends it without a message (it is logged).
    QCoro::Task<void> exportAll(QPointer<QWidget> screen);
    // Seeds the keyboard board if it is missing, then fetches the built-in boards; "Built-in boards updated" only
    // after both finished, "Error: <text>" when either failed.
    QCoro::Task<void> seedBuiltinBoards(QPointer<QWidget> screen);
    // Opens the debug log dialog over the screen.
    void showDebugLog(QWidget* screen);
    // Asks with the full-reset dialog, then deletes the database files; "Error: <text>" when a file stayed.
    QCoro::Task<void> resetDatabase(QPointer<QWidget> screen);

    const HomeDeveloperToolsServices& services() const { return services_; }

private:
    HomeDeveloperToolsServices services_;
};

// The full-reset question: a red warning, the texts and "Delete everything and reset" (object name
// "fullResetConfirm"; "fullResetCancel" for Cancel). True only when the reset was chosen; false when cancelled,
// dismissed or when `parent` went while it was open. The dialog's object name is "fullResetDialog".
QCoro::Task<bool> confirmFullReset(QWidget* parent, const AppIcons* icons);

// The app-bar buttons of the tools, in order: "Export all", "Boards", "Log", "Reset DB" (object names
// "dev-export-all", "dev-seed-boards", "dev-log", "dev-reset-db"), children of `screen`. The tools must outlive
// the buttons.
QList<QAbstractButton*> makeDeveloperToolButtons(HomeDeveloperTools& tools, QWidget* screen, const AppIcons& icons);

}  // namespace tovaka
