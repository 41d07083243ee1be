#pragma once

#include <QList>
#include <QWidget>
#include <functional>

#include "domain/repositories/board_repository.h"

class QGridLayout;
class QLabel;

namespace tovaka {

class BoardPreview;
class ProgressRing;
struct BoardCreateServices;

// One template on the template list: its miniature above a footer with its name and size; a tap runs the action.
class TemplatePreviewCard : public QWidget {
    Q_OBJECT
public:
    TemplatePreviewCard(const BoardCreateServices& services, BoardPtr templateBoard, std::function<void()> action,
                        QWidget* parent = nullptr);

    const BoardPtr& templateBoard() const { return board_; }
    BoardPreview* preview() const { return preview_; }
    // Runs the card's action as a tap does.
    void activate();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BoardPtr board_;
    std::function<void()> action_;
    BoardPreview* preview_;
    QWidget* footer_ = nullptr;
};

// The "Choose a template" mode: the account's templates (folders left out) as miniatures, two to a line when
// there is room. It follows the live template list.
class TemplateDetail : public QWidget {
    Q_OBJECT
public:
    TemplateDetail(const BoardCreateServices& services, std::function<void(BoardPtr)> onChosen,
                   QWidget* parent = nullptr);

    // "loading", "error", "empty" or "cards".
    QString stateName() const { return stateName_; }
    QList<TemplatePreviewCard*> cards() const { return cards_; }
    // The spinner shown while the list loads; none once it has come or failed.
    ProgressRing* progress() const { return progress_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arrange();

    const BoardCreateServices& services_;
    std::function<void(BoardPtr)> onChosen_;
    QLabel* message_;
    QWidget* progressRow_;
    ProgressRing* progress_ = nullptr;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QList<TemplatePreviewCard*> cards_;
    QString stateName_;
    int columns_ = 0;
};

}  // namespace tovaka
