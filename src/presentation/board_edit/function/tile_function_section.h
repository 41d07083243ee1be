#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "presentation/board_edit/function/app_picker_sheet.h"
#include "presentation/board_edit/function/target_board_picker.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovaka {

class AppIcons;
class BoardRepository;
class TappableBox;
struct TileEntity;

// The tile editor's values that say what a tap on the tile does. A stored returning navigation is held as
// `navigate` with `returnAfterTap` on.
struct TileFunctionState {
    TileAction action = TileAction::addWord;
    bool returnAfterTap = false;
    std::optional<QString> navigationBoardId;
    std::optional<QString> navigationBoardName;
    bool speakOnNavigate = false;
    std::optional<QString> actionTarget;  // the app of an open-app tile
    std::optional<QString> actionTargetLabel;
    QString websiteText;  // the website field as typed; the editor's save checks and normalises it
    QString word;         // the tile's word as typed in the editor

    // The values of a stored tile; of a new tile without one.
    static TileFunctionState fromTile(const TileEntity* tile);
    // `navigateAndReturn` for a returning navigation, else the held action.
    TileAction effectiveAction() const;
    bool operator==(const TileFunctionState&) const = default;
};

// The three pickers the section opens. `real` gives the program's dialogs; tests give doubles.
struct TileFunctionPickers {
    std::function<QCoro::Task<std::optional<TileAction>>(QWidget* context, TileAction current,
                                                         std::optional<QString> targetBoardName)>
        pickAction;
    // Completes when the picker has closed; every change reached `args.onChanged` before.
    std::function<QCoro::Task<void>(QWidget* context, TargetBoardPickerArgs args)> pickBoard;
    std::function<QCoro::Task<std::optional<PickedAppTarget>>(QWidget* context)> pickApp;

    // Every referenced object must outlive the pickers.
    static TileFunctionPickers real(const AppIcons& icons, const TargetBoardPickerServices& boardPicker);
};

struct TileFunctionServices {
    BoardRepository& boards;  // the target board's name
    const AppIcons& icons;
    TileFunctionPickers pickers;
};

// The tile editor's "Tile function": the action field that opens the action picker, and for the system actions
// their control (a note, the app button or the website field). It holds the editor's function values, changes
// them through the pickers and reports each change with `changed`; the editor reads `state()` when it saves.
// Closing the target-board picker without a board gives back the action (and its target) held before.
class TileFunctionSection : public QWidget {
    Q_OBJECT
public:
    TileFunctionSection(const TileFunctionServices& services, QString boardId, std::optional<QString> workspace,
                        TileFunctionState initial, QWidget* parent = nullptr);

    const TileFunctionState& state() const { return state_; }
    // The editor's word changed (an empty word is filled with a picked app's name).
    void setWord(const QString& word) { state_.word = word; }

    // The label of the action field: the target board's name (cut to 18 characters) for the board actions when
    // known, else the action's name.
    QString actionDisplayLabel() const;
    // The label of the app button: the app's name, else its target, else "Choose an app".
    QString appTargetLabel() const;

    // A tap on the action field; each completes when its pickers have closed.
    static QCoro::Task<void> openActionPicker(QPointer<TileFunctionSection> self);
    static QCoro::Task<void> pickApp(QPointer<TileFunctionSection> self);
    // Reads the target board's name once at the start.
    static QCoro::Task<void> resolveNavigationBoardName(QPointer<TileFunctionSection> self);

    TappableBox* actionField() const { return actionField_; }
    QPushButton* appButton() const { return appButton_; }
    QLineEdit* websiteField() const { return website_; }
    // The note of the camera and device-home-screen actions.
    QLabel* note() const { return note_; }

signals:
    // After every change of state().
    void changed();
    // A picked app's name filled the empty word.
    void wordFilled(const QString& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> showBoardPicker(QPointer<TileFunctionSection> self, TileFunctionState before);
    void refresh();
    // The action field as high as its label's lines need at its width.
    void fitActionField();
    void commit();

    TileFunctionServices services_;
    QString boardId_;
    std::optional<QString> workspace_;
    TileFunctionState state_;
    TappableBox* actionField_ = nullptr;
    QLabel* actionIcon_ = nullptr;
    QLabel* actionLabel_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* appButton_ = nullptr;
    QWidget* websiteBox_ = nullptr;
    QLineEdit* website_ = nullptr;
};

}  // namespace tovaka
