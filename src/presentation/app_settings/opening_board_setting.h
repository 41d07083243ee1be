#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <optional>
#include <vector>

#include "data/providers/board_sync_providers.h"
#include "domain/repositories/board_repository.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/home/board_preview.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace tovaka {

class AppLocalizations;
class BoardWatch;
class DefaultBoardService;
class HomeBoardLists;
class NeutralTextLanguage;
class RemoteControllerLabelNotifier;
class UserSettingsState;

struct OpeningBoardServices {
    UserSettingsState& settings;
    DefaultBoardService& defaults;
    BoardRepository& boards;
    BoardPreviewServices previews;
    HomeBoardLists& lists;
    ReceivedBoardsState& received;
    RemoteControllerLabelNotifier& labels;
    const NeutralTextLanguage& neutral;
    SettingsControlServices controls;
};

// One titled group of boards in the opening-board picker.
struct OpeningBoardGroup {
    QString title;
    BoardList boards;
};

// What the picker's lists give, for the sections.
struct OpeningBoardSources {
    BoardList own;
    BoardList pack;
    BoardList special;
    std::vector<ReceivedBoardsState::Group> received;
    QMap<QString, QString> senderEmails;  // controller user id → e-mail
    QMap<QString, QString> senderLabels;  // controller user id → the user's title for that sender
};

// The picker's sections for a query: own boards, then each sender's boards (ordered by the sender's e-mail, or id
// without one, lower-cased), then the built-in and the special boards; folders never, boards whose name does not
// hold the trimmed query (any case) neither; a section left empty is left out.
std::vector<OpeningBoardGroup> openingBoardSections(const AppLocalizations& texts, const OpeningBoardSources& sources,
                                                    const QString& query);

// The dialog that chooses the opening board: a search over the sections, one row per board.
class OpeningBoardPicker : public QDialog {
    Q_OBJECT
public:
    OpeningBoardPicker(const OpeningBoardServices& services, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    // The rows as shown, for tests: "section:<title>", "board:<id>", "empty".
    QStringList rows() const;
    void choose(const QString& boardId);
    std::optional<QString> chosen() const { return chosen_; }

private:
    void rebuild();

    OpeningBoardServices services_;
    QLineEdit* search_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QStringList rows_;
    std::optional<QString> chosen_;
};

// The choice of what opens after start-up: the home screen, or one board (chosen in the picker).
class OpeningBoardSetting : public QWidget {
    Q_OBJECT
public:
    OpeningBoardSetting(OpeningBoardServices services, QWidget* parent = nullptr);

    QFrame* homeCard() const { return homeCard_; }
    QFrame* boardCard() const { return boardCard_; }
    // The board shown in the second card, or null (none chosen, or the chosen one is gone).
    BoardPtr shownBoard() const;

    void chooseHome();
    void chooseBoard();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void refresh();
    static QCoro::Task<void> clear(QPointer<OpeningBoardSetting> self, DefaultBoardService* defaults);
    static QCoro::Task<void> pick(QPointer<OpeningBoardSetting> self);

    OpeningBoardServices services_;
    std::optional<QString> watchedId_;
    BoardWatch* watch_ = nullptr;
    QFrame* homeCard_;
    QFrame* boardCard_;
    QLabel* homeIcon_;
    QLabel* homeTitle_;
    QLabel* homeLine_;
    QLabel* homeCheck_;
    QLabel* boardIcon_;
    BoardPreview* preview_;
    QLabel* boardTitle_;
    QLabel* boardLine_;
    QLabel* boardCheck_;
};

}  // namespace tovaka
