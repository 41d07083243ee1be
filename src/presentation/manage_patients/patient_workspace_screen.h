#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/providers/board_sync_providers.h"
#include "presentation/home/board_collection_view.h"
#include "presentation/home/collection_actions.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;

struct PatientWorkspaceRoute {
    QString rid;
    std::optional<QString> email;
    bool builtin = false;
};

struct PatientWorkspaceServices {
    // The recipient's managed boards, live; made for this screen.
    std::function<std::unique_ptr<ManagedBoardsState>(const QString& recipientId)> managedBoards;
    PatientsState& patients;
    SyncStatusState& syncStatus;
    CollectionServices collection;
    const AppIcons& icons;
    const NeutralTextLanguage& neutralText;
    std::function<void(const QString& location)> go;
    // Starts one sync of the recipient's workspace (joins a running one); not awaited.
    std::function<void(const QString& recipientId)> syncWorkspace;
    // True when this device may use the cloud; otherwise it has explained why.
    std::function<QCoro::Task<bool>(QWidget* screen)> ensureCloudAllowed;
    std::function<void(int count, const QString& section)> reportReordered;
};

// The e-mail the workspace goes by: the route's, else the first board's counterpart e-mail; nothing when neither
// is known (the title then says "Patient", but no e-mail is invented for the boards and links).
std::optional<QString> resolveWorkspaceEmail(const std::optional<QString>& routeEmail, const BoardList& boards);

// One patient's workspace: the boards the therapist manages for the patient, in a collection with folders. Opening
// it syncs the workspace once; so do Refresh, a delete, a reorder and every change saved in the collection.
class PatientWorkspaceScreen : public QWidget {
    Q_OBJECT
public:
    PatientWorkspaceScreen(PatientWorkspaceServices services, PatientWorkspaceRoute route, QWidget* parent = nullptr);
    ~PatientWorkspaceScreen() override;

    // Closes the open folder, else back to the patients.
    void back();
    QString title() const;
    std::optional<QString> resolvedEmail() const;
    // "/board/<id>/edit?workspace=<rid>[&email=<e-mail>]".
    QString editLocation(const QString& boardId) const;
    QString createLocation() const;
    // Sort orders n … 1 in the given order, then a reorder report and a sync; a failed write says so and does
    // neither.
    QCoro::Task<void> persistOrder(BoardList boards);
    // Asks, then deletes the board and syncs; a failed delete says so and syncs nothing.
    QCoro::Task<void> confirmDelete(BoardPtr board);
    BoardCollectionView* collection() const { return collection_; }
    QToolButton* refreshButton() const { return refresh_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> open(QPointer<PatientWorkspaceScreen> self);
    static QCoro::Task<void> runDelete(QPointer<PatientWorkspaceScreen> self, BoardPtr board);
    void boardMenu(const BoardPtr& board, std::optional<CollectionBoardActions> actions);
    QWidget* cardFor(const BoardPtr& board, std::optional<CollectionBoardActions> actions);
    void rebuild();
    void retranslate();
    // "Error: <text>" in a toast.
    void showError(const QString& error);
    QString viewId() const;

    PatientWorkspaceServices s_;
    PatientWorkspaceRoute route_;
    std::unique_ptr<ManagedBoardsState> boards_;
    bool opened_ = false;
    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* home_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* hintBox_ = nullptr;
    QLabel* hintIcon_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* status_ = nullptr;
    CollectionCreateButton* create_ = nullptr;
    BoardCollectionView* collection_ = nullptr;
};

}  // namespace tovaka
