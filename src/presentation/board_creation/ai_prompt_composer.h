#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "domain/entities/enums.h"
#include "presentation/board_creation/prompt_dictation_controller.h"

class QBoxLayout;
class QGraphicsDropShadowEffect;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTextDocument;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;
class PromptDictationService;
struct AiPromptExample;

// The frame around the prompt field and the host's footer: a thicker primary-coloured border while anything inside
// has keyboard focus. The frame itself never takes focus.
class PromptBox : public QFrame {
    Q_OBJECT
public:
    PromptBox(QWidget* field, QWidget* footer, int minHeight, QWidget* parent = nullptr);
    bool isFocused() const { return focused_; }
    void setMinHeight(int minHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void focusMoved(QWidget* now);

    bool focused_ = false;
};

struct AiPromptComposerArgs {
    // The prompt text, kept by the host; the composer edits it and never trims it.
    QTextDocument* prompt = nullptr;
    PromptDictationService* dictation = nullptr;
    const AppIcons* icons = nullptr;
    const NeutralTextLanguage* neutral = nullptr;
    // Shown inside the prompt box, under the text (the host's photo and animated-tiles items).
    QWidget* footer = nullptr;
    // The host's settings section; `setSettingsBusy` tells it to disable its controls while dictation runs.
    QWidget* settings = nullptr;
    std::function<void(bool busy)> setSettingsBusy;
    // The Create button.
    std::function<void()> onCreate;
};

// The body of the AI mode: a heading, three example ideas in the board language, the prompt box, the microphone,
// a status line, Create and the host's settings. One column on phones held upright and on tablets, two columns on
// phones held sideways.
class AiPromptComposer : public QWidget {
    Q_OBJECT
public:
    explicit AiPromptComposer(AiPromptComposerArgs args, AppLanguage language, QWidget* parent = nullptr);
    ~AiPromptComposer() override;

    // The board language: the examples' language and the dictation's. A change cancels a running dictation.
    void setLanguage(AppLanguage language);
    AppLanguage language() const { return language_; }
    // A photo is attached: Create is allowed without text.
    void setHasPhoto(bool hasPhoto);

    bool isBusy() const;
    bool hasText() const;
    bool canCreate() const;
    // The status line's text.
    QString statusText() const;
    const QList<const AiPromptExample*>& examples() const { return examples_; }
    PromptDictationController* dictation() const { return dictation_; }
    QPlainTextEdit* promptField() const { return field_; }
    QToolButton* micButton() const { return mic_; }
    QPushButton* createButton() const { return create_; }
    QWidget* examplesBlock() const { return examplesBlock_; }
    // Whether the Create button glows (text is there, not only a photo).
    bool isGlowing() const;
    // Which of the three layouts is in use: "column-phone", "column-tablet", "two-columns".
    QString layoutName() const { return layoutName_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildExamples();
    void useExample(const AiPromptExample* example);
    void refresh();
    void retranslate();
    void relayout();
    void applicationStateChanged(Qt::ApplicationState state);

    AiPromptComposerArgs args_;
    AppLanguage language_;
    bool hasPhoto_ = false;
    QList<const AiPromptExample*> examples_;
    QPointer<PromptDictationController> dictation_;

    QScrollArea* mainScroll_;
    QWidget* mainContent_;
    QVBoxLayout* mainColumn_;
    QWidget* side_;
    QScrollArea* sideScroll_;
    QVBoxLayout* sideColumn_;
    QLabel* heading_;
    QLabel* subtitle_;
    QWidget* examplesBlock_;
    QLabel* examplesLabel_;
    QList<QPushButton*> chips_;
    QPlainTextEdit* field_;
    PromptBox* box_;
    QLabel* status_;
    QWidget* actions_;
    QBoxLayout* actionsLayout_;
    QToolButton* mic_;
    QWidget* emphasis_;
    QGraphicsDropShadowEffect* glow_;
    QPushButton* create_;
    QString layoutName_;
};

}  // namespace tovaka
