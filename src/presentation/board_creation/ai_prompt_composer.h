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
class QTimer;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTextDocument;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class AppIcons;
class MotionValue;
class NeutralTextLanguage;
class PromptDictationService;
class RevealBox;
class SidewaysRow;
class WrapLayout;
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
    // True while the platform asks for less motion: the examples and the glow change at once.
    std::function<bool()> reduceMotion{};
};

// The body of the AI mode: a heading, three example ideas in the board language, the prompt box, the microphone,
// a status line, Create and the host's settings. One column on phones held upright and on tablets, two columns on
// phones held sideways: the prompt on the left (under the heading and the examples while no on-screen keyboard is
// up), the settings and the actions on the right, the actions pinned under the settings while the column has room.
// The examples grow in and out and the Create button's glow comes and goes over 220 ms.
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
    // Off: the examples and the glow change at once (tests; reduced motion turns them off too).
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    // The height an on-screen keyboard covers at the bottom of the window; followed from the input method.
    void setKeyboardInset(qreal inset);
    qreal keyboardInset() const { return keyboardInset_; }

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
    // The box that grows the examples in and shrinks them out.
    RevealBox* examplesReveal() const { return examplesReveal_; }
    QLabel* heading() const { return heading_; }
    QLabel* statusLine() const { return status_; }
    QWidget* promptBox() const;
    // The right column of the two-column layout and the action row (microphone and Create).
    QWidget* sideColumn() const { return side_; }
    QWidget* actionRow() const { return actions_; }
    // In two columns: the action row stays under the settings instead of scrolling with them.
    bool areActionsPinned() const { return actionsPinned_; }
    // Whether the Create button glows or is lighting up (text is there, not only a photo).
    bool isGlowing() const { return glowing_; }
    // How far the glow has come on, from 0 (none) to 1.
    qreal glowStrength() const;
    // Which of the three layouts is in use: "column-phone", "column-tablet", "two-columns".
    QString layoutName() const { return layoutName_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildExamples();
    void arrangeExamples(bool oneRow);
    void orderFocus();
    void styleChips();
    void useExample(const AiPromptExample* example);
    void refresh();
    void retranslate();
    void relayout();
    void placeActions(bool force);
    void padSide();
    void followInputMethod();
    void followKeyboard();
    void followGlow(qreal strength);
    bool animated() const;
    // A press is held inside the composer: what it lands on must not move to another parent until it ends.
    bool pressHeld() const;
    void applicationStateChanged(Qt::ApplicationState state);

    AiPromptComposerArgs args_;
    AppLanguage language_;
    bool hasPhoto_ = false;
    bool animationsEnabled_ = true;
    qreal keyboardInset_ = 0;
    bool glowing_ = false;
    bool actionsPinned_ = true;
    bool examplesInOneRow_ = false;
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
    RevealBox* examplesReveal_;
    QWidget* examplesWrap_;
    WrapLayout* examplesWrapLayout_;
    QWidget* examplesLine_;
    SidewaysRow* examplesRow_;
    QLabel* examplesLabel_;
    QList<QPushButton*> chips_;
    QPlainTextEdit* field_ = nullptr;
    PromptBox* box_;
    QLabel* status_;
    QWidget* actions_;
    QBoxLayout* actionsLayout_;
    QToolButton* mic_ = nullptr;
    QWidget* emphasis_;
    QGraphicsDropShadowEffect* glow_;
    MotionValue* glowMotion_;
    QPushButton* create_ = nullptr;
    QString layoutName_;
    // Tries again a rearrangement that waited for a press to end.
    QTimer* retry_;
};

}  // namespace tovaka
