#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "domain/entities/board_entity.h"
#include "domain/entities/enums.h"
#include "presentation/board_settings/board_settings_services.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

class HelpBubble;

// The wait for a translation: a spinner and "Translating the board...". Covers the whole window, drawers
// included; neither a tap outside nor the back key closes it.
class TranslateProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TranslateProgressDialog(QWidget* parent);

    void reject() override {}
};

// "Translate board": rewrites every tile's word and the board's name in the chosen language (the UI language until
// the user picks one), keeping the user behind a progress dialog, and stores the whole run as one undo step.
class TranslateBoardSection : public QWidget {
    Q_OBJECT
public:
    TranslateBoardSection(TranslateBoardServices services, HelpBubble& helpBubble, const AppIcons* icons,
                          BoardEntity board, QWidget* parent = nullptr);
    ~TranslateBoardSection() override;

    // The board as last delivered; a run starts from it.
    void setBoard(BoardEntity board) { board_ = std::move(board); }

    // The language the box shows: the user's choice, else the UI language.
    AppLanguage targetLanguage() const;
    bool busy() const { return busy_; }
    QComboBox* languageBox() const { return languageBox_; }
    QPushButton* translateButton() const { return button_; }
    QDialog* progressDialog() const { return progress_; }

    void translate();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Outcome {
        enum class Kind { translated, nothingToTranslate, failed, writeFailed } kind = Kind::translated;
        int untranslated = 0;
        QString error;
    };

    void retranslate();
    void setBusy(bool busy);
    void closeProgress();
    void finish(const Outcome& outcome);
    static QCoro::Task<void> run(QPointer<TranslateBoardSection> self, TranslateBoardServices services,
                                 BoardEntity board, AppLanguage target);

    TranslateBoardServices services_;
    HelpBubble& helpBubble_;
    const AppIcons* icons_;
    BoardEntity board_;
    std::optional<AppLanguage> chosen_;
    bool busy_ = false;
    QLabel* heading_;
    QToolButton* help_;
    QLabel* languageLabel_;
    QComboBox* languageBox_;
    QPushButton* button_;
    QPointer<TranslateProgressDialog> progress_;
};

}  // namespace tovaka
