#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "presentation/board_edit/multi_add/multi_add_widgets.h"

class QLineEdit;

namespace tovaka {

class AacImageProvider;
class MultiAddFlowState;
class WordAutocompleteField;

// The second step: one card per pick where the user gives the tile its word, or leaves it empty for a
// picture-only tile. What is typed reaches the flow when the field is committed or submitted; the typing itself
// is kept per pick, so redrawn cards keep it.
class MultiAddWordsStep : public QWidget {
    Q_OBJECT
public:
    MultiAddWordsStep(TilePictureServices pictures, AacImageProvider& catalog, MultiAddFlowState& flow,
                      QWidget* parent = nullptr);

    void refresh();

    // Columns of cards for an available width (side margins included).
    static int columnsFor(int width, bool phone);
    LazyCellGrid* grid() const { return grid_; }
    // The field of a pick's card, once the card has been made, and the word field around it.
    QLineEdit* fieldFor(const QString& draftId) const;
    WordAutocompleteField* wordFieldFor(const QString& draftId) const;

private:
    QWidget* buildCard(int index, QWidget* parent);
    void advanceFrom(int index);
    void remove(const QString& draftId);

    TilePictureServices pictures_;
    AacImageProvider& catalog_;
    MultiAddFlowState& flow_;
    LazyCellGrid* grid_;
    QStringList shownIds_;
    QHash<QString, QString> typed_;
    QHash<QString, QPointer<WordAutocompleteField>> fields_;
    QHash<QString, QPointer<QWidget>> cards_;
};

}  // namespace tovaka
