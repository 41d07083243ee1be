#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "domain/repositories/board_repository.h"
#include "presentation/board_settings/board_settings_services.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class BoardSettingsList;
class OpeningBoardSection;
class WatchSubscription;

// The scrolling body of the board settings views: 24 pixels around the content and 44 at the end side, where an
// always-visible scroll bar runs.
QScrollArea* makeBoardSettingsScroll(QWidget* parent);
// Gives `scroll` its content: a column inside those paddings, to which the caller adds the rows.
QVBoxLayout* makeBoardSettingsColumn(QScrollArea* scroll);
// The two states both views show before a list: a centred spinner, and a centred plain-text message.
QWidget* makeBoardSettingsSpinner(QWidget* parent);
QLabel* makeBoardSettingsMessage(QWidget* parent);

// One board's settings, for a side drawer: a header with a close button and "Board settings", then the list.
// Shows the board as the repository delivers it; "Board not found" once it is missing.
//
// The home screen opens it with the opening-board section alone; there the close button asks for no push, because
// the switch writes the user settings, never the board. The board editor opens the full list (which needs
// `services.edit`); closing that pushes the board.
class BoardSettingsPanel : public QWidget {
    Q_OBJECT
public:
    BoardSettingsPanel(const BoardSettingsPanelServices& services, QString boardId, bool openingBoardOnly,
                       QWidget* parent = nullptr);
    ~BoardSettingsPanel() override;

    const QString& boardId() const { return boardId_; }
    enum class State { loading, failed, missing, shown };
    State state() const { return state_; }
    QCheckBox* openingBoardSwitch() const;
    // The full list once the board is shown; null in the opening-board form.
    BoardSettingsList* list() const { return list_; }

signals:
    // The close button; the host closes the drawer.
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showBoard(const BoardPtr& board);
    void showFailure(const QString& message);
    void close();
    void retranslate();

    BoardSettingsPanelServices services_;
    QString boardId_;
    bool openingBoardOnly_;
    State state_ = State::loading;
    QString failure_;
    std::unique_ptr<WatchSubscription> watch_;
    QStackedLayout* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    OpeningBoardSection* opening_ = nullptr;
    BoardSettingsList* list_ = nullptr;
};

}  // namespace tovaka
