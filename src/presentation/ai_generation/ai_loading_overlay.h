#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "presentation/ai_generation/ai_action_ticker.h"

class QPushButton;

namespace tovaka {

class AiRunFeed;
class AppIcons;
class BoardSetProgressGrid;
class NeutralTextLanguage;
class AiOrb;
class AiDotsTitle;
class AiFadingLabel;

// The full-screen modal display of an AI run: the orb, the title with animated dots, the ticker (one board) or
// the board set grid (two or more), cross-fading when the plan changes from one to the other, a saving line, and
// Cancel from 20 seconds on. It only renders the run's feed and reports Cancel.
//
// It lies over the whole window of the screen that opened it and holds the window while it is open: presses,
// keys and shortcuts never reach the widgets beneath, the keyboard focus stays inside it (Tab and Shift+Tab go
// round the overlay and Cancel), and neither Esc nor a tap closes it. It goes when its run dismisses it or when
// the screen that opened it is hidden or deleted, whichever comes first.
class AiLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    // Cancel is offered once the wait is long enough that the user may have given up on it.
    static constexpr std::chrono::milliseconds cancelDelay{20000};

    // Opens over the whole window of `host`, the screen whose run it shows.
    static AiLoadingOverlay* show(QWidget* host, std::shared_ptr<AiRunFeed> feed, const QString& message,
                                  std::function<void()> onCancel, const NeutralTextLanguage& neutral,
                                  const AppIcons* icons, std::chrono::milliseconds delayBeforeCancel = cancelDelay);
    // The overlay open over `host`'s window for a run of `host`, if there is one.
    static AiLoadingOverlay* openOver(const QWidget* host);

    // Closes and deletes the overlay; a second call does nothing. The focus goes back to where it was before the
    // overlay opened, when that widget is still shown. A press held on the overlay keeps it, drawn as nothing, until
    // the press ends.
    void dismiss();
    bool isDismissed() const { return dismissed_; }
    // Off: the cross-fades, the strip's moves, the chips' pop-in and the fades happen at once, and the orb, the
    // dots and the pulsing dot stand still.
    void setAnimationsEnabled(bool enabled);

    QString title() const;
    // The set grid is the view shown or coming in.
    bool showsSetGrid() const;
    // How far the grid has replaced the ticker: 0 while only the ticker shows, 1 while only the grid does.
    qreal gridShare() const;
    bool showsCancel() const;
    bool showsSavingLine() const;
    QString savingText() const;
    AiActionTicker* ticker() const { return ticker_; }
    BoardSetProgressGrid* grid() const { return grid_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AiLoadingOverlay(QWidget* host, std::shared_ptr<AiRunFeed> feed, QString message, std::function<void()> onCancel,
                     const NeutralTextLanguage& neutral, const AppIcons* icons,
                     std::chrono::milliseconds delayBeforeCancel);
    void refresh();
    void revealCancel();
    void crossFadeTo(bool set);
    void followCrossFade(qreal gridShare);
    // The widget is beneath the overlay: in its window, outside it.
    bool isBeneath(const QObject* object) const;
    void keepFocusInside(QWidget* now);
    void finishDismiss();

    QPointer<QWidget> host_;
    QPointer<QWidget> focusBefore_;
    std::shared_ptr<AiRunFeed> feed_;
    QString message_;
    std::function<void()> onCancel_;
    QWidget* column_ = nullptr;
    AiOrb* orb_ = nullptr;
    AiDotsTitle* title_ = nullptr;
    QWidget* views_ = nullptr;
    AiActionTicker* ticker_ = nullptr;
    BoardSetProgressGrid* grid_ = nullptr;
    AiFadingLabel* saving_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QVariantAnimation* crossFade_ = nullptr;
    bool set_ = false;
    bool animated_ = true;
    bool dismissed_ = false;
    bool awaitingRelease_ = false;
};

}  // namespace tovaka
