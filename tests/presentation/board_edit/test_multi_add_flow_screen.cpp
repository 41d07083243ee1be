/*
 * Drives MultiAddFlowScreen through its pick, words and overflow steps as a user would, with
 * clicks, key presses, text and wheel turns. Page builds the screen inside a 1000 by 760 English
 * window, with a ScriptedCatalog answering image searches, a TilePictureFixture for pictures, and
 * flow services that report a maximum sort order of 2, no nikud and no photos, and that hand out
 * counting ids and a fixed time. ScriptedCatalog records every query and can hold a search open
 * until the test releases it, so a test can inspect the picker while an answer is pending. Results
 * are read from the screen's state(), its current step view, named child widgets and the finished
 * signal, whose argument is an optional MultiAddResult that is empty when the user leaves.
 */
#include <QApplication>
#include <QDialog>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include "presentation/board_edit/horizontal_overflow_scroller.h"
#include "presentation/board_edit/multi_add/multi_add_flow_screen.h"
#include "presentation/board_edit/multi_add/multi_add_overflow_step.h"
#include "presentation/board_edit/multi_add/multi_add_picker_step.h"
#include "presentation/board_edit/multi_add/multi_add_widgets.h"
#include "presentation/board_edit/multi_add/multi_add_words_step.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "support/manual_waits.h"
#include "support/slider_drag.h"
#include "support/tile_picture_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::TilePictureFixture;

// QSignalSpy stores the finished argument as a QVariant, so the optional result type must be a
// declared metatype and registered in initTestCase.
Q_DECLARE_METATYPE(std::optional<tovaka::MultiAddResult>)

namespace {

// A fixed time keeps the created and updated stamps of new tiles the same on every run.
const Timestamp kAt = Timestamp::fromSecondsSinceEpoch(1705314600);

// Catalog answers by query; a query it does not know has no hits. Searches for a held query wait until it is
// released.
class ScriptedCatalog : public AacImageProvider {
public:
    // Keyed by the exact query text; QHash::value gives an empty list for a query that is absent,
    // which is the "no hits" answer.
    QHash<QString, QList<ImageSuggestion>> hits;
    // Every query in the order it was asked, held ones included, so a test can prove a search was
    // never started.
    QStringList asked;
    // Queries listed here are suspended inside searchImages until release is called for them.
    QSet<QString> held;

    // Removing the query from held first makes any later search for it answer at once; the waiting
    // search, if any, then resumes.
    void release(const QString& query) {
        held.remove(query);
        // take also drops the gate, so a second release of the same query does nothing.
        if (std::shared_ptr<test::WaitGate> gate = gates_.take(query)) emit gate->opened();
    }

    // Only searchImages is scripted; the other lookups always answer empty.
    QCoro::Task<QString> getImagePath(QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) override {
        asked.append(query);
        if (held.contains(query)) {
            auto gate = std::make_shared<test::WaitGate>();
            gates_.insert(query, gate);
            // The awaiter is made before the coroutine suspends, so an opened signal emitted by
            // release is not missed.
            auto opening = qCoro(gate.get(), &test::WaitGate::opened);
            co_await opening;
        }
        // The answer is read after any wait, so it reflects hits as they stand when the search
        // resumes.
        co_return hits.value(query);
    }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString, std::optional<QSet<int>>) override {
        co_return QList<ImageSuggestion>();
    }
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int, QString) override { co_return QList<ImageSuggestion>(); }

private:
    // One gate per query; the shared pointer keeps the gate alive while the suspended search waits
    // on it.
    QHash<QString, std::shared_ptr<test::WaitGate>> gates_;
};

// The image path is built from the id, e.g. 5 gives "assets/images/arasaac/5.png"; the category
// defaults to "noun" and there is never a tovakaId.
ImageSuggestion hit(const QString& word, int arasaacId, const QString& category = QStringLiteral("noun")) {
    return {.word = word,
            .imagePath = QStringLiteral("assets/images/arasaac/%1.png").arg(arasaacId),
            .tovakaId = std::nullopt,
            .arasaacId = arasaacId,
            .wordCategory = category};
}

// Used for a catalog word whose choice must clear the draft's category.
ImageSuggestion uncategorized(const QString& word, int arasaacId) {
    ImageSuggestion suggestion = hit(word, arasaacId);
    suggestion.wordCategory = std::nullopt;
    return suggestion;
}

