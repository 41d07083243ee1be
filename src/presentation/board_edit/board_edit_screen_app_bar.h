#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "domain/entities/board_entity.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

class QToolButton;

namespace tovaka {

class AppIcons;
class BoardSyncBadge;
class HelpBubble;
class HelpButton;
class ProgressRing;

// The app bar's magnifier: a circle of 38 with a 2.5 outline and a magnifier of 24. On: outline and icon green,
// a faint green fill, the icon zooms out; off: outline and icon in the bar's foreground, no fill, zooms in.
class AppBarMagnifierButton : public QAbstractButton {
    Q_OBJECT
public:
    AppBarMagnifierButton(const AppIcons* icons, QWidget* parent = nullptr);

    void setState(bool on, const QColor& foreground);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {38, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AppIcons* icons_;
    bool on_ = false;
    QColor foreground_;
};

// The board's name in the app bar: one line, centred, cut with an ellipsis at the end of its reading direction when
// it is longer than its room. text() is the whole name.
class BoardEditTitle : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What is drawn: the name, or as much of it as fits followed by "…".
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The board editor's app bar: Save at the start side, the board's name (and its sync badge) in the middle, and at
// the end "Edit mode" (not on phones), the magnifier (phones only) and the help button. Its background is the board
// colour under diagonal stripes (none in high contrast).
class BoardEditAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripeWidth = 4;
    static constexpr int stripeStep = 18;

    BoardEditAppBar(const AppIcons* icons, HelpBubble& helpBubble, std::optional<LocalOnlyControlServices> badge,
                    QWidget* parent = nullptr);

    struct Look {
        QColor background;
        QColor foreground;
        // Invalid: no stripes.
        QColor stripes;
        bool phone = false;
        bool phoneLandscape = false;
        bool magnifierOn = false;
        bool protectedBoard = false;
    };
    void setBoard(const BoardEntity& board, const Look& look);
    void setSaving(bool saving, bool enabled);

    QToolButton* saveButton() const { return save_; }
    ProgressRing* saveProgress() const { return saveProgress_; }
    BoardEditTitle* titleLabel() const { return title_; }
    QLabel* editModeLabel() const { return editMode_; }
    AppBarMagnifierButton* magnifierButton() const { return magnifier_; }
    HelpButton* helpButton() const { return help_; }
    BoardSyncBadge* syncBadge() const { return badge_; }
    QColor stripeColor() const { return look_.stripes; }

signals:
    void saveClicked();
    void magnifierClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyLook();

    const AppIcons* icons_;
    Look look_;
    QWidget* leading_ = nullptr;
    QToolButton* save_ = nullptr;
    ProgressRing* saveProgress_ = nullptr;
    BoardEditTitle* title_ = nullptr;
    BoardSyncBadge* badge_ = nullptr;
    QLabel* editMode_ = nullptr;
    AppBarMagnifierButton* magnifier_ = nullptr;
    HelpButton* help_ = nullptr;
    QWidget* endGap_ = nullptr;
};

}  // namespace tovaka
