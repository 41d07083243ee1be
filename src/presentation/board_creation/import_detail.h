#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "presentation/board_creation/board_create_state.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace tovaka {

class BoardCreateScreen;
class CategoryColors;
class NeutralTextLanguage;

// The words of a board read from a photo, each at its cell in its category's colours (as adult mode and high
// contrast show a tile), on the new board's background. Cells beyond the grid are left out and spans are cut at
// its edge.
class ImportPreviewBox : public QWidget {
    Q_OBJECT
public:
    ImportPreviewBox(ImportPreviewBoard board, QString backgroundColor, const NeutralTextLanguage& neutral,
                     const CategoryColors* categoryColors, bool adultMode, QWidget* parent = nullptr);

    // The tiles drawn and their rectangles, in list order.
    QList<QPair<QString, QRectF>> tileRects() const;
    bool adultMode() const { return adultMode_; }
    void setAdultMode(bool adultMode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImportPreviewBoard board_;
    QString background_;
    const NeutralTextLanguage& neutral_;
    const CategoryColors* categoryColors_;
    bool adultMode_;
};

// The "Import from image" mode: pick or take a photo of a paper board, read it into a preview, and create the board
// from the preview. Nothing is stored before the user asks for the board.
class ImportDetail : public QWidget {
    Q_OBJECT
public:
    explicit ImportDetail(BoardCreateScreen* screen, QWidget* parent = nullptr);

    static QCoro::Task<void> pickPhoto(QPointer<ImportDetail> self, bool camera);
    void removePhoto();
    static QCoro::Task<void> readPreview(QPointer<ImportDetail> self);
    static QCoro::Task<void> createFromPreview(QPointer<ImportDetail> self);

    QPushButton* galleryButton() const { return gallery_; }
    QPushButton* cameraButton() const { return camera_; }
    QPushButton* analyzeButton() const { return analyze_; }
    QPushButton* createButton() const { return create_; }
    QLabel* errorLabel() const { return error_; }
    ImportPreviewBox* previewBox() const { return preview_; }

private:
    void refresh();

    BoardCreateScreen* screen_;
    BoardCreateState& state_;
    QPushButton* gallery_;
    QPushButton* camera_;
    QWidget* photoRow_;
    QLabel* thumb_;
    QLabel* selected_;
    QToolButton* remove_;
    QPushButton* analyze_;
    QWidget* errorBox_;
    QLabel* error_;
    QWidget* previewPart_;
    QLabel* previewHeading_;
    QLabel* previewMeta_;
    QLabel* previewName_;
    QWidget* previewHost_;
    ImportPreviewBox* preview_ = nullptr;
    QPushButton* create_;
};

}  // namespace tovaka
