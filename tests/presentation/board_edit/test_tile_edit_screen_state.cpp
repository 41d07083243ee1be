/*
 * Checks the tile edit screen's plain state functions, with no widgets involved. A TileEditRequest
 * holds the board, the cell, the board's size and, when editing, the stored tile. initialState
 * turns it into a TileEditState. applyContentChange, applyBackgroundDefault and direct field
 * writes then change that state, and validate checks it. createdTile builds a new TileEntity from
 * the state, while editedTile merges the state into a stored one. previewSize, previewTile and
 * wantsDefaultPicture cover what the screen shows and looks up while editing, and every test
 * builds its own state, so none depends on another.
 */
#include <QtTest>

#include "presentation/board_edit/tile_edit_screen_state.h"

using namespace tovaka;
using namespace tovaka::tile_edit;

// These declarations let QTest::addColumn and QFETCH carry these types in data tables; TileAction
// and SoundSource are not declared, so the tables pass them as int and cast back.
Q_DECLARE_METATYPE(TileEditProblem)
Q_DECLARE_METATYPE(WordCategory)
Q_DECLARE_METATYPE(std::optional<TileEditProblem>)

namespace {

// Two fixed instants, dereferenced from the optional fromLocalFields returns, so tests can tell
// createdAt (kept from the stored tile) from updatedAt and new tiles' createdAt (set to kNow).
const Timestamp kCreated = *Timestamp::fromLocalFields(2024, 3, 1, 10);
const Timestamp kNow = *Timestamp::fromLocalFields(2026, 12, 15, 17);

// A tile as if loaded from storage, with a non-default value in most fields (recorded sound,
// circle shape, wordOnly mode, both picture ids), so each test can see which values an edit keeps,
// changes or clears.
TileEntity storedTile() {
    return TileEntity{
        .id = QStringLiteral("tile-1"),
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = QStringLiteral("ball"),
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::arasaac,
        .imagePath = QStringLiteral("assets/images/arasaac/1.png"),
        .tovakaId = 11,
        .conceptId = QStringLiteral("concept-ball"),
        .arasaacId = 1,
        .source = QStringLiteral("ai"),
        .soundSource = SoundSource::recorded,
        .soundPath = QStringLiteral("media/audio/ball.wav"),
        .tileShape = TileShape::circle,
        .tileAction = TileAction::addWord,
        .displayMode = TileDisplayMode::wordOnly,
        .gridColumn = 2,
        .gridRow = 1,
        .sortOrder = 7,
        .createdAt = kCreated,
        .updatedAt = kCreated,
    };
}

// Edits the tile at its own cell; the board defaults to 6 columns by 4 rows, which the clamping
// test relies on.
TileEditRequest editRequest(TileEntity tile, int columns = 6, int rows = 4) {
    return TileEditRequest{.boardId = tile.boardId,
                           .tile = tile,
                           .column = tile.gridColumn,
                           .row = tile.gridRow,
                           .columns = columns,
                           .rows = rows};
}

}  // namespace

class TestTileEditScreenState : public QObject {
    Q_OBJECT

private slots:
    // A request without a tile means creating: the id comes from the second argument, the cell
    // from the request, and the rest from fixed defaults, with no display mode of its own.
    void aNewTileStartsFromTheDefaults() {
        const TileEditRequest request{.boardId = QStringLiteral("b"), .column = 3, .row = 2, .columns = 6, .rows = 4};
        const TileEditState s = initialState(request, QStringLiteral("new-id"));
        QCOMPARE(s.tileId, QStringLiteral("new-id"));
        QCOMPARE(s.gridColumn, 3);
        QCOMPARE(s.gridRow, 2);
        QCOMPARE(s.category, WordCategory::noun);
        QCOMPARE(s.shape, TileShape::rounded);
        QCOMPARE(s.imageSource, ImageSource::arasaac);
        QCOMPARE(s.soundSource, SoundSource::tts);
        QVERIFY(!s.displayMode);
    }