// Ready-made coroutine answers for the flow services.
QCoro::Task<int> sortOrder(int value) { co_return value; }
QCoro::Task<std::optional<QString>> noNikud() { co_return std::nullopt; }
QCoro::Task<QStringList> noPhotos() { co_return QStringList(); }

// Ids and words are built from the position, e.g. column 2, row 3 gives id "t2-3" and word "w23".
TileEntity tileAt(int column, int row) {
    TileEntity tile{.id = QStringLiteral("t%1-%2").arg(column).arg(row),
                    .boardId = QStringLiteral("b"),
                    .wordHebrew = QStringLiteral("w%1%2").arg(column).arg(row),
                    .wordCategory = WordCategory::noun,
                    .createdAt = kAt,
                    .updatedAt = kAt};
    tile.gridColumn = column;
    tile.gridRow = row;
    return tile;
}

// Members are destroyed in reverse order, so the window, and the screen it owns, go before the
// catalog and pictures that the screen was given.
struct Page {
    TilePictureFixture pictures;
    ScriptedCatalog catalog;
    QWidget window;
    // Feeds newUuid, giving "u0", "u1" and so on.
    int uuid = 0;
    MultiAddFlowScreen* screen = nullptr;

    // Call once per Page; the screen is a child of the window, which deletes it.
    void open(MultiAddInput input) {
        window.resize(1000, 760);
        window.setLocale(QLocale(QLocale::English));
        // maxSortOrder always answers 2, so the first added tile gets sort order 3.
        MultiAddFlowServices flow{.maxSortOrder = [](QString) { return sortOrder(2); },
                                  .nikudFor = [](QString, QString) { return noNikud(); },
                                  .pickGalleryPhotos = [](int, std::function<void(int)>) { return noPhotos(); },
                                  .newUuid = [this] { return QStringLiteral("u%1").arg(uuid++); },
                                  .now = [] { return kAt; }};
        screen = new MultiAddFlowScreen({.pictures = pictures.services(), .images = catalog, .flow = flow},
                                        std::move(input), &window);
        window.show();
        // A failing QVERIFY here returns only from open, but the test is still recorded as failed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // qobject_cast gives null when the current step is not the picker.
    MultiAddPickerStep* picker() const { return qobject_cast<MultiAddPickerStep*>(screen->stepView()); }
};

// Clicks the centre of the widget; a null widget fails the test and returns before clicking.
void tap(QWidget* widget) {
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace

class TestMultiAddFlowScreen : public QObject {
    Q_OBJECT

private slots:
    // Runtime registration lets QSignalSpy hold the optional result from finished.
    void initTestCase() { qRegisterMetaType<std::optional<MultiAddResult>>(); }

    // Each of the 28 starters gets its own picture id 100 + i; "more" then has no hit and "no"
    // reuses the id of the first starter, so 28 - 2 = 26 are shown with no gap left behind.
    void startersSkipMissingAndRepeatedPicturesAndAreMadeLazily() {
        Page page;
        const QStringList words = MultiAddPickerStep::starterWords(AppLanguage::en);
        QCOMPARE(words.size(), 28);
        for (int i = 0; i < words.size(); ++i) page.catalog.hits.insert(words[i], {hit(words[i], 100 + i)});
        page.catalog.hits.remove(QStringLiteral("more"));                              // no hit: no gap
        page.catalog.hits[QStringLiteral("no")] = {hit(QStringLiteral("nope"), 100)};  // same picture as "yes"
        page.open({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6});
        // Starter searches run as coroutines, so the count is awaited rather than read at once.
        QTRY_COMPARE(page.picker()->shownHits().size(), 26);
        QCOMPARE(page.picker()->shownHits().at(0).word, QStringLiteral("yes"));
        QCOMPARE(page.picker()->shownHits().at(1).word, QStringLiteral("want"));
        LazyCellGrid* grid = page.picker()->grid();
        QVERIFY(grid->builtCount() > 0);
        QVERIFY2(grid->builtCount() < grid->count(), "cells below the fold are made only when scrolled to");
        // The wheel turned over the hits down to their end.
        QScrollBar* down = grid->verticalScrollBar();
        // One notch is a delta of 120, negative to scroll down; the 50-notch cap keeps the loop
        // bounded if scrolling stalls.
        for (int notches = 0; notches < 50 && down->value() < down->maximum(); ++notches)
            test::wheel(*grid->viewport(), grid->viewport()->rect().center(), -120);
        QCOMPARE(down->value(), down->maximum());
        // Once the grid has been scrolled to its end, every cell has been built.
        QCOMPARE(grid->builtCount(), grid->count());
    }

    // From two characters on the grid shows search hits, never the starters: those of the previous search until
    // the new one answers, or the empty icon when the text was shorter before.
    void aPendingSearchNeverShowsTheStarters_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("shownMeanwhile");
        QTest::newRow("after a short text") << "b" << QStringList();
        QTest::newRow("after a search") << "ba" << QStringList{QStringLiteral("bag")};
    }
    // The catalog has hits only for "yes" among the starters and for "ba" and "bal", so the row's
    // text decides what is shown before the held "bal" search answers.
    void aPendingSearchNeverShowsTheStarters() {
        QFETCH(QString, before);
        QFETCH(QStringList, shownMeanwhile);
        Page page;
        page.catalog.hits.insert(QStringLiteral("yes"), {hit(QStringLiteral("yes"), 100)});
        page.catalog.hits.insert(QStringLiteral("ba"), {hit(QStringLiteral("bag"), 200)});
        page.catalog.hits.insert(QStringLiteral("bal"), {hit(QStringLiteral("ball"), 201)});
        page.open({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6});
        MultiAddPickerStep* picker = page.picker();
        // Only "yes" has a hit among the starters, so one shown hit means the starters are loaded.
        QTRY_COMPARE(picker->shownHits().size(), 1);
        const auto words = [picker] {
            QStringList out;
            for (const ImageSuggestion& shown : picker->shownHits()) out << shown.word;
            return out;
        };
        // The label that stands for the empty icon.
        auto* empty = picker->findChild<QLabel*>(QStringLiteral("multiAddNoHits"));
        QVERIFY(empty);

        picker->searchField()->setText(before);
        // Two letters or more show the search's hits; one letter still shows the starters.
        QTRY_COMPARE(words(),
                     before.size() >= 2 ? QStringList{QStringLiteral("bag")} : QStringList{QStringLiteral("yes")});
        page.catalog.held.insert(QStringLiteral("bal"));
        picker->searchField()->setText(QStringLiteral("bal"));
        // One pass of the event loop; the held search cannot answer, so what shows now is the
        // interim state.
        QCoreApplication::processEvents();
        QCOMPARE(words(), shownMeanwhile);
        // Exactly one of the empty icon and the grid is visible.
        QCOMPARE(empty->isVisible(), shownMeanwhile.isEmpty());
        QCOMPARE(picker->grid()->isVisible(), !shownMeanwhile.isEmpty());

        // Releasing the query lets the search resume and answer with "ball".
        page.catalog.release(QStringLiteral("bal"));
        QTRY_COMPARE(words(), QStringList{QStringLiteral("ball")});
        QVERIFY(!empty->isVisible());
        QVERIFY(picker->grid()->isVisible());
    }

    void pickNameAndAddThroughThePage() {
        Page page;
        page.catalog.hits.insert(QStringLiteral("dog"),
                                 {hit(QStringLiteral("dog"), 5), hit(QStringLiteral("puppy"), 6, {})});
        page.open({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6});
        QSignalSpy finished(page.screen, &MultiAddFlowScreen::finished);
        QCOMPARE(page.screen->title(), QStringLiteral("Pick images"));
        // The primary button stays disabled until something is picked.
        QVERIFY(!page.screen->primaryButton()->isEnabled());

        page.picker()->searchField()->setText(QStringLiteral("d"));
        QVERIFY(!page.catalog.asked.contains(QStringLiteral("d")));  // one letter does not search
        page.picker()->searchField()->setText(QStringLiteral("dog"));
        QTRY_COMPARE(page.picker()->shownHits().size(), 2);
        // Cells 0 and 1 are "dog" and "puppy", in the catalog's order.
        tap(page.picker()->grid()->cellAt(0));
        tap(page.picker()->grid()->cellAt(1));
        auto* count = page.screen->findChild<QLabel*>(QStringLiteral("multiAddBasketCount"));
        QCOMPARE(count->text(), QStringLiteral("2 images selected"));
        // Removing from the basket unpicks.
        QTRY_VERIFY(page.picker()->basket()->cellAt(1) != nullptr);
        auto* remove = page.picker()->basket()->cellAt(1)->findChild<CornerBadge*>(QStringLiteral("basketRemove"));
        tap(remove);
        QCOMPARE(count->text(), QStringLiteral("1 image selected"));
        // The removed basket entry is gone from the drafts as well, not only from the row.
        QCOMPARE(int(page.screen->state().drafts().size()), 1);

        // With an empty 6 by 5 board both picks fit, so the words step's button adds instead of
        // continuing.
        tap(page.screen->primaryButton());
        QCOMPARE(page.screen->title(), QStringLiteral("Add words"));
        QCOMPARE(page.screen->primaryButton()->text(), QStringLiteral("Add"));
        auto* words = qobject_cast<MultiAddWordsStep*>(page.screen->stepView());
        QVERIFY(words);
        // The field is found by the draft's id and starts with the hit's word.
        QLineEdit* field = words->fieldFor(page.screen->state().drafts().front().id);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("dog"));
        field->setFocus();
        // Selecting all first makes the typed text replace "dog" instead of extending it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("big dog"));
        // The action key on the last card adds, as the primary button does.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(finished.count(), 1);
        const auto result = finished.at(0).at(0).value<std::optional<MultiAddResult>>();
        QVERIFY(result);
        QCOMPARE(int(result->tiles.size()), 1);
        QCOMPARE(result->tiles[0].wordHebrew, QStringLiteral("big dog"));
        // 3 is the services' maximum of 2 plus one.
        QCOMPARE(result->tiles[0].sortOrder, 3);
    }

