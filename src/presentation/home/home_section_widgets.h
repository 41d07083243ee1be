#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/repositories/board_repository.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLayout;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

namespace tovaka {

class AppIcons;
class BoardCollectionView;
class HelpBubble;
struct HomeSectionServices;

// A small circular question mark beside a heading: a tap shows its help text anchored to it, a second tap
// closes it again. A text shown never outlives the button.
class HelpBubbleButton : public QAbstractButton {
    Q_OBJECT
public:
    HelpBubbleButton(HelpBubble& bubble, const AppIcons* icons, QString text, QWidget* parent = nullptr);
    ~HelpBubbleButton() override;

    void setHelpText(const QString& text) { text_ = text; }
    const QString& helpText() const { return text_; }
    // Whether a bubble of this button may still be on screen.
    bool isShowingBubble() const { return static_cast<bool>(dismiss_); }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forgetBubble();

    HelpBubble& bubble_;
    const AppIcons* icons_;
    QString text_;
    std::function<void()> dismiss_;
    // Set by a press that found the bubble open: that tap only closes it.
    bool closingTap_ = false;
    QTimer* autoHide_ = nullptr;
};

// The chevron of a section header: pointing down while open, turned a quarter towards the start side while
// closed (counter-clockwise left to right, clockwise right to left), turning over 200 ms.
class SectionChevron : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 200;

    SectionChevron(const AppIcons* icons, QWidget* parent = nullptr);

    void setExpanded(bool expanded, bool animate);
    bool isExpanded() const { return expanded_; }
    // The angle in degrees it is drawn at now, and the one it ends at.
    qreal rotation() const { return rotation_; }
    qreal targetRotation() const;
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const AppIcons* icons_;
    bool expanded_ = true;
    qreal rotation_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

// A section title in the headline style. The full text stays the label's text; what is drawn fits the width
// given: on phones the font shrinks until the text fits its line, elsewhere the text is cut with an ellipsis.
class SectionTitle : public QLabel {
    Q_OBJECT
public:
    static constexpr int headlinePixelSize = 24;

    explicit SectionTitle(QWidget* parent = nullptr);

    // What is drawn at the present width, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fades a widget and scales it about its centre; a section's create control appears through it.
class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RevealEffect(qreal baseOpacity = 1.0, QObject* parent = nullptr);

    // 0 (hidden) … 1 (fully shown): the opacity follows it, the scale runs from 0.8 to 1.
    void setProgress(qreal progress);
    qreal progress() const { return progress_; }
    qreal opacity() const { return baseOpacity_ * progress_; }
    qreal scale() const { return 0.8 + 0.2 * progress_; }

protected:
    void draw(QPainter* painter) override;

private:
    qreal baseOpacity_;
    qreal progress_ = 1.0;
};

// A small spinning ring, for a list that is loading or a refresh that runs.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int size, qreal stroke, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    qreal stroke_;
    int angle_ = 0;
};

// A pill-shaped action of a section header: the primary colour, tinted while not selected and full while
// selected, with a 1.5 outline. Compact it is a 40 × 40 icon whose label is its accessibility label and tooltip.
class SectionActionPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString iconName{};  // drawn in the pill's text colour
        // Drawn instead while selected; none: iconName.
        std::optional<QString> selectedIconName{};
        QString label{};
        bool compact = false;
        bool selected = false;
        std::optional<QString> tooltip{};
    };

    SectionActionPill(const AppIcons* icons, Options options, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return options_.selected; }
    void setCompact(bool compact);
    bool isCompact() const { return options_.compact; }
    // The icon drawn now.
    QString shownIconName() const;
    const QString& label() const { return options_.label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const AppIcons* icons_;
    Options options_;
};

// The create action of a locked section: a "New board" ("New template") pill drawn at 45 % opacity, never
// selected. It still reacts: the section explains why nothing is created.
class InlineCreateButton : public SectionActionPill {
    Q_OBJECT
public:
    static constexpr qreal lockedOpacity = 0.45;

    InlineCreateButton(const AppIcons* icons, bool isTemplate, bool compact, QWidget* parent = nullptr);
    qreal opacity() const { return lockedOpacity; }
};

