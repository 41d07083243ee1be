/*
 * Tests MultiAddFlowState without any widgets, through its public calls and signals. servicesFor
 * wires the flow's services to plain coroutines that read from and write into a Backstage, so a
 * test can set the answers (maximum sort order, a failing read, gallery paths and failure count)
 * and then check what was asked (sort reads, nikud lookups, gallery limits). Each test moves the
 * flow with togglePick, next, back, updateDraft, removeDraft, toggleMark and resize in the order a
 * user would, and reads drafts(), step(), overflow() and the finished signal, whose argument is
 * empty when the user leaves. Gate holds the sort-order read open so calls made while a
 * confirmation is still running can be tested.
 */
#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

#include "presentation/board_edit/multi_add/multi_add_flow_state.h"

using namespace tovaka;

// QSignalSpy stores the finished argument as a QVariant, so the optional result type must be a
// declared metatype.
Q_DECLARE_METATYPE(std::optional<tovaka::MultiAddResult>)

namespace {

// A fixed time keeps the stamps on new tiles the same on every run.
const Timestamp kAt = Timestamp::fromSecondsSinceEpoch(1705314600);

// Holds a service answer back until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Emitting opened resumes any coroutine waiting on this gate.
    void open() { emit opened(); }
signals:
    void opened();
};

// What the stand-in services saw and answer.
struct Backstage {
    // With the default of 4, the first new tile gets sort order 5.
    int maxSortOrder = 4;
    // Counted before any wait or failure, so an ignored second confirmation would show as a second
    // read.
    int sortReads = 0;
    // The thrown message is expected back unchanged through confirmFailed.
    bool sortReadFails = false;
    Gate* sortGate = nullptr;  // when set, the sort-order read waits for it
    // Each lookup's word and category name, in call order.
    QList<QPair<QString, QString>> nikudLookups;
    QStringList galleryPaths;
    // When above zero, passed to the failure callback before the photos are returned.
    int galleryFailures = 0;
    // The limit of each gallery call, in order.
    QList<int> galleryLimits;
    int uuid = 0;
};

QCoro::Task<int> readSortOrder(Backstage* stage) {
    ++stage->sortReads;
    if (stage->sortGate != nullptr) co_await qCoro(stage->sortGate, &Gate::opened);
    if (stage->sortReadFails) throw std::runtime_error("disk is gone");
    co_return stage->maxSortOrder;
}

QCoro::Task<std::optional<QString>> lookUpNikud(Backstage* stage, QString word, QString category) {
    stage->nikudLookups.append({word, category});
    // Only "dog" has a pointed form; any other word gets none.
    if (word == u"dog") co_return std::optional<QString>(QString::fromUtf8("dóg"));
    co_return std::nullopt;
}

// Returns at most limit paths, after reporting failures if any are set.
QCoro::Task<QStringList> pickPhotos(Backstage* stage, int limit, std::function<void(int)> onFailed) {
    stage->galleryLimits.append(limit);
    if (stage->galleryFailures > 0) onFailed(stage->galleryFailures);
    co_return stage->galleryPaths.mid(0, limit);
}

// Every lambda holds the stage pointer, so the stage must outlive the flow.
MultiAddFlowServices servicesFor(Backstage* stage) {
    return {.maxSortOrder = [stage](QString) { return readSortOrder(stage); },
            .nikudFor = [stage](QString word, QString category) { return lookUpNikud(stage, word, category); },
            .pickGalleryPhotos =
                [stage](int limit, std::function<void(int)> onFailed) {
                    return pickPhotos(stage, limit, std::move(onFailed));
                },
            .newUuid = [stage] { return QStringLiteral("id-%1").arg(stage->uuid++); },
            .now = [] { return kAt; }};
}

// A dynamic-row tile is placed like others, but the reading-order test shows it does not block its
// cell.
TileEntity tileAt(int column, int row, bool dynamicRow = false) {
    TileEntity tile{.id = QStringLiteral("t%1-%2").arg(column).arg(row),
                    .boardId = QStringLiteral("b"),
                    .wordHebrew = QStringLiteral("w"),
                    .wordCategory = WordCategory::noun,
                    .createdAt = kAt,
                    .updatedAt = kAt};
    tile.gridColumn = column;
    tile.gridRow = row;
    tile.isDynamicRow = dynamicRow;
    return tile;
}

// Fills the board row by row, every cell taken.
std::vector<TileEntity> fullBoard(int columns, int rows) {
    std::vector<TileEntity> tiles;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) tiles.push_back(tileAt(c, r));
    return tiles;
}

