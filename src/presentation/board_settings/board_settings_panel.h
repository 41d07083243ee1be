#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "domain/repositories/board_repository.h"

class QCheckBox;
class QLabel;
class QStackedLayout;

namespace tovaka {

class AppIcons;
class BoardRepository;
class DefaultBoardService;
class HelpBubble;
class UserSettingsState;
class WatchSubscription;

// What the board settings panel works with. Every referenced object must outlive the panel.
struct BoardSettingsPanelServices {
    BoardRepository& boards;
    // The watched settings record: its opening board sets the opening-board switch.
    UserSettingsState& settings;
    DefaultBoardService& defaultBoard;
    HelpBubble& helpBubble;
    const AppIcons* icons = nullptr;  // optional: without it the buttons show text marks
};

// One board's settings, for a side drawer: a header with a close button and "Board settings", then the list.
// Shows the board as the repository delivers it; "Board not found" once it is missing.
//
// Only the opening-board form is offered for now (the home screen's drawer): the full list of the board's own
// settings comes with the board settings work. In this form closing asks for no push, because the switch writes
// the user settings, never the board.
class BoardSettingsPanel : public QWidget {
    Q_OBJECT
public:
    // openingBoardOnly must be true (see above); the panel refuses to build the full list it does not have.
    BoardSettingsPanel(const BoardSettingsPanelServices& services, QString boardId, bool openingBoardOnly,
                       QWidget* parent = nullptr);
    ~BoardSettingsPanel() override;

    const QString& boardId() const { return boardId_; }
    enum class State { loading, failed, missing, shown };
    State state() const { return state_; }
    QCheckBox* openingBoardSwitch() const { return switch_; }

signals:
    // The close button; the host closes the drawer.
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showBoard(const BoardPtr& board);
    void showFailure(const QString& message);
    void refreshSwitch();
    void retranslate();
    void toggled(bool on);
    static QCoro::Task<void> writeOpeningBoard(QPointer<BoardSettingsPanel> self, bool on);

    BoardSettingsPanelServices services_;
    QString boardId_;
    State state_ = State::loading;
    QString failure_;
    std::unique_ptr<WatchSubscription> watch_;
    QStackedLayout* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* switchLabel_ = nullptr;
    QCheckBox* switch_ = nullptr;
    QWidget* help_ = nullptr;
    QWidget* close_ = nullptr;
};

}  // namespace tovaka
