#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "domain/entities/enums.h"
#include "presentation/board_creation/board_create_services.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

class AiPromptComposer;
class BoardCreateScreen;
class GridConfigRow;
class SegmentedChoice;

// Which languages to offer when a prompt's languages and the board language disagree; none when the run may start
// at once. The question is asked only while no board language was chosen during this visit, and only when the
// prompt shows two or more languages, or one that is not the board language. The offer is always in the order
// Hebrew, Arabic, English.
std::optional<QList<AppLanguage>> languagesToOffer(const QList<AppLanguage>& promptLanguages, AppLanguage effective,
                                                   bool chosenThisVisit);

// The "Create with AI" mode: the prompt composer with the photo and animated-tiles items under the prompt, and the
// board language and grid size beside it. Create settles the board language (asking when the prompt's languages
// disagree with it) and hands the request to the AI run.
class AiCreateDetail : public QWidget {
    Q_OBJECT
public:
    AiCreateDetail(BoardCreateScreen* screen, QWidget* parent = nullptr);
    ~AiCreateDetail() override;

    // The chosen board language, else the remembered one, else the UI language.
    AppLanguage effectiveLanguage() const;
    // The screen's state changed the board language (the remembered language arrived).
    void languageChanged();

    AiPromptComposer* composer() const { return composer_; }
    QPushButton* addPhotoButton() const { return addPhoto_; }
    QCheckBox* animatedSwitch() const { return animated_; }
    SegmentedChoice* languageChoice() const { return languageChoice_; }
    GridConfigRow* gridRow() const { return grid_; }
    QWidget* photoItem() const { return photoItem_; }

    // Picks the photo for the AI from the camera or the gallery; backing out keeps an earlier one.
    static QCoro::Task<void> pickPhoto(QPointer<AiCreateDetail> self, bool camera);
    void removePhoto();
    // The composer's Create: the language check, then the run.
    static QCoro::Task<void> create(QPointer<AiCreateDetail> self);
    // The language question; none when the user cancels.
    static QCoro::Task<std::optional<AppLanguage>> askBoardLanguage(QWidget* context, QList<AppLanguage> offered);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildFooter();
    QWidget* buildSettings();
    void refreshFooter();
    void retranslate();
    void showPhotoSource();
    void startRun(const QString& prompt, AppLanguage language);

    BoardCreateScreen* screen_;
    BoardCreateState& state_;
    const BoardCreateServices& services_;
    AiPromptComposer* composer_ = nullptr;
    QWidget* footer_ = nullptr;
    QPushButton* addPhoto_ = nullptr;
    QWidget* photoItem_ = nullptr;
    QLabel* photoThumb_ = nullptr;
    QLabel* photoLabel_ = nullptr;
    QToolButton* photoHelp_ = nullptr;
    QToolButton* removePhoto_ = nullptr;
    QCheckBox* animated_ = nullptr;
    QLabel* animatedLabel_ = nullptr;
    QToolButton* animatedHelp_ = nullptr;
    QWidget* settings_ = nullptr;
    QLabel* languageHeading_ = nullptr;
    SegmentedChoice* languageChoice_ = nullptr;
    QLabel* gridHeading_ = nullptr;
    GridConfigRow* grid_ = nullptr;
};

}  // namespace tovaka
