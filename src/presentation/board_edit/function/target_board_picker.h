#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/util/timestamp.h"
#include "domain/repositories/board_repository.h"
#include "presentation/board_edit/function/function_overlay.h"

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace tovaka {

class AppIcons;
class AppLocalizations;
class AuthService;
class BoardSearch;
class Clock;
class HomeBoardLists;
class ManagedBoardsState;
class NeutralTextLanguage;
class PatientsState;
class ReceivedBoardsState;
class RemoteControllerLabelNotifier;
class TappableBox;
class UuidGenerator;

// What the target-board picker reports after every switch change and after a choice.
struct TargetBoardChange {
    std::optional<QString> boardId;    // the selection (the given one until a board is chosen here)
    std::optional<QString> boardName;  // none until a board is chosen here
    bool returnAfterTap = false;
    bool speakOnNavigate = false;
    bool operator==(const TargetBoardChange&) const = default;
};

// The lists and stores the picker reads, from the shared state. Every object must outlive the picker.
struct TargetBoardPickerServices {
    BoardRepository& boards;
    HomeBoardLists& lists;
    BoardSearch& search;
    ReceivedBoardsState& received;
    RemoteControllerLabelNotifier& controllerLabels;
    AuthService& auth;
    PatientsState* patients = nullptr;  // the workspace patient's e-mail address, when known
    const NeutralTextLanguage& neutral;
    UuidGenerator& uuids;
    const Clock& clock;
    const AppIcons& icons;
};

struct TargetBoardPickerArgs {
    QString boardId;                          // the edited board: never offered, the model of a new board
    std::optional<QString> workspace{};       // the patient whose workspace is edited
    std::optional<QString> workspaceEmail{};  // that patient's address, when the caller knows it
    std::optional<QString> selectedBoardId{};
    bool speakOnNavigate = false;
    bool returnAfterTap = false;
    bool showNavigationToggles = true;
    std::function<void(const TargetBoardChange&)> onChanged{};
};

// The empty board made by the picker's "Create a new board", modelled on the edited board (`model`, when it
// exists). Made inside a patient's workspace it belongs to that workspace (managed for the patient), as every
// board made there does, so that the patient's tile reaches a board the patient gets.
BoardEntity newTargetBoard(const BoardPtr& model, const QString& id, const QString& name, Timestamp now,
                           const std::optional<QString>& workspace, const std::optional<QString>& workspaceEmail);

// The title of a received-boards section: the user's label for the account, else "Boards from " and the address
// up to the at sign, else "Received boards".
QString receivedSectionTitle(const AppLocalizations& texts, const QString& label, const std::optional<QString>& email);

// The dialog that chooses the board a tile opens (or shows in the dynamic row): the user's boards in sections, or
// the workspace patient's boards, a search, the two switches of a navigation tile and "Create a new board". Every
// switch change and the choice go to `onChanged` at once; choosing a board closes the dialog.
class TargetBoardPicker : public FunctionOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMaxHeight = 640;

    TargetBoardPicker(QWidget* context, const TargetBoardPickerServices& services, TargetBoardPickerArgs args);
    ~TargetBoardPicker() override;

    // Opens the picker over `context`'s window and completes once it has closed.
    static QCoro::Task<void> show(QWidget* context, const TargetBoardPickerServices& services,
                                  TargetBoardPickerArgs args);

    QLineEdit* searchField() const { return search_; }
    QCheckBox* speakSwitch() const { return speak_; }
    QCheckBox* returnSwitch() const { return return_; }
    // The rows as shown, for tests: "section:<title>", "board:<id>", "empty", "loading", "error:<text>", "create".
    QStringList rows() const { return rowKeys_; }
    // The row of a board; null when it is not shown.
    TappableBox* boardRow(const QString& boardId) const;
    TappableBox* createRow() const { return createRow_; }

    // "Create a new board": asks for a name, stores the board and chooses it. Completes when it is over.
    static QCoro::Task<void> createNewBoard(QPointer<TargetBoardPicker> self);

private:
    void rebuild();
    void buildSectioned(const QString& typed);
    void buildWorkspace(const QString& typed);
    void addSectionTitle(const QString& title);
    void addBoardRow(const BoardPtr& board);
    void addCreateRow();
    void addText(const QString& key, const QString& text);
    void selectBoard(const QString& id, const QString& name);
    void emitChange();
    std::optional<QString> workspaceEmail() const;

    TargetBoardPickerServices services_;
    TargetBoardPickerArgs args_;
    std::optional<QString> selectedId_;
    std::optional<QString> selectedName_;
    bool speakOnNavigate_ = false;
    bool returnAfterTap_ = false;
    QLineEdit* search_ = nullptr;
    QCheckBox* speak_ = nullptr;
    QCheckBox* return_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QStringList rowKeys_;
    QList<QPair<QString, TappableBox*>> boardRows_;
    TappableBox* createRow_ = nullptr;
    ManagedBoardsState* managed_ = nullptr;
    QMetaObject::Connection searchConnection_;
    bool rebuildQueued_ = false;
};

}  // namespace tovaka