    // Each row is only an index into the switch below, since every case checks different fields.
    void contentChangesApplyTogether_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("custom picture clears the animation values") << 0;
        QTest::newRow("animation picture keeps them") << 1;
        QTest::newRow("given animation values survive the clean-up") << 2;
        QTest::newRow("ids and pin follow a picture, cleared when not given") << 3;
        QTest::newRow("ids without a picture change nothing") << 4;
        QTest::newRow("an empty sound path clears it") << 5;
    }
    void contentChangesApplyTogether() {
        QFETCH(int, row);
        // The animation values and the pin are set before every case, so each case shows whether a
        // change keeps or clears them.
        TileEditState s = initialState(editRequest(storedTile()), QStringLiteral("x"));
        s.animationPlayMode = QStringLiteral("loop");
        s.animationLineMode = QStringLiteral("static");
        s.animationShowBackground = true;
        s.imagePinned = true;
        switch (row) {
            // A custom picture with no animation values given clears all three animation fields.
            case 0:
                applyContentChange(
                    s, {.imagePath = QStringLiteral("media/images/a.png"), .imageSource = ImageSource::custom});
                QVERIFY(!s.animationPlayMode && !s.animationLineMode && !s.animationShowBackground);
                break;
            case 1:
                applyContentChange(s, {.imagePath = QStringLiteral("assets/animations/5.webp"),
                                       .imageSource = ImageSource::animation});
                QCOMPARE(s.animationPlayMode, std::optional(QStringLiteral("loop")));
                QCOMPARE(s.animationShowBackground, std::optional(true));
                break;
            // Only the play mode is given here, so it survives the clean-up a custom source
            // triggers while the line mode is still cleared.
            case 2:
                applyContentChange(s,
                                   {.imageSource = ImageSource::custom, .animationPlayMode = QStringLiteral("once")});
                QCOMPARE(s.animationPlayMode, std::optional(QStringLiteral("once")));
                QVERIFY(!s.animationLineMode);
                break;
            // A picture path carries its ids and pin: tovakaId becomes 5, arasaacId (1 in the
            // stored tile) is cleared because none was given, and the pin is cleared the same way.
            case 3:
                applyContentChange(s, {.imagePath = QStringLiteral("p.png"), .tovakaId = 5});
                QCOMPARE(s.imagePath, QStringLiteral("p.png"));
                QCOMPARE(s.tovakaId, std::optional(5));
                QVERIFY(!s.arasaacId);
                QVERIFY(!s.imagePinned);
                break;
            // Without an imagePath the ids and the pin in the change are ignored, so the stored 11
            // and 1 and the pin set above stay.
            case 4:
                applyContentChange(s, {.imagePinned = false, .tovakaId = 5, .arasaacId = 9});
                QCOMPARE(s.tovakaId, std::optional(11));
                QCOMPARE(s.arasaacId, std::optional(1));
                QVERIFY(s.imagePinned);
                break;
            // An empty soundPath in the change leaves the state with no path at all, not an empty
            // one.
            case 5:
                applyContentChange(s, {.soundPath = QString(), .soundSource = SoundSource::custom});
                QVERIFY(!s.soundPath);
                QCOMPARE(s.soundSource, SoundSource::custom);
                break;
        }
    }

    // A change without nikudText leaves the text alone, while passing nullptr as nikudText clears
    // it, so "not given" and "cleared" differ.
    void nikudIsSetOrClearedOnlyWhenGiven() {
        TileEditState s;
        s.nikudText = QStringLiteral("x");
        applyContentChange(s, {.category = WordCategory::verb});
        QCOMPARE(s.nikudText, std::optional(QStringLiteral("x")));
        applyContentChange(s, {.nikudText = nullptr});
        QVERIFY(!s.nikudText);
    }

    // applyBackgroundDefault always drops the custom color; the gradient categories sunset and
    // candy fall back to noun, while verb and red are kept.
    void backgroundDefaultLeavesAGradientForNoun_data() {
        QTest::addColumn<WordCategory>("before");
        QTest::addColumn<WordCategory>("after");
        QTest::newRow("sunset") << WordCategory::sunset << WordCategory::noun;
        QTest::newRow("candy") << WordCategory::candy << WordCategory::noun;
        QTest::newRow("verb") << WordCategory::verb << WordCategory::verb;
        QTest::newRow("red") << WordCategory::red << WordCategory::red;
    }
    void backgroundDefaultLeavesAGradientForNoun() {
        QFETCH(WordCategory, before);
        QFETCH(WordCategory, after);
        TileEditState s;
        s.category = before;
        s.backgroundColor = QStringLiteral("#FF0000");
        applyBackgroundDefault(s);
        QCOMPARE(s.category, after);
        QVERIFY(!s.backgroundColor);
    }

    // Expected sizes follow from one cell's full preview being 224 by 160, two columns 459.2 wide
    // and two rows 328 tall, scaled down to fit the box with the ratio kept. For 1x1 in a 120 by
    // 84 box, height limits: 84 / 160 = 0.525, so width is 224 * 0.525 = 117.6.
    void previewSizeKeepsTheRatioInsideTheBox_data() {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("1x1 phone") << 1 << 1 << QSizeF(120, 84) << QSizeF(117.6, 84);
        QTest::newRow("1x1 tablet") << 1 << 1 << QSizeF(340, 300) << QSizeF(224, 160);
        QTest::newRow("2x1 tablet") << 2 << 1 << QSizeF(340, 300) << QSizeF(340, 340 * 160 / 459.2);
        QTest::newRow("1x2 tablet") << 1 << 2 << QSizeF(340, 300) << QSizeF(224 * 300 / 328.0, 300);
    }
    void previewSizeKeepsTheRatioInsideTheBox() {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QSizeF, box);
        QFETCH(QSizeF, size);
        const QSizeF got = previewSize(cols, rows, box);
        // A tolerance is needed because the scaled sizes are floating point; the failure message
        // prints the size actually got.
        QVERIFY2(qAbs(got.width() - size.width()) < 0.01 && qAbs(got.height() - size.height()) < 0.01,
                 qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
    }

    // validate returns the first problem found, so each row shows one step of the order: the word
    // (blank after trimming counts as none), then the action's target.
    void validationMessagesComeInOrder_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("pictureOnly");
        QTest::addColumn<std::optional<TileEditProblem>>("problem");
        // Two spaces count as no word, since validate trims before checking.
        QTest::newRow("no word") << "  " << int(TileAction::addWord) << "" << false
                                 << std::optional(TileEditProblem::noWord);
        // A picture-only tile with a picture needs no word, so it has no problem.
        QTest::newRow("picture only without a word")
            << "" << int(TileAction::addWord) << "" << true << std::optional<TileEditProblem>();
        QTest::newRow("word checked before the board")
            << "" << int(TileAction::navigate) << "" << false << std::optional(TileEditProblem::noWord);
        QTest::newRow("navigation without a board")
            << "go" << int(TileAction::navigate) << "" << false << std::optional(TileEditProblem::noTargetBoard);
        QTest::newRow("dynamic row without a board")
            << "go" << int(TileAction::loadDynamicRow) << "" << false << std::optional(TileEditProblem::noTargetBoard);
        QTest::newRow("app without a target")
            << "go" << int(TileAction::openApp) << "" << false << std::optional(TileEditProblem::noApp);
        // "example.org" passes with no scheme, which the next test shows is added on save.
        QTest::newRow("bad website") << "go" << int(TileAction::openUrl) << "not a site" << false
                                     << std::optional(TileEditProblem::badWebsite);
        QTest::newRow("good website") << "go" << int(TileAction::openUrl) << "example.org" << false
                                      << std::optional<TileEditProblem>();
    }
    void validationMessagesComeInOrder() {
        QFETCH(QString, word);
        QFETCH(int, action);
        QFETCH(QString, url);
        QFETCH(bool, pictureOnly);
        QFETCH(std::optional<TileEditProblem>, problem);
        TileEditState s;
        s.word = word;
        s.tileAction = TileAction(action);
        s.url = url;
        // Picture-only is only exempt when a picture is set, so both fields are written together.
        if (pictureOnly) {
            s.displayMode = TileDisplayMode::pictureOnly;
            s.imagePath = QStringLiteral("p.png");
        }
        QCOMPARE(validate(s), problem);
    }

    // The empty braces passed to createdTile mean no picture choice, and 0 is the sort order.
    void aWebsiteIsSavedWithTheSecureScheme() {
        TileEditState s;
        s.word = QStringLiteral("site");
        s.tileAction = TileAction::openUrl;
        s.url = QStringLiteral("example.org/page");
        const TileEntity tile = createdTile(s, {.boardId = QStringLiteral("b"), .columns = 4, .rows = 4}, {}, 0, kNow);
        QCOMPARE(tile.actionTarget, std::optional(QStringLiteral("https://example.org/page")));
    }

    // The saved column is moved left until the span fits in 6 columns: column 5 with span 2
    // becomes 4 (4 + 2 = 6), column 9 with span 1 becomes 5, and column 3 is left as is.
    void theCellIsClampedIntoTheBoard_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("saved");
        QTest::newRow("2x2 at column 5 of 6") << 5 << 2 << 4;
        QTest::newRow("1x1 at column 9 of 6") << 9 << 1 << 5;
        QTest::newRow("inside stays") << 3 << 1 << 3;
    }
    void theCellIsClampedIntoTheBoard() {
        QFETCH(int, column);
        QFETCH(int, span);
        QFETCH(int, saved);
        TileEntity tile = storedTile();
        tile.gridColumn = column;
        tile.gridColumnSpan = span;
        tile.gridRowSpan = span;
        TileEditRequest request = editRequest(tile, 6, 4);
        const TileEditState s = initialState(request, QStringLiteral("x"));
        // Editing and creating must clamp the same way, so both paths are checked with one state.
        QCOMPARE(editedTile(tile, s, request, kNow).gridColumn, saved);
        QCOMPARE(createdTile(s, request, {}, 0, kNow).gridColumn, saved);
    }

    // The fourth argument to createdTile is the sort order and the third the chosen picture; the
    // state gives the id, word, action and sound.
    void aNewTileTakesEveryHeldValue() {
        TileEditRequest request{.boardId = QStringLiteral("b"), .column = 1, .row = 0, .columns = 4, .rows = 3};
        TileEditState s = initialState(request, QStringLiteral("new"));
        s.word = QStringLiteral("  dog ");
        s.category = WordCategory::verb;
        s.tileAction = TileAction::navigate;
        s.returnAfterTap = true;
        s.navigationBoardId = QStringLiteral("target");
        s.speakOnNavigate = true;
        s.soundSource = SoundSource::custom;
        s.soundPath = QStringLiteral("woof");
        s.nikudText = QStringLiteral("n");
        s.backgroundColor = QStringLiteral("#112233");
        const TileEntity tile = createdTile(
            s, request, {.imagePath = QStringLiteral("cat.png"), .imageSource = ImageSource::arasaac}, 4, kNow);
        QCOMPARE(tile.id, QStringLiteral("new"));
        // The word is trimmed on save: "  dog " becomes "dog".
        QCOMPARE(tile.wordHebrew, QStringLiteral("dog"));
        QCOMPARE(tile.wordCategory, WordCategory::verb);
        // navigate with returnAfterTap set is saved as the single action navigateAndReturn.
        QCOMPARE(tile.tileAction, TileAction::navigateAndReturn);
        QCOMPARE(tile.navigationBoardId, std::optional(QStringLiteral("target")));
        QVERIFY(tile.speakOnNavigate);
        QCOMPARE(tile.soundPath, std::optional(QStringLiteral("woof")));
        QCOMPARE(tile.imagePath, QStringLiteral("cat.png"));
        // A tile made on this screen is marked "manual", and the shape comes from initialState's
        // default because the state was never given one.
        QCOMPARE(tile.source, QStringLiteral("manual"));
        QCOMPARE(tile.sortOrder, 4);
        QCOMPARE(tile.tileShape, std::optional(TileShape::rounded));
        QCOMPARE(tile.createdAt, kNow);
        QVERIFY(!tile.conceptId);
    }

    // initialState splits navigateAndReturn into navigate plus returnAfterTap, and editedTile
    // joins them again, so an untouched tile saves its action unchanged.
    void aNavigateAndReturnTileComesBackTheSame() {
        TileEntity tile = storedTile();
        tile.tileAction = TileAction::navigateAndReturn;
        tile.navigationBoardId = QStringLiteral("next");
        const TileEditRequest request = editRequest(tile);
        const TileEditState s = initialState(request, QStringLiteral("x"));
        QCOMPARE(s.tileAction, TileAction::navigate);
        QVERIFY(s.returnAfterTap);
        QCOMPARE(editedTile(tile, s, request, kNow).tileAction, TileAction::navigateAndReturn);
    }

    // Turning a navigation tile into a word keeps navigationBoardId but drops actionTarget and
    // speakOnNavigate.
    void aNavigationTileTurnedIntoAWordKeepsItsBoard() {
        TileEntity tile = storedTile();
        tile.tileAction = TileAction::navigate;
        tile.navigationBoardId = QStringLiteral("next");
        tile.actionTarget = QStringLiteral("leftover");
        tile.speakOnNavigate = true;
        const TileEditRequest request = editRequest(tile);
        TileEditState s = initialState(request, QStringLiteral("x"));
        s.tileAction = TileAction::addWord;
        const TileEntity saved = editedTile(tile, s, request, kNow);
        QCOMPARE(saved.navigationBoardId, std::optional(QStringLiteral("next")));
        QVERIFY(!saved.actionTarget);
        QVERIFY(!saved.speakOnNavigate);
    }

    // Any save through editedTile clears conceptId, while sortOrder, source and createdAt come
    // from the stored tile and updatedAt from the save time.
    void editingClearsTheConceptAndKeepsTheRecordFields() {
        const TileEntity tile = storedTile();
        const TileEditRequest request = editRequest(tile);
        TileEditState s = initialState(request, QStringLiteral("x"));
        s.word = QStringLiteral("bat");
        const TileEntity saved = editedTile(tile, s, request, kNow);
        QVERIFY(!saved.conceptId);
        QCOMPARE(saved.sortOrder, 7);
        QCOMPARE(saved.source, QStringLiteral("ai"));
        QCOMPARE(saved.createdAt, kCreated);
        QCOMPARE(saved.updatedAt, kNow);
        QCOMPARE(saved.wordHebrew, QStringLiteral("bat"));
    }

    // A recorded tile switched to a custom text that is left empty must not keep the recording's path: a custom
    // voice speaks its sound path, so the old path would be read out.
    void aClearedSoundPathIsSavedCleared_data() {
        // The tts row shows that speech of the word also saves no path, not the stored
        // recording's.
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("saved");
        QTest::newRow("custom, empty") << int(SoundSource::custom) << "" << std::optional<QString>();
        QTest::newRow("speech of the word") << int(SoundSource::tts) << "" << std::optional<QString>();
        QTest::newRow("custom text") << int(SoundSource::custom) << "hello" << std::optional(QStringLiteral("hello"));
    }
    void aClearedSoundPathIsSavedCleared() {
        QFETCH(int, source);
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, saved);
        const TileEntity tile = storedTile();  // recorded, media/audio/ball.wav
        const TileEditRequest request = editRequest(tile);
        TileEditState s = initialState(request, QStringLiteral("x"));
        applyContentChange(s, {.soundPath = typed, .soundSource = SoundSource(source)});
        const TileEntity result = editedTile(tile, s, request, kNow);
        QCOMPARE(result.soundSource, SoundSource(source));
        QCOMPARE(result.soundPath, saved);
    }

    // "Default" in the appearance panel clears the tile's own mode, as the preview already shows.
    void theDefaultDisplayModeClearsAStoredOne() {
        // initialState copies the stored wordOnly mode into the state, so resetting it is what
        // "default" does.
        const TileEntity tile = storedTile();  // wordOnly
        const TileEditRequest request = editRequest(tile);
        TileEditState s = initialState(request, QStringLiteral("x"));
        s.displayMode.reset();
        QVERIFY(!editedTile(tile, s, request, kNow).displayMode);
        s.displayMode = TileDisplayMode::pictureOnly;
        QCOMPARE(editedTile(tile, s, request, kNow).displayMode, std::optional(TileDisplayMode::pictureOnly));
    }

    // In these rows the lookup is wanted only for a new tile with no path, not pinned, and not
    // opening the camera; a pin with an empty path means no picture was chosen on purpose.
    void theDefaultPictureIsLookedUpOnlyForANewUnpinnedEmptyTile_data() {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("new, empty") << true << "" << false << int(TileAction::addWord) << true;
        QTest::newRow("editing") << false << "" << false << int(TileAction::addWord) << false;
        QTest::newRow("has a picture") << true << "p.png" << false << int(TileAction::addWord) << false;
        QTest::newRow("no picture chosen") << true << "" << true << int(TileAction::addWord) << false;
        QTest::newRow("camera") << true << "" << false << int(TileAction::openCamera) << false;
    }
    void theDefaultPictureIsLookedUpOnlyForANewUnpinnedEmptyTile() {
        QFETCH(bool, creating);
        QFETCH(QString, path);
        QFETCH(bool, pinned);
        QFETCH(int, action);
        QFETCH(bool, wanted);
        TileEditState s;
        s.imagePath = path;
        s.imagePinned = pinned;
        s.tileAction = TileAction(action);
        QCOMPARE(wantsDefaultPicture(s, creating), wanted);
    }

    // previewTile shows "..." for a blank word, joins navigate and returnAfterTap as a save would,
    // and marks the tile "unknown" rather than "manual".
    void thePreviewShowsDotsForAnEmptyWord() {
        TileEditState s;
        s.word = QStringLiteral("   ");
        s.tileAction = TileAction::navigate;
        s.returnAfterTap = true;
        const TileEntity tile = previewTile(s, {.boardId = QStringLiteral("b")}, kNow);
        QCOMPARE(tile.wordHebrew, QStringLiteral("..."));
        QCOMPARE(tile.tileAction, TileAction::navigateAndReturn);
        QCOMPARE(tile.source, QStringLiteral("unknown"));
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestTileEditScreenState)
#include "test_tile_edit_screen_state.moc"
