#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPushButton;

namespace tovaka {

class AiRunFeed;
class AppIcons;
class BoardSetProgressGrid;
class NeutralTextLanguage;
class AiOrb;
class AiDotsTitle;
class AiFadingLabel;

// The strip of the latest actions of a single-board run: the newest pill at the right in either direction, where a
// right-to-left reader starts, older ones moving left by one place per new entry; eight are kept, seven shown.
// Before the first action it shows rotating hints, and the first action cross-fades from the hint to the strip.
class AiActionTicker : public QWidget {
    Q_OBJECT
public:
    AiActionTicker(const NeutralTextLanguage& neutral, QWidget* parent = nullptr);

    void addAction(const QString& text);
    // The kept entries, oldest first.
    QStringList entries() const;
    bool showsHints() const { return !showTicker_; }
    int hintIndex() const { return hintIndex_; }
    // Entries drawn with some opacity.
    int visibleEntryCount() const;
    // Where the kept entry `index` (oldest first) stands once the strip has come to rest.
    QRectF entryRect(int index) const;
    // How far the hint has given way to the strip: 0 while only the hint shows, 1 once only the strip does.
    qreal stripShare() const;
    // Off: every change shows at once and nothing moves.
    void setAnimationsEnabled(bool enabled);

    QSize sizeHint() const override { return {958, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        int id = 0;
        QString text;
        qint64 addedAt = 0;
    };
    void cycleHint();
    QString hintText(int index) const;
    // How far the strip has moved on since the newest entry came: 0 at its arrival, 1 at rest.
    qreal moveProgress() const;
    QRectF stripRect() const;
    void paintHint(QPainter& painter, qreal opacity);
    void paintStrip(QPainter& painter, qreal opacity);

    const NeutralTextLanguage& neutral_;
    std::vector<Entry> entries_;
    int nextEntryId_ = 0;
    bool showTicker_ = false;
    bool animated_ = true;
    int hintIndex_ = 0;
    // 0..1: the hint's opacity.
    qreal hintOpacity_ = 1.0;
    qint64 hintFadeStart_ = -1;
    bool hintFadingOut_ = false;
    qint64 lastEntryAt_ = 0;
    QElapsedTimer clock_;
    QTimer frames_;
    QTimer hintTimer_;
    QVariantAnimation* stripFade_ = nullptr;
};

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