    // More picks than the basket row holds: the row fades and tints the side beyond which picks lie, in either
    // direction, and still makes only the thumbnails in view, starting with the first pick at the start side.
    void theBasketShadesWherePicksLieBeyond_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // Thirty picks on an 8-column board overflow the basket row whichever way the window reads.
    void theBasketShadesWherePicksLieBeyond() {
        QFETCH(Qt::LayoutDirection, direction);
        const bool rtl = direction == Qt::RightToLeft;
        Page page;
        page.window.setLayoutDirection(direction);
        page.open({.boardId = QStringLiteral("b"), .columns = 8, .rows = 8, .visibleColumns = 8});
        constexpr int picks = 30;
        for (int i = 0; i < picks; ++i) {
            // Picks go straight into the state; draftFor turns each hit into a draft with id "d0"
            // to "d29".
            page.screen->state().togglePick(
                MultiAddPickerStep::draftFor(hit(QStringLiteral("w%1").arg(i), 300 + i), QStringLiteral("d%1").arg(i)));
        }
        LazyCellGrid* basket = page.picker()->basket();
        HorizontalOverflowScroller* scroller = page.picker()->basketScroller();
        // The basket follows the state's changes, so its count and visibility are awaited.
        QTRY_COMPARE(basket->count(), picks);
        QTRY_VERIFY(basket->isVisible());
        // A cell counts as in view when its rectangle, mapped into viewport coordinates, meets the
        // viewport; a cell not yet built counts as out of view.
        const auto inView = [basket](int index) {
            const QWidget* cell = basket->cellAt(index);
            return cell && QRect(cell->mapTo(basket->viewport(), QPoint(0, 0)), cell->size())
                               .intersects(basket->viewport()->rect());
        };
        QVERIFY(inView(0));
        QVERIFY2(basket->builtCount() < picks, "thumbnails beyond the row are made only when scrolled to");
        // At the start nothing lies before and picks lie after, so the shaded side is the end
        // side: right for left-to-right, left for right-to-left.
        QVERIFY(!scroller->hiddenBefore());
        QVERIFY(scroller->hiddenAfter());
        QCOMPARE(scroller->leftShaded(), rtl);
        QCOMPARE(scroller->rightShaded(), !rtl);
        QCOMPARE(scroller->tint(rtl)->isVisible(), true);
        // The fade is a graphics effect on the basket, enabled while picks are hidden.
        QVERIFY(basket->graphicsEffect() && basket->graphicsEffect()->isEnabled());

        // The wheel turned towards the user over the row until its last pick shows: the row scrolls sideways
        // towards its end in either reading direction.
        QScrollBar* bar = basket->horizontalScrollBar();
        // The cap of 100 notches keeps the loop bounded; the vertical wheel must still move the
        // horizontal bar to its maximum.
        for (int notches = 0; notches < 100 && bar->value() < bar->maximum(); ++notches)
            test::wheel(*basket->viewport(), basket->viewport()->rect().center(), -120);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(inView(picks - 1));
        // At the end the hidden side and the shading swap.
        QVERIFY(scroller->hiddenBefore());
        QVERIFY(!scroller->hiddenAfter());
        QCOMPARE(scroller->leftShaded(), !rtl);
        QCOMPARE(scroller->rightShaded(), rtl);
    }

