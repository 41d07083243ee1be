#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "presentation/board_edit/multi_add/multi_add_widgets.h"

class QLabel;
class QSlider;

namespace tovaka {

class MultiAddFlowState;

// The third step, shown when the new tiles do not fit: grow the grid up to 16 × 8, or mark existing tiles for
// deletion, until everything fits. It keeps nothing: the planned size and the marks live in the flow.
class MultiAddOverflowStep : public QWidget {
    Q_OBJECT
public:
    MultiAddOverflowStep(TilePictureServices pictures, MultiAddFlowState& flow, QWidget* parent = nullptr);

    void refresh();

    QLabel* status() const { return status_; }
    QSlider* columnsSlider() const { return columns_; }
    QSlider* rowsSlider() const { return rows_; }
    // The delete card of an existing tile.
    QWidget* cardFor(const QString& tileId) const { return cards_.value(tileId).data(); }

private:
    TilePictureServices pictures_;
    MultiAddFlowState& flow_;
    QWidget* statusBox_;
    QLabel* statusIcon_;
    QLabel* status_;
    QSlider* columns_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    QSlider* rows_ = nullptr;
    QLabel* rowsLabel_ = nullptr;
    QLabel* scrollNote_;
    QLabel* markedCount_ = nullptr;
    QHash<QString, QPointer<QWidget>> cards_;
};

}  // namespace tovaka
