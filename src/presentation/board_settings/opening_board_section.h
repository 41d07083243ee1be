#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "presentation/board_settings/board_settings_services.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace tovaka {

// "Opening board" with its help and the switch that makes this board the one the app opens into. The switch
// writes the user settings through the opening-board service (never the board) and shows the stored choice.
class OpeningBoardSection : public QWidget {
    Q_OBJECT
public:
    OpeningBoardSection(const BoardSettingsPanelServices& services, QString boardId, QWidget* parent = nullptr);

    QCheckBox* openingBoardSwitch() const { return switch_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshSwitch();
    void retranslate();
    static QCoro::Task<void> writeOpeningBoard(QPointer<OpeningBoardSection> self, bool on);

    BoardSettingsPanelServices services_;
    QString boardId_;
    QLabel* heading_;
    QToolButton* help_;
    QLabel* switchLabel_;
    QCheckBox* switch_;
};

}  // namespace tovaka
