#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "data/services/board_set_progress.h"

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;

// One planned board of a set: its title, a status symbol and the words received so far, which pop in one by one.
// Drawn anew from every progress value; chips that do not fit are cut off at the card's edge.
class MiniBoardCard : public QWidget {
    Q_OBJECT
public:
    MiniBoardCard(const NeutralTextLanguage& neutral, const AppIcons* icons, QWidget* parent = nullptr);

    void setBoard(const BoardProgress& board);
    const BoardProgress& board() const { return board_; }
    // The status as a person would read it ("Waiting", "Generating", "Ready", "Generation failed").
    QString statusLabel() const;
    // How many chips fit inside the card at its current size.
    int visibleChipCount() const;
    // How far chip `index` has popped in: 0 when it has just come, 1 once it stands at full size.
    qreal chipProgress(std::size_t index) const;
    // Off: chips stand at once and the pulsing dot stands still.
    void setAnimationsEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ChipPlace {
        QRectF rect;
        bool fits = false;
    };
    std::vector<ChipPlace> chipPlaces() const;
    void tick();

    const NeutralTextLanguage& neutral_;
    const AppIcons* icons_;
    BoardProgress board_;
    // When each chip was first shown, by its position (ms on clock_).
    std::vector<qint64> chipShownAt_;
    QElapsedTimer clock_;
    QTimer frames_;
    bool animated_ = true;
};

// The progress of a set of two or more boards: one mini card per planned board, wrapping, centred, 12 apart.
// It only shows the value given to it and has no actions.
class BoardSetProgressGrid : public QWidget {
    Q_OBJECT
public:
    BoardSetProgressGrid(const NeutralTextLanguage& neutral, const AppIcons* icons, QWidget* parent = nullptr);

    void setProgress(const BoardSetProgress& progress);
    const std::vector<MiniBoardCard*>& cards() const { return cards_; }
    // Off: the cards' chips stand at once and their dots stand still.
    void setAnimationsEnabled(bool enabled);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cardSize() const;
    void placeCards();

    const NeutralTextLanguage& neutral_;
    const AppIcons* icons_;
    std::vector<MiniBoardCard*> cards_;
    bool animated_ = true;
};

}  // namespace tovaka
