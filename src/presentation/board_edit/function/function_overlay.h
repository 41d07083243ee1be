#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>

#include "presentation/widgets/window_overlay.h"

class QFrame;
class QVBoxLayout;

namespace tovaka {

// The modal frame of the tile function's pickers and of the problem report: a card in the middle of the window
// (or a sheet rising from its bottom) over a dimmed editor, inside the window as a `WindowOverlay`, so a tap
// beside the card, Escape or the back action dismisses it. It ends once, with a value or with none, and then
// deletes itself; an overlay laid over another overlay of this kind covers that one.
class FunctionOverlay : public WindowOverlay {
    Q_OBJECT
public:
    enum class Placement { centred, bottomSheet };

    // `maxHeight`: the card's largest height; for a sheet, its fixed share of the window's height in percent.
    FunctionOverlay(QWidget* context, Placement placement, int maxWidth, int maxHeight);

    QFrame* card() const { return card_; }
    QVBoxLayout* content() const { return content_; }
    // A card whose content scrolls takes its largest height (as far as the window allows) rather than its hint.
    void setFillsHeight(bool fills) { fillsHeight_ = fills; }

    // Ends with no value.
    void dismiss() override { finish(QVariant()); }
    // Ends with `value` (an invalid value is none).
    void finish(const QVariant& value);

    // Shows the overlay and completes with its value once it has ended; none (invalid) when dismissed or when the
    // window went away with it.
    static QCoro::Task<QVariant> run(QPointer<FunctionOverlay> overlay);

signals:
    void ended(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void place() override;
    QWidget* panel() const override;
    bool dismissesOnKeyElsewhere(int key) const override;

private:
    bool hasOverlayAbove() const;

    Placement placement_;
    int maxWidth_;
    int maxHeight_;
    bool fillsHeight_ = false;
    QFrame* card_;
    QVBoxLayout* content_;
};

}  // namespace tovaka