// The draft id follows the picture id, e.g. 3 gives "s3"; the word is empty unless given.
MultiAddDraft symbol(int arasaacId, const QString& word = {}) {
    return MultiAddDraft{.id = QStringLiteral("s%1").arg(arasaacId),
                         .imagePath = QStringLiteral("pictos/%1.png").arg(arasaacId),
                         .imageSource = ImageSource::arasaac,
                         .arasaacId = arasaacId,
                         .word = word};
}

// Gives nullopt both when finished was not emitted exactly once and when the emitted result is
// itself empty, so callers check the count separately.
std::optional<MultiAddResult> resultOf(QSignalSpy& spy) {
    if (spy.count() != 1) return std::nullopt;
    return spy.at(0).at(0).value<std::optional<MultiAddResult>>();
}

}  // namespace

class TestMultiAddFlowState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<std::optional<MultiAddResult>>(); }

    // Ten symbols and two photos must land in the board's free cells in reading order, with sort
    // orders counted on from the stored maximum.
    void symbolsAndPhotosBecomeTilesInReadingOrder() {
        Backstage stage;
        stage.galleryPaths = {QStringLiteral("images/a.jpg"), QStringLiteral("images/b.jpg")};
        // A 6 x 5 board whose first row is taken except its last cell, and a dynamic-row tile that blocks nothing.
        std::vector<TileEntity> existing;
        for (int c = 0; c < 5; ++c) existing.push_back(tileAt(c, 0));
        // This dynamic-row tile sits at column 0 of row 1, yet row 1 is still filled from column
        // 0.
        existing.push_back(tileAt(0, 1, true));
        MultiAddFlowState flow(
            {.boardId = QStringLiteral("b"), .columns = 6, .rows = 5, .visibleColumns = 6, .existingTiles = existing},
            servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);

        for (int i = 1; i <= 10; ++i) flow.togglePick(symbol(i));
        auto gallery = flow.pickFromGallery();
        // The gallery is opened asynchronously, so the draft count is awaited; the limit of 50 is
        // the 60-pick cap minus the 10 picks already made.
        QTRY_COMPARE(int(flow.drafts().size()), 12);
        QCOMPARE(stage.galleryLimits, QList<int>{50});

        flow.next();
        QCOMPARE(flow.step(), MultiAddStep::words);
        // Eleven named, the second photo left blank.
        for (int i = 1; i <= 10; ++i) flow.updateDraft(QStringLiteral("s%1").arg(i), QStringLiteral("word%1").arg(i));
        // The leading and trailing spaces are trimmed, and the category set here becomes the
        // lookup's category.
        flow.updateDraft(QStringLiteral("s1"), QStringLiteral(" dog "), WordCategory::emotion);
        // Drafts follow pick order, so index 10 is the first photo; the second, at index 11, keeps
        // no word.
        flow.updateDraft(flow.drafts()[10].id, QStringLiteral("photo"));
        // There is room for all 12 tiles, so the words step adds without an overflow step.
        QVERIFY(flow.wordsStepAddsDirectly());
        flow.next();

        QTRY_COMPARE(finished.count(), 1);
        const std::optional<MultiAddResult> result = resultOf(finished);
        QVERIFY(result);
        QCOMPARE(int(result->tiles.size()), 12);
        QList<QPoint> cells;
        for (const TileEntity& tile : result->tiles) cells.append(QPoint(tile.gridColumn, tile.gridRow));
        // The single free cell of row 0, then all 6 cells of row 1 and the first 5 of row 2: 1 + 6
        // + 5 = 12.
        QList<QPoint> expected{{5, 0}};
        for (int c = 0; c < 6; ++c) expected.append(QPoint(c, 1));
        for (int c = 0; c < 5; ++c) expected.append(QPoint(c, 2));
        QCOMPARE(cells, expected);
        QCOMPARE(result->tiles[0].wordHebrew, QStringLiteral("dog"));
        QCOMPARE(result->tiles[0].nikudText, std::optional(QString::fromUtf8("dóg")));
        // Sort orders run 5 to 16: the stored 4 plus 1 to 12.
        QCOMPARE(result->tiles[0].sortOrder, 5);
        QCOMPARE(result->tiles[11].sortOrder, 16);
        const TileEntity& blank = result->tiles[11];
        QCOMPARE(blank.wordHebrew, QString());
        // A tile with no word shows only its picture.
        QCOMPARE(blank.displayMode, std::optional(TileDisplayMode::pictureOnly));
        QCOMPARE(blank.imagePath, QStringLiteral("images/b.jpg"));
        QCOMPARE(result->imageOnlyCount(), 1);
        QCOMPARE(result->symbolCount, 10);
        QCOMPARE(result->galleryCount, 2);
        // No growth was needed, so both new sizes are empty.
        QCOMPARE(result->newColumns, std::nullopt);
        QCOMPARE(result->newRows, std::nullopt);
        // Lookups run for words of two letters or more, with the category's stored name; none for the blank.
        QCOMPARE(stage.nikudLookups.size(), 11);
        QCOMPARE(stage.nikudLookups.first(), qMakePair(QStringLiteral("dog"), QStringLiteral("emotion")));
        QCOMPARE(stage.nikudLookups.last(), qMakePair(QStringLiteral("photo"), QStringLiteral("noun")));
    }

    // Picks are matched by tovakaId when one is set, so a different picture id and word still
    // counts as the same pick and toggling removes it.
    void aPickWithTheSameKeyUnpicksAndTheSixtyFirstIsRefused() {
        Backstage stage;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        QSignalSpy refused(&flow, &MultiAddFlowState::pickLimitReached);
        MultiAddDraft own = symbol(1, QStringLiteral("cat"));
        own.tovakaId = 77;
        flow.togglePick(own);
        MultiAddDraft sameOwnIdOtherWord = symbol(2, QStringLiteral("kitten"));
        sameOwnIdOtherWord.tovakaId = 77;
        QVERIFY(flow.isPicked(sameOwnIdOtherWord));
        flow.togglePick(sameOwnIdOtherWord);
        QVERIFY(flow.drafts().empty());

        for (int i = 1; i <= 60; ++i) flow.togglePick(symbol(i));
        QCOMPARE(int(flow.drafts().size()), 60);
        // The 61st pick is refused and reported once through pickLimitReached.
        flow.togglePick(symbol(61));
        QCOMPARE(int(flow.drafts().size()), 60);
        QCOMPARE(refused.count(), 1);
    }

    void theGalleryFillsTheBasketUpToSixty() {
        Backstage stage;
        stage.galleryPaths = {QStringLiteral("images/x.jpg"), QStringLiteral("images/y.jpg")};
        stage.galleryFailures = 3;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 16, .rows = 8}, servicesFor(&stage));
        QSignalSpy refused(&flow, &MultiAddFlowState::pickLimitReached);
        QSignalSpy failures(&flow, &MultiAddFlowState::galleryPhotosFailed);
        // 59 picks leave room for exactly one more.
        for (int i = 1; i <= 59; ++i) flow.togglePick(symbol(i));

        auto first = flow.pickFromGallery();
        QTRY_COMPARE(int(flow.drafts().size()), 60);
        // The gallery is asked for only as many photos as the basket can still take, so only the
        // first path is added.
        QCOMPARE(stage.galleryLimits, QList<int>{1});  // one more photo may come, not two
        QCOMPARE(flow.drafts().back().imagePath, QStringLiteral("images/x.jpg"));
        // The failure count the picker reports reaches the flow's signal once, with its value.
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toInt(), 3);

        auto second = flow.pickFromGallery();
        // A full basket refuses at once and the gallery is not opened again.
        QCOMPARE(stage.galleryLimits.size(), 1);  // full: the gallery is not opened
        QCOMPARE(refused.count(), 1);
    }

    void aFullBoardGrowsOrMarksTilesUntilEverythingFits() {
        Backstage stage;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"),
                                .columns = 6,
                                .rows = 5,
                                .visibleColumns = 6,
                                .existingTiles = fullBoard(6, 5)},
                               servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);
        flow.togglePick(symbol(1, QStringLiteral("one")));
        flow.togglePick(symbol(2, QStringLiteral("two")));
        // First to the words step, then, because nothing fits, to the overflow step.
        flow.next();
        flow.next();
        QCOMPARE(flow.step(), MultiAddStep::overflow);
        // Two picks against no free cell.
        QCOMPARE(flow.overflow(), 2);
        QVERIFY(!flow.primaryEnabled());

        // One tile marked still leaves one without a cell; a seventh column makes room for both.
        flow.toggleMark(QStringLiteral("t2-3"));
        QCOMPARE(flow.overflow(), 1);
        // A seventh column adds five free cells, more than the one still needed.
        flow.resize(7, 5);
        QCOMPARE(flow.overflow(), 0);
        QVERIFY(flow.primaryEnabled());
        // Back and forth keeps the marks and the planned size; the words step now adds at once.
        flow.back();
        QCOMPARE(flow.step(), MultiAddStep::words);
        QVERIFY(flow.wordsStepAddsDirectly());
        flow.next();
        QTRY_COMPARE(finished.count(), 1);
        const auto result = resultOf(finished);
        QVERIFY(result);
        QCOMPARE(result->newColumns, std::optional(7));
        QCOMPARE(result->newRows, std::nullopt);
        // Marked tiles are reported by id for deletion.
        QCOMPARE(result->deletedTileIds, QStringList{QStringLiteral("t2-3")});
        // Reading order puts the new column's cell in row 0 before the freed cell in row 3.
        QCOMPARE(result->tiles[0].gridColumn, 6);  // the new column, row 0 first
        QCOMPARE(result->tiles[0].gridRow, 0);
        QCOMPARE(result->tiles[1].gridColumn, 6);
        QCOMPARE(result->tiles[1].gridRow, 1);
    }

    void theGridNeverShrinksBelowTheBoardNorGrowsPastTheLargest() {
        Backstage stage;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        // Columns are clamped up to the board's 6 and rows down to the largest allowed, 8.
        flow.resize(3, 12);
        QCOMPARE(flow.targetColumns(), 6);
        QCOMPARE(flow.targetRows(), 8);
    }

    void aFailedConfirmationGivesTheButtonsBackWithTheMessage() {
        Backstage stage;
        // Every sort-order read throws until the flag is cleared.
        stage.sortReadFails = true;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);
        QSignalSpy failed(&flow, &MultiAddFlowState::confirmFailed);
        flow.togglePick(symbol(1, QStringLiteral("one")));
        flow.next();
        flow.next();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("disk is gone"));
        // After a failure the flow is no longer busy and the button works again, so the user can
        // retry.
        QVERIFY(!flow.isBusy());
        QVERIFY(flow.primaryEnabled());
        QCOMPARE(finished.count(), 0);

        stage.sortReadFails = false;
        // The retry reads again and now finishes.
        flow.next();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(resultOf(finished).has_value());
    }

    void aSecondConfirmationWhileOneRunsIsIgnored() {
        Backstage stage;
        Gate gate;
        stage.sortGate = &gate;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);
        flow.togglePick(symbol(1, QStringLiteral("one")));
        flow.next();
        // The second next confirms, and the read waits on the gate, so the flow stays busy.
        flow.next();
        QVERIFY(flow.isBusy());
        QVERIFY(!flow.primaryEnabled());
        // Both calls arrive during the running confirmation and are ignored.
        flow.next();
        flow.back();
        gate.open();
        QTRY_COMPARE(finished.count(), 1);
        // One read and one result: neither the second confirmation nor the back step took effect.
        QCOMPARE(stage.sortReads, 1);
        QCOMPARE(int(resultOf(finished)->tiles.size()), 1);
    }

    void noEffectivePicksCloseWithTheEmptyAnswer() {
        Backstage stage;
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);
        flow.togglePick(symbol(1));
        flow.next();
        // Removing the only draft leaves nothing to add.
        flow.removeDraft(QStringLiteral("s1"));
        flow.next();
        // An empty confirmation finishes at once, without reading the sort order.
        QCOMPARE(finished.count(), 1);
        const auto result = resultOf(finished);
        QVERIFY(result);
        QVERIFY(result->isEmpty());
        QCOMPARE(stage.sortReads, 0);
    }

    void leavingAsksOnlyWhenSomethingWasPicked() {
        Backstage stage;
        {
            MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
            QSignalSpy finished(&flow, &MultiAddFlowState::finished);
            int asked = 0;
            flow.setConfirmLeave([&asked]() -> QCoro::Task<bool> {
                ++asked;
                co_return false;
            });
            // Nothing was picked, so leaving does not call the confirm callback and finishes with
            // an empty answer.
            flow.back();
            QCOMPARE(asked, 0);
            QCOMPARE(finished.count(), 1);
            QVERIFY(!resultOf(finished).has_value());
        }
        MultiAddFlowState flow({.boardId = QStringLiteral("b"), .columns = 6, .rows = 5}, servicesFor(&stage));
        QSignalSpy finished(&flow, &MultiAddFlowState::finished);
        bool answer = false;
        flow.setConfirmLeave([&answer]() -> QCoro::Task<bool> { co_return answer; });
        flow.togglePick(symbol(1));
        flow.next();
        // Back from the words step returns to picking without asking.
        flow.back();
        QCOMPARE(flow.step(), MultiAddStep::pick);
        // Back from picking with a pick asks; the answer false keeps the flow open and the drafts
        // intact.
        flow.back();
        QTRY_VERIFY(finished.count() == 0);
        QCOMPARE(int(flow.drafts().size()), 1);
        answer = true;
        // The answer true closes the flow with the empty answer.
        flow.back();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!resultOf(finished).has_value());
    }
};

QTEST_MAIN(TestMultiAddFlowState)
#include "test_multi_add_flow_state.moc"
