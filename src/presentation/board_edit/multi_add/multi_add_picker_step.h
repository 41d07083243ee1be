#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "domain/repositories/aac_image_provider.h"
#include "presentation/board_edit/multi_add/multi_add_widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovaka {

class HorizontalOverflowScroller;
class MultiAddFlowState;
struct MultiAddDraft;

// The first step: catalog pictures from starter words or a search, photos from the gallery, and the basket of
// what was picked. Only the search is its own; the picks live in the flow.
class MultiAddPickerStep : public QWidget {
    Q_OBJECT
public:
    MultiAddPickerStep(TilePictureServices pictures, AacImageProvider& images, MultiAddFlowState& flow,
                       QWidget* parent = nullptr);

    // The flow's picks changed.
    void refresh();

    // The 28 starter words of a UI language, in lookup order.
    static QStringList starterWords(AppLanguage language);
    // The draft a catalog hit becomes when it is picked.
    static MultiAddDraft draftFor(const ImageSuggestion& hit, const QString& id);

    const QList<ImageSuggestion>& shownHits() const;
    LazyCellGrid* grid() const { return grid_; }
    LazyCellGrid* basket() const { return basket_; }
    HorizontalOverflowScroller* basketScroller() const { return basketScroller_; }
    QLineEdit* searchField() const { return search_; }

signals:
    // A search or the starters answered (tests wait on it).
    void hitsShown();

private:
    static QCoro::Task<void> loadStarters(QPointer<MultiAddPickerStep> self, AacImageProvider* images,
                                          QStringList words);
    static QCoro::Task<void> runSearch(QPointer<MultiAddPickerStep> self, AacImageProvider* images, QString query,
                                       int generation);
    void onSearchChanged();
    void showHits();
    void rebuildBasket();
    QWidget* buildCell(int index, QWidget* parent);

    TilePictureServices pictures_;
    AacImageProvider& images_;
    MultiAddFlowState& flow_;
    QLineEdit* search_;
    QPushButton* gallery_;
    LazyCellGrid* grid_;
    QLabel* emptyIcon_;
    QWidget* basketBand_;
    QLabel* basketCount_;
    LazyCellGrid* basket_;
    HorizontalOverflowScroller* basketScroller_;
    QList<ImageSuggestion> starters_;
    QList<ImageSuggestion> results_;
    int searchGeneration_ = 0;
    bool showingResults_ = false;
    QStringList basketKeys_;
};

}  // namespace tovaka
