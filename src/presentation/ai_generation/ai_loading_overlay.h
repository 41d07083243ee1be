#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace tovaka {

class AiRunFeed;
class AppIcons;
class BoardSetProgressGrid;
class NeutralTextLanguage;
class AiOrb;
class AiDotsTitle;
class AiFadingLabel;

// The strip of the latest actions of a single-board run: the newest pill at the end, older ones moving away by
// one place per new entry; eight are kept, seven shown. Before the first action it shows rotating hints.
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

    const NeutralTextLanguage& neutral_;
    std::vector<Entry> entries_;
    int nextEntryId_ = 0;
    bool showTicker_ = false;
    int hintIndex_ = 0;
    // 0..1: the hint's opacity.
    qreal hintOpacity_ = 1.0;
    qint64 hintFadeStart_ = -1;
    bool hintFadingOut_ = false;
    qint64 lastEntryAt_ = 0;
    QElapsedTimer clock_;
    QTimer frames_;
    QTimer hintTimer_;
};

// The full-screen modal display of an AI run: the orb, the title with animated dots, the ticker (one board) or
// the board set grid (two or more), a saving line, and Cancel from 20 seconds on. It only renders the run's feed
// and reports Cancel; taps and keys never reach the screen beneath and neither Esc nor a tap closes it.
class AiLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    // Cancel is offered once the wait is long enough that the user may have given up on it.
    static constexpr std::chrono::milliseconds cancelDelay{20000};

    // Opens over the whole window of `context`.
    static AiLoadingOverlay* show(QWidget* context, std::shared_ptr<AiRunFeed> feed, const QString& message,
                                  std::function<void()> onCancel, const NeutralTextLanguage& neutral,
                                  const AppIcons* icons, std::chrono::milliseconds delayBeforeCancel = cancelDelay);
    // Closes and deletes the overlay; a second call does nothing.
    void dismiss();

    QString title() const;
    bool showsSetGrid() const;
    bool showsCancel() const;
    bool showsSavingLine() const;
    QString savingText() const;
    AiActionTicker* ticker() const { return ticker_; }
    BoardSetProgressGrid* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AiLoadingOverlay(QWidget* window, std::shared_ptr<AiRunFeed> feed, QString message, std::function<void()> onCancel,
                     const NeutralTextLanguage& neutral, const AppIcons* icons,
                     std::chrono::milliseconds delayBeforeCancel);
    void refresh();
    void revealCancel();

    std::shared_ptr<AiRunFeed> feed_;
    QString message_;
    std::function<void()> onCancel_;
    QWidget* column_ = nullptr;
    AiOrb* orb_ = nullptr;
    AiDotsTitle* title_ = nullptr;
    AiActionTicker* ticker_ = nullptr;
    BoardSetProgressGrid* grid_ = nullptr;
    AiFadingLabel* saving_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool dismissed_ = false;
};

}  // namespace tovaka
