#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "domain/repositories/board_repository.h"
#include "presentation/board_settings/board_settings_services.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace tovaka {

class BackIntercept;
class BoardSettingsList;
class GuidedModeService;
class WatchSubscription;

// What the page adds to the list's services.
struct BoardSettingsScreenServices {
    BoardSettingsPanelServices panel;  // with `edit` set
    // Goes to a location, replacing the current one.
    std::function<void(QString location)> go;
    GuidedModeService* guidedMode = nullptr;
    std::function<void()> closeApplication;
};

// A board's settings as a page of their own: a top bar with a back arrow and "Board settings" over the full list.
// Leaving it (the arrow or the system back action) pushes the board and opens the board's editor.
class BoardSettingsScreen : public QWidget {
    Q_OBJECT
public:
    BoardSettingsScreen(BoardSettingsScreenServices services, QString boardId, QWidget* parent = nullptr);
    ~BoardSettingsScreen() override;

    enum class State { loading, failed, missing, shown };
    State state() const { return state_; }
    BoardSettingsList* list() const { return list_; }
    BackIntercept* backIntercept() const { return back_; }

    // Pushes the board and goes to its editor.
    void exitToEdit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showBoard(const BoardPtr& board);
    void showFailure(const QString& message);
    void retranslate();

    BoardSettingsScreenServices services_;
    QString boardId_;
    State state_ = State::loading;
    QString failure_;
    std::unique_ptr<WatchSubscription> watch_;
    QStackedLayout* stack_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* backButton_ = nullptr;
    BackIntercept* back_ = nullptr;
    BoardSettingsList* list_ = nullptr;
};

}  // namespace tovaka
