#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "presentation/board_creation/board_create_services.h"
#include "presentation/board_creation/board_create_state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QGridLayout;
class QTextDocument;

namespace tovaka {

class MotionValue;
class ScaleFadeEffect;
class SlideStack;
class TypeCard;

// Where the creation screen was opened: for a new template, and/or in a patient's workspace.
struct BoardCreateArgs {
    bool isTemplate = false;
    std::optional<QString> workspace{};
    std::optional<QString> email{};
};

// The screen at /create: a picker of how to make the board, then the chosen mode's details. The values typed or
// chosen in one mode stay when the user goes back to the picker and picks another. A board is made at most once
// per press: a second press while a creation runs does nothing, and a creation that fails leaves no board behind.
// It fades and grows in when it opens and fades out before it leaves for home; the detail screen slides in from
// the left and back out. Without motion (reduced by the system, or while hidden) each change is at once.
class BoardCreateScreen : public QWidget {
    Q_OBJECT
public:
    BoardCreateScreen(BoardCreateServices services, BoardCreateArgs args, QWidget* parent = nullptr);
    ~BoardCreateScreen() override;

    const BoardCreateArgs& args() const { return args_; }
    BoardCreateState& state() { return state_; }
    const BoardCreateServices& services() const { return services_; }
    int step() const { return step_; }
    std::optional<CreateType> selectedType() const { return selected_; }
    // The picker's cards as shown, in order: "ai", "import", "scratch", "template", "copy".
    QStringList cardKeys() const;
    TypeCard* card(const QString& key) const;
    QWidget* detail() const { return detail_; }
    bool isCreating() const { return creating_; }
    // An AI run of this screen is under way and its loading overlay holds the window: no second run may start.
    bool aiRunShown() const;
    QTextDocument* promptDocument() const { return prompt_; }

    // The workspace, with its e-mail as the location gave it or as the patient list knows it.
    CreateWorkspace workspace() const;

    void selectType(CreateType type);
    // The back arrow and the system back: the picker from a detail screen (once the detail has slid away), else
    // home or the workspace (once the screen has faded out).
    void back();

    // 0 while the picker is shown, 1 while the detail screen is, in between while they slide.
    qreal slideProgress() const;
    // 0 before the screen has come in and after it has faded out for home, else 1 or on its way.
    qreal entranceProgress() const;

    // Makes the empty board of the scratch mode and opens it in the editor.
    static QCoro::Task<void> createFromScratch(QPointer<BoardCreateScreen> self);
    // Copies a template into a new board and opens it in the player.
    static QCoro::Task<void> createFromTemplate(QPointer<BoardCreateScreen> self, BoardPtr templateBoard);
    // Pushes a new board and opens it in the editor.
    void afterCreateNavigate(const QString& boardId);
    // Shows a failed creation.
    void showCreateFailed();

    // The hand-off that an AI run receives.
    AiCreateHandoff aiHandoff();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPicker();
    void rebuildCards();
    void arrangeCards();
    void retranslate();
    void showDetail();
    void dropDetail();
    bool animated() const;
    void followEntrance(qreal progress);
    QWidget* buildScratchDetail();
    static QCoro::Task<void> copyFromMyBoards(QPointer<BoardCreateScreen> self);
    static QCoro::Task<void> loadRememberedLanguage(QPointer<BoardCreateScreen> self);

    BoardCreateServices services_;
    BoardCreateArgs args_;
    BoardCreateState state_;
    int step_ = 0;
    std::optional<CreateType> selected_;
    bool creating_ = false;
    bool entered_ = false;
    bool leaving_ = false;
    QTextDocument* prompt_;

    QLabel* title_;
    QToolButton* backButton_;
    SlideStack* slides_;
    MotionValue* entrance_;
    MotionValue* slide_;
    QScrollArea* pickerScroll_;
    QLabel* pickerHeading_;
    QLabel* pickerSubtitle_;
    QWidget* cardsHost_;
    QGridLayout* cardsGrid_;
    QList<QPair<QString, TypeCard*>> cards_;
    QWidget* detailHost_;
    QWidget* detail_ = nullptr;
    QString arrangement_;
};

}  // namespace tovaka