// An empty section that cannot offer its collection's create controls: the mascot, then "Create your first
// board" and a "Create a new board" button when the section has a create route (dimmed while locked, still
// reacting), else "No boards here yet".
class EmptyUserState : public QWidget {
    Q_OBJECT
public:
    EmptyUserState(const QImage& mascot, const AppIcons* icons, bool hasCreateRoute, bool locked,
                   QWidget* parent = nullptr);

signals:
    void createRequested();
};

// A section of the home: a header whose start part (title, help, chevron) opens and closes it and whose end part
// holds the section's actions, and a body shown only while open. It keeps no state of its own: the owner calls
// setExpanded with the stored state after each toggle request.
class CollapsibleSection : public QWidget {
    Q_OBJECT
public:
    CollapsibleSection(HelpBubble& bubble, const AppIcons* icons, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setHelpText(const QString& text);
    void setExpanded(bool expanded, bool animate);
    bool isExpanded() const { return expanded_; }
    // Off (reduced motion): opening and closing take effect at once.
    void setAnimationsEnabled(bool enabled);
    // The body's present opacity (1 while open and settled).
    qreal bodyOpacity() const;

    // Replaces the actions at the header's end (the section owns the widgets).
    void setActions(const QList<QWidget*>& actions);
    // Actions that keep their place but are hidden and ignore input while the section is closed.
    void setHiddenWhileClosed(QWidget* action);
    // The body's content, shown while open (the previous content is deleted).
    void setBodyContent(QWidget* content);
    QWidget* bodyContent() const { return bodyContent_; }

    SectionTitle* titleLabel() const { return title_; }
    SectionChevron* chevron() const { return chevron_; }
    HelpBubbleButton* helpButton() const { return help_; }

signals:
    void toggleRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyExpanded(bool animate);
    void revealAction(QWidget* action, bool animate);
    void layoutActions();

    bool expanded_ = true;
    bool animationsEnabled_ = true;
    QWidget* start_ = nullptr;
    SectionTitle* title_ = nullptr;
    HelpBubbleButton* help_ = nullptr;
    SectionChevron* chevron_ = nullptr;
    QWidget* actions_ = nullptr;
    QList<QPointer<QWidget>> actionWidgets_;
    QList<QPointer<QWidget>> hiddenWhileClosed_;
    QWidget* body_ = nullptr;
    QGraphicsOpacityEffect* bodyFade_ = nullptr;
    QVariantAnimation* bodyAnimation_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* bodyContent_ = nullptr;
};

// The boards one controller sent to this account: "Boards from <name>" (or the custom title, or "Received
// boards" without an e-mail), a rename button while unlocked and a refresh button that follows the sync status.
class RemoteControllerSection : public QWidget {
    Q_OBJECT
public:
    // The services must outlive the section.
    RemoteControllerSection(const HomeSectionServices& services, QString controllerUserId, BoardList boards,
                            std::optional<QString> controllerEmail, QWidget* parent = nullptr);

    void setBoards(BoardList boards, std::optional<QString> controllerEmail);
    const QString& controllerUserId() const { return controllerUserId_; }
    QString sectionKey() const { return QStringLiteral("remote:") + controllerUserId_; }
    // The e-mail shown: the controller's, else the first sender e-mail of the boards.
    std::optional<QString> email() const;
    QString defaultTitle() const;
    QString helpText() const;
    CollapsibleSection* section() const { return section_; }

    // Asks for a new title; an empty or blank one brings back the default.
    QCoro::Task<void> showRenameDialog();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshActions();
    void refreshBody();
    static QCoro::Task<void> runRename(QPointer<RemoteControllerSection> self);

    const HomeSectionServices& services_;
    QString controllerUserId_;
    BoardList boards_;
    std::optional<QString> controllerEmail_;
    CollapsibleSection* section_ = nullptr;
    QAbstractButton* rename_ = nullptr;
    QAbstractButton* refresh_ = nullptr;
    ProgressRing* refreshRing_ = nullptr;
    BoardCollectionView* view_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace tovaka
