#pragma once

#include <QGraphicsEffect>

class QWidget;

namespace tovaka {

// How the tile editor's page comes and goes, as a page pushed over the board editor: it fades in with the progress
// of its opening while it grows from 0.92 of its size to its full size on an ease-out cubic curve, over 200 ms;
// closing runs the same way back, over 250 ms.
class PageTransitionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr int openMs = 200;
    static constexpr int closeMs = 250;
    static constexpr double startScale = 0.92;

    explicit PageTransitionEffect(QObject* parent = nullptr);

    // 0: not there yet (or gone), 1: fully open.
    void setProgress(double progress);
    double progress() const { return progress_; }
    double opacity() const;
    double scale() const;

protected:
    void draw(QPainter* painter) override;

private:
    double progress_ = 0;
};

// Plays the opening on `page`, which takes input from the start; it is drawn through the effect until it is open.
void playPageOpening(QWidget* page);

// Plays the closing of `page` over its parent from a still of it (object name "tile-edit-closing"), which takes no
// input, so that the page itself can go at once and what lies under it takes input again at once.
void playPageClosing(QWidget* page);

}  // namespace tovaka
