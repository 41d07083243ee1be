#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "domain/repositories/aac_image_provider.h"
#include "presentation/board_edit/multi_add/multi_add_flow_state.h"
#include "presentation/widgets/tile_picture_services.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

// What the multi-add page uses.
struct MultiAddPageServices {
    TilePictureServices pictures;
    AacImageProvider& images;
    MultiAddFlowServices flow;
};

// The full-window page of the multi-add flow: the step's title with a back arrow, the step, and Back and the
// primary button below. The back key runs Back; it never closes the page by itself.
class MultiAddFlowScreen : public QWidget {
    Q_OBJECT
public:
    MultiAddFlowScreen(MultiAddPageServices services, MultiAddInput input, QWidget* parent);

    MultiAddFlowState& state() { return *state_; }
    QWidget* stepView() const { return step_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* backButton() const { return back_; }
    QString title() const;

signals:
    void finished(const std::optional<MultiAddResult>& result);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onChanged();
    void showStep();
    static QCoro::Task<bool> confirmLeave(QPointer<MultiAddFlowScreen> self);

    MultiAddPageServices services_;
    MultiAddFlowState* state_;
    std::optional<MultiAddStep> shownStep_;
    QLabel* title_;
    QToolButton* arrow_;
    QWidget* stepHost_;
    QWidget* step_ = nullptr;
    QPushButton* back_;
    QPushButton* primary_;
};

// Tells a waiting caller that the page ended, by its answer or by going away.
class MultiAddFlowEnd : public QObject {
    Q_OBJECT
public:
    explicit MultiAddFlowEnd(MultiAddFlowScreen* screen);

signals:
    void ended(const std::optional<MultiAddResult>& result);
};

// Shows the page over the host's window and completes when it closes: the result, or nothing when the user left.
QCoro::Task<std::optional<MultiAddResult>> openMultiAddFlow(QWidget* host, MultiAddPageServices services,
                                                            MultiAddInput input);

}  // namespace tovaka