    // A word card offers catalog words; choosing one names the pick and gives it the word's category, or clears
    // the category when the word has none.
    void aWordCardOffersCatalogWordsWithTheirCategory() {
        Page page;
        // "ru" answers with "run" under "verb" and "rug" with no category.
        page.catalog.hits.insert(QStringLiteral("ru"), {hit(QStringLiteral("run"), 7, QStringLiteral("verb")),
                                                        uncategorized(QStringLiteral("rug"), 8)});
        page.open({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6});
        // A draft with no word, put into the state directly, then moved to the words step.
        MultiAddDraft draft{.id = QStringLiteral("d"), .imagePath = QStringLiteral("x.png"), .word = QString()};
        page.screen->state().togglePick(draft);
        tap(page.screen->primaryButton());
        auto* words = qobject_cast<MultiAddWordsStep*>(page.screen->stepView());
        QVERIFY(words);
        // The word field is built after the step changes, so it is awaited.
        QTRY_VERIFY(words->wordFieldFor(QStringLiteral("d")));
        WordAutocompleteField* field = words->wordFieldFor(QStringLiteral("d"));
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("ru"));
        // Suggestions come from the catalog's search for "ru", which answers asynchronously.
        QTRY_COMPARE(field->suggestions().size(), 2);
        field->chooseSuggestion(0);
        QCOMPARE(page.screen->state().drafts().front().word, QStringLiteral("run"));
        // The catalog's stored name "verb" becomes WordCategory::verb on the draft.
        QCOMPARE(page.screen->state().drafts().front().category, std::optional(WordCategory::verb));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("run"));

        // Typing "ru" again after clearing brings the suggestions back.
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("ru"));
        QTRY_COMPARE(field->suggestions().size(), 2);
        field->chooseSuggestion(1);
        QCOMPARE(page.screen->state().drafts().front().word, QStringLiteral("rug"));
        // Choosing a word without a category clears the earlier "verb" rather than keeping it.
        QCOMPARE(page.screen->state().drafts().front().category, std::nullopt);
    }

    void theOverflowStepFollowsTheSliderAndTheMarks() {
        Page page;
        std::vector<TileEntity> full;
        // Thirty tiles fill every cell of the 6 by 5 board.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 6; ++c) full.push_back(tileAt(c, r));
        page.open(
            {.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6, .existingTiles = full});
        MultiAddDraft draft{
            .id = QStringLiteral("d"), .imagePath = QStringLiteral("x.png"), .word = QStringLiteral("x")};
        page.screen->state().togglePick(draft);
        tap(page.screen->primaryButton());
        // With no free cell the words step's button reads "Continue" and leads to the overflow
        // step.
        QCOMPARE(page.screen->primaryButton()->text(), QStringLiteral("Continue"));
        tap(page.screen->primaryButton());
        auto* overflow = qobject_cast<MultiAddOverflowStep*>(page.screen->stepView());
        QVERIFY(overflow);
        QCOMPARE(page.screen->title(), QStringLiteral("Not enough room on the board"));
        // One pick and no free cell leave one tile without a place.
        QCOMPARE(overflow->status()->text(), QStringLiteral("1 tile doesn't fit"));
        QVERIFY(!page.screen->primaryButton()->isEnabled());

        // Marking a tile for deletion frees its cell; tapping the card again unmarks it.
        tap(overflow->cardFor(QStringLiteral("t0-0")));
        QCOMPARE(overflow->status()->text(), QStringLiteral("Everything fits"));
        QVERIFY(page.screen->primaryButton()->isEnabled());
        tap(overflow->cardFor(QStringLiteral("t0-0")));
        QCOMPARE(overflow->status()->text(), QStringLiteral("1 tile doesn't fit"));

        QSlider* columns = overflow->columnsSlider();
        QVERIFY(columns);
        // The columns slider runs from the board's current 6 up to 16.
        QCOMPARE(columns->minimum(), 6);
        QCOMPARE(columns->maximum(), 16);
        // Seven columns add five free cells, and the board now has more columns than the 6 visible
        // ones, so the scroll note shows.
        test::dragSlider(*columns, 7);
        QCOMPARE(overflow->status()->text(), QStringLiteral("Everything fits"));
        QVERIFY(page.screen->findChild<QLabel*>(QStringLiteral("multiAddScrollNote"))->isVisible());
        // Rows likewise start at the current 5 and stop at 8.
        QCOMPARE(overflow->rowsSlider()->minimum(), 5);
        QCOMPARE(overflow->rowsSlider()->maximum(), 8);
    }

    void aFullSizeBoardOffersOnlyDeletion() {
        Page page;
        page.open({.boardId = QStringLiteral("b"), .columns = 16, .rows = 8, .visibleColumns = 16});
        page.screen->state().togglePick(MultiAddDraft{.id = QStringLiteral("d"), .imagePath = QStringLiteral("x.png")});
        // Resizing to the size it already has changes nothing.
        page.screen->state().resize(16, 8);
        // Nothing to delete and nothing to grow: the words step adds directly on an empty board.
        QVERIFY(page.screen->state().wordsStepAddsDirectly());
        Page second;
        std::vector<TileEntity> full;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 16; ++c) full.push_back(tileAt(c, r));
        second.open(
            {.boardId = QStringLiteral("b"), .columns = 16, .rows = 8, .visibleColumns = 16, .existingTiles = full});
        second.screen->state().togglePick(
            MultiAddDraft{.id = QStringLiteral("d"), .imagePath = QStringLiteral("x.png")});
        // Two taps: picker to words, words to overflow.
        tap(second.screen->primaryButton());
        tap(second.screen->primaryButton());
        auto* overflow = qobject_cast<MultiAddOverflowStep*>(second.screen->stepView());
        QVERIFY(overflow);
        // At the largest size there is nothing to grow, so neither slider is made and a label says
        // the size is at its maximum.
        QVERIFY(overflow->columnsSlider() == nullptr);
        QVERIFY(overflow->rowsSlider() == nullptr);
        QVERIFY(second.screen->findChild<QLabel*>(QStringLiteral("multiAddMaxSize")) != nullptr);
    }

    void backFromPickingAsksBeforeDroppingThePicks() {
        Page page;
        page.open({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6});
        QSignalSpy finished(page.screen, &MultiAddFlowScreen::finished);
        page.screen->state().togglePick(MultiAddDraft{.id = QStringLiteral("d"), .imagePath = QStringLiteral("x.png")});
        // With a pick in the basket, Escape asks before leaving instead of finishing.
        QTest::keyClick(page.screen, Qt::Key_Escape);
        QDialog* dialog = nullptr;
        // The assignment inside QTRY_VERIFY keeps the dialog pointer once it appears.
        QTRY_VERIFY((dialog = page.window.findChild<QDialog*>(QStringLiteral("multiAddLeaveDialog"))) != nullptr);
        tap(dialog->findChild<QPushButton*>(QStringLiteral("multiAddLeaveCancel")));
        // A short wait gives a wrongly emitted finished signal time to arrive.
        QTest::qWait(20);
        QCOMPARE(finished.count(), 0);
        // The back button asks the same question as Escape.
        tap(page.screen->backButton());
        QTRY_VERIFY((dialog = page.window.findChild<QDialog*>(QStringLiteral("multiAddLeaveDialog"))) != nullptr);
        tap(dialog->findChild<QPushButton*>(QStringLiteral("multiAddLeaveConfirm")));
        QTRY_COMPARE(finished.count(), 1);
        // Leaving reports an empty optional, not a result with no tiles.
        QVERIFY(!finished.at(0).at(0).value<std::optional<MultiAddResult>>().has_value());
    }

    void wordCardsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("columns");
        // Card columns grow with the width: 1 on a 300-wide phone, 3 at 1000, 4 at 2000.
        QTest::newRow("tablet 1000") << 1000 << false << 3;
        QTest::newRow("300") << 300 << true << 1;
        QTest::newRow("2000") << 2000 << false << 4;
    }
    void wordCardsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, phone);
        QFETCH(int, columns);
        QCOMPARE(MultiAddWordsStep::columnsFor(width, phone), columns);
    }
};

QTEST_MAIN(TestMultiAddFlowScreen)
#include "test_multi_add_flow_screen.moc"
