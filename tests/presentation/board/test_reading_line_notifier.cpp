/*
 * Tests the reading line notifier, the sequence of items the user builds, with space marks after
 * items and an optional selected position. Words arrive as tile entities through addWord and
 * letters through addLetter. Backspace, removal and refreshFromTiles change items, and the tests
 * count tilesChanged emissions. Rig pairs the notifier with a fake uuid generator and clock, so
 * letter items get predictable ids and times. Its fill method builds a line from words, with |
 * standing for spaces. Data-driven tests cover prefix joining, speech of joined items,
 * grapheme-safe backspace, renumbering of marks, refreshing from stored tiles and selection
 * bounds.
 */
#include <QSignalSpy>
#include <QtTest>
#include <set>

#include "core/utils/spoken_text.h"
#include "presentation/board/reading_line_notifier.h"
#include "support/fake_clock.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;

namespace {

// Builds a QString from UTF-8 bytes so the Hebrew literals in the source come through intact.
QString he(const char* utf8) { return QString::fromUtf8(utf8); }

using Marks = std::set<int>;

// Optional parts for tile(). The defaults give a text-to-speech tile with no pointed text, sound
// path or picture.
struct TileSpec {
    std::optional<QString> nikud{};
    SoundSource soundSource = SoundSource::tts;
    std::optional<QString> soundPath{};
    QString imagePath{};
};

// Every test tile belongs to board-1, is a noun and shares one fixed creation time.
std::shared_ptr<const TileEntity> tile(const QString& id, const QString& word, const TileSpec& spec = {}) {
    const Timestamp created = Timestamp::fromSecondsSinceEpoch(1700000000);
    return std::make_shared<const TileEntity>(TileEntity{
        .id = id,
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = word,
        .wordCategory = WordCategory::noun,
        .imagePath = spec.imagePath,
        .soundSource = spec.soundSource,
        .soundPath = spec.soundPath,
        .nikudText = spec.nikud,
        .createdAt = created,
        .updatedAt = created,
    });
}

QStringList wordsOf(const ReadingLineNotifier& line) {
    QStringList words;
    for (const auto& item : line.tiles()) words.append(item->wordHebrew);
    return words;
}

struct Rig {
    FakeUuidGenerator uuids;
    FakeClock clock;
    ReadingLineNotifier line{uuids, clock};

    // Words as tapped tiles "t0", "t1"...; "|" after a word marks a space after it.
    void fill(const QStringList& words) {
        // Only words take a number, so {a, |, b} gives t0 and t1.
        int n = 0;
        for (const QString& word : words) {
            if (word == QStringLiteral("|")) {
                line.addSpace();
                continue;
            }
            line.addWord(tile(QStringLiteral("t%1").arg(n++), word));
        }
    }
};

}  // namespace

class TestReadingLineNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A previous Hebrew prefix item, such as ב, the lone final ם or כש, joins the next Hebrew word
    // into one item. It does not join when a space follows it, when it is בא, when it is already
    // joined, when it is Latin, or when the new word starts with a Latin letter or a digit.
    void addWordJoinsAOneLetterPrefix_data() {
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty line") << QStringList{} << he("בית") << QStringList{he("בית")};
        QTest::newRow("letter prefix") << QStringList{he("ב")} << he("בית") << QStringList{he("בבית")};
        QTest::newRow("prefix kaf-shin") << QStringList{he("כש")} << he("אני") << QStringList{he("כשאני")};
        QTest::newRow("final form alone is a prefix") << QStringList{he("ם")} << he("אבא") << QStringList{he("םאבא")};
        QTest::newRow("space after the prefix")
            << QStringList{he("ב"), "|"} << he("בית") << QStringList{he("ב"), he("בית")};
        QTest::newRow("Latin word") << QStringList{he("ב")} << "Car" << QStringList{he("ב"), "Car"};
        QTest::newRow("digit first") << QStringList{he("ב")} << "3" << QStringList{he("ב"), "3"};
        QTest::newRow("two letters are no prefix")
            << QStringList{he("בא")} << he("הביתה") << QStringList{he("בא"), he("הביתה")};
        QTest::newRow("a joined prefix does not join again")
            << QStringList{he("ו"), he("ב")} << he("בית") << QStringList{he("וב"), he("בית")};
        QTest::newRow("Latin letter is no prefix") << QStringList{"b"} << he("בית") << QStringList{"b", he("בית")};
    }
    void addWordJoinsAOneLetterPrefix() {
        QFETCH(QStringList, line);
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.fill(line);
        // The new tile carries a picture so the test can check that a joined item takes the new
        // tile's fields.
        const auto added = tile(QStringLiteral("new"), word, {.imagePath = QStringLiteral("pic.png")});
        rig.line.addWord(added);
        QCOMPARE(wordsOf(rig.line), expected);
        // Appended or joined, the last item carries the new tile's id and fields.
        QCOMPARE(rig.line.lastTile()->id, QStringLiteral("new"));
        QCOMPARE(rig.line.lastTile()->imagePath, QStringLiteral("pic.png"));
    }

    // Each row joins the prefix ב with the word בית. Pointed text from either part is kept in the
    // joined text, and the joined pointed text is set even when neither part had any. A custom
    // sound text is prefixed with the bare letter and clears the pointed text. An empty custom
    // text falls back to the joined word, and a recording is dropped back to text-to-speech.
    void aJoinedItemSpeaksBothSpokenTexts_data() {
        QTest::addColumn<QString>("prefixNikud");  // empty: none
        QTest::addColumn<int>("soundSource");
        QTest::addColumn<QString>("soundPath");  // empty: none
        QTest::addColumn<QString>("nikud");      // of the new tile; empty: none
        QTest::addColumn<int>("expectedSource");
        QTest::addColumn<QString>("expectedSoundPath");
        QTest::addColumn<QString>("expectedNikud");
        QTest::addColumn<QString>("expectedSpoken");

        // Sound sources pass through the data as ints and are cast back when used.
        const int tts = int(SoundSource::tts), custom = int(SoundSource::custom), recorded = int(SoundSource::recorded);
        QTest::newRow("plain words") << "" << tts << ""
                                     << "" << tts << "" << he("בבית") << he("בבית");
        QTest::newRow("pointed word") << "" << tts << "" << he("בַּיִת") << tts << "" << he("בבַּיִת") << he("בבַּיִת");
        QTest::newRow("pointed prefix") << he("בְּ") << tts << ""
                                        << "" << tts << "" << he("בְּבית") << he("בְּבית");
        QTest::newRow("custom text") << "" << custom << "house" << he("בַּיִת") << custom << he("בhouse") << ""
                                     << he("בhouse");
        QTest::newRow("custom sound without text") << "" << custom << ""
                                                   << "" << custom << "" << he("בבית") << he("בבית");
        // The recording says the word alone; the joined word is spoken as built.
        QTest::newRow("recorded word") << "" << recorded << "media/audio/house.wav"
                                       << "" << tts << "" << he("בבית") << he("בבית");
    }
    void aJoinedItemSpeaksBothSpokenTexts() {
        QFETCH(QString, prefixNikud);
        QFETCH(int, soundSource);
        QFETCH(QString, soundPath);
        QFETCH(QString, nikud);
        QFETCH(int, expectedSource);
        QFETCH(QString, expectedSoundPath);
        QFETCH(QString, expectedNikud);
        QFETCH(QString, expectedSpoken);
        const auto orNone = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
        Rig rig;
        rig.line.addWord(tile(QStringLiteral("prefix"), he("ב"), {.nikud = orNone(prefixNikud)}));
        // The sound path is none only for a text-to-speech tile with an empty path. A custom tile
        // with empty text gets an empty path.
        rig.line.addWord(tile(
            QStringLiteral("house"), he("בית"),
            {.nikud = orNone(nikud),
             .soundSource = SoundSource(soundSource),
             .soundPath = soundPath.isEmpty() && soundSource == int(SoundSource::tts) ? std::nullopt
                                                                                      : std::optional(soundPath)}));

        // The two tiles make one item, which carries the id of the word tile, house.
        QCOMPARE(rig.line.length(), 1);
        const TileEntity& item = *rig.line.lastTile();
        QCOMPARE(item.id, QStringLiteral("house"));
        QCOMPARE(item.wordHebrew, he("בבית"));
        QCOMPARE(int(item.soundSource), expectedSource);
        QCOMPARE(item.soundPath.value_or(QString()), expectedSoundPath);
        QCOMPARE(item.nikudText.value_or(QString()), expectedNikud);
        QCOMPARE(spokenTextOf(item), expectedSpoken);
    }

    // The first letter on an empty line creates an item with the fake generator's first id, no
    // board, the function-word category and the fake clock's time. The next letter extends that
    // item under the same id; only after a space does a letter start a second item with the second
    // id.
    void lettersBuildWordsUntilASpace() {
        Rig rig;
        rig.line.addLetter(he("ש"));
        QCOMPARE(wordsOf(rig.line), QStringList{he("ש")});
        const TileEntity first = *rig.line.lastTile();
        QCOMPARE(first.id, FakeUuidGenerator::nth(1));
        QCOMPARE(first.boardId, QString());
        QCOMPARE(first.wordCategory, WordCategory::functionWord);
        QCOMPARE(first.imageSource, ImageSource::arasaac);
        QCOMPARE(first.imagePath, QString());
        QCOMPARE(first.source, QStringLiteral("unknown"));
        QCOMPARE(first.soundSource, SoundSource::tts);
        QCOMPARE(first.tileAction, TileAction::addWord);
        QVERIFY(!first.soundPath && !first.nikudText);
        QCOMPARE(first.createdAt, rig.clock.now());
        QCOMPARE(first.updatedAt, rig.clock.now());

        rig.line.addLetter(he("ל"));
        QCOMPARE(wordsOf(rig.line), QStringList{he("של")});
        QCOMPARE(rig.line.lastTile()->id, FakeUuidGenerator::nth(1));

        rig.line.addSpace();
        rig.line.addLetter(he("ב"));
        QCOMPARE(wordsOf(rig.line), (QStringList{he("של"), he("ב")}));
        QCOMPARE(rig.line.lastTile()->id, FakeUuidGenerator::nth(2));
        // The space after של is marked at position 0, and the new letter item has no trailing
        // space.
        QCOMPARE(rig.line.spaceMarks(), Marks{0});
        QVERIFY(!rig.line.hasTrailingSpace());
    }

    // A letter after a tapped word extends that word in place, keeping its id and category and
    // drawing no new id.
    void aLetterExtendsWhateverItemIsLast() {
        Rig rig;
        rig.fill({he("אבא")});
        rig.line.addLetter(he("ה"));
        QCOMPARE(wordsOf(rig.line), QStringList{he("אבאה")});
        QCOMPARE(rig.line.lastTile()->id, QStringLiteral("t0"));
        QCOMPARE(rig.line.lastTile()->wordCategory, WordCategory::noun);
        QCOMPARE(rig.uuids.count(), quint64(0));
    }

    // Backspace removes a trailing space mark first, then one letter at a time, then the emptied
    // item.
    void backspaceTakesTheSpaceThenLettersThenTheItem() {
        Rig rig;
        rig.line.addLetter(he("ש"));
        rig.line.addLetter(he("ל"));
        rig.line.addSpace();
        QVERIFY(rig.line.hasTrailingSpace());
        QSignalSpy changed(&rig.line, &ReadingLineNotifier::tilesChanged);

        rig.line.backspaceLetter();
        QCOMPARE(wordsOf(rig.line), QStringList{he("של")});
        QVERIFY(!rig.line.hasTrailingSpace());
        QCOMPARE(changed.count(), 1);  // only the mark changed, watchers still rebuild

        rig.line.backspaceLetter();
        QCOMPARE(wordsOf(rig.line), QStringList{he("ש")});
        rig.line.backspaceLetter();
        QVERIFY(rig.line.isEmpty());
        // On the empty line backspace emits nothing, so the count stays at 3: one for the mark and
        // one for each letter.
        rig.line.backspaceLetter();
        QCOMPARE(changed.count(), 3);
    }

    // Backspace removes a whole grapheme, so an emoji made of a surrogate pair goes at once and an
    // emptied word disappears. A pointed letter loses only its last mark.
    void backspaceNeverSplitsACharacter_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("letter and emoji") << he("ש😀") << QStringList{he("ש")};
        QTest::newRow("emoji alone") << he("😀") << QStringList{};
        QTest::newRow("pointed letter loses its last mark")
            << QString::fromUtf16(u"\u05D1\u05B0\u05BC") << QStringList{QString::fromUtf16(u"\u05D1\u05B0")};
    }
    void backspaceNeverSplitsACharacter() {
        QFETCH(QString, word);
        QFETCH(QStringList, after);
        Rig rig;
        rig.fill({word});
        rig.line.backspaceLetter();
        QCOMPARE(wordsOf(rig.line), after);
    }

    // The line a|b|c d| has marks after positions 0, 1 and 3. Removing position 1 drops its mark
    // and moves d's mark from 3 to 2, and removing 0 also gives {0, 2}. Removing 3 drops only its
    // own mark, and positions outside 0..3 change nothing and emit nothing.
    void removeAtRenumbersTheSpaceMarks_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<Marks>("marks");
        QTest::addColumn<bool>("changes");
        QTest::newRow("second") << 1 << QStringList{"a", "c", "d"} << Marks{0, 2} << true;
        QTest::newRow("first") << 0 << QStringList{"b", "c", "d"} << Marks{0, 2} << true;
        QTest::newRow("last") << 3 << QStringList{"a", "b", "c"} << Marks{0, 1} << true;
        QTest::newRow("below range") << -1 << QStringList{"a", "b", "c", "d"} << Marks{0, 1, 3} << false;
        QTest::newRow("beyond range") << 4 << QStringList{"a", "b", "c", "d"} << Marks{0, 1, 3} << false;
    }
    void removeAtRenumbersTheSpaceMarks() {
        QFETCH(int, position);
        QFETCH(QStringList, words);
        QFETCH(Marks, marks);
        QFETCH(bool, changes);
        Rig rig;
        rig.fill({"a", "|", "b", "|", "c", "d", "|"});
        QCOMPARE(rig.line.spaceMarks(), (Marks{0, 1, 3}));
        QSignalSpy changed(&rig.line, &ReadingLineNotifier::tilesChanged);
        rig.line.removeAt(position);
        QCOMPARE(wordsOf(rig.line), words);
        QCOMPARE(rig.line.spaceMarks(), marks);
        QCOMPARE(changed.count(), changes ? 1 : 0);
    }

    // removeLast takes the last item's mark with it but leaves the remaining item's mark. After
    // clear, a new word starts with no trailing space.
    void removeLastAndClearDropTheirMarks() {
        Rig rig;
        rig.fill({"a", "|", "b", "|"});
        rig.line.removeLast();
        QCOMPARE(wordsOf(rig.line), QStringList{"a"});
        QCOMPARE(rig.line.spaceMarks(), Marks{0});
        // The mark of the remaining item is still there.
        QVERIFY(rig.line.hasTrailingSpace());
        rig.line.clear();
        QVERIFY(rig.line.isEmpty());
        QVERIFY(rig.line.spaceMarks().empty());
        rig.line.addWord(tile("x", "x"));
        QVERIFY(!rig.line.hasTrailingSpace());
    }

    // None of these finds anything to change on an empty line, so nothing is emitted. The refresh
    // has no item to match.
    void operationsOnAnEmptyLineChangeNothing() {
        Rig rig;
        QSignalSpy changed(&rig.line, &ReadingLineNotifier::tilesChanged);
        rig.line.addSpace();
        rig.line.backspaceLetter();
        rig.line.removeLast();
        rig.line.removeAt(0);
        rig.line.refreshFromTiles({tile("t0", "a")});
        QCOMPARE(changed.count(), 0);
        QVERIFY(rig.line.spaceMarks().empty());
        QVERIFY(!rig.line.hasTrailingSpace());
        QVERIFY(!rig.line.lastTile());
    }

    // The second space adds no mark yet still emits tilesChanged, making two emissions.
    void addSpaceTwiceMarksOnce() {
        Rig rig;
        rig.fill({"a"});
        QSignalSpy changed(&rig.line, &ReadingLineNotifier::tilesChanged);
        rig.line.addSpace();
        rig.line.addSpace();
        QCOMPARE(rig.line.spaceMarks(), Marks{0});
        QCOMPARE(changed.count(), 2);
    }

    // Earlier items keep the same shared entities after a word is added. The list taken before the
    // addition still has two items, so it is not altered by the later change.
    void unchangedItemsKeepTheirEntities() {
        Rig rig;
        rig.fill({"a", "b"});
        const TileList before = rig.line.tiles();
        rig.line.addWord(tile("t9", "c"));
        QCOMPARE(rig.line.tiles().at(0).get(), before.at(0).get());
        QCOMPARE(rig.line.tiles().at(1).get(), before.at(1).get());
        QCOMPARE(before.size(), size_t(2));  // the earlier list is untouched
    }

    // Changes to what the item shows or says replace it. A new word, a position-only change, or a
    // tile with another id leaves the item as it was.
    void refreshFromTilesReplacesOnlyMeaningfulChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("picture") << "picture" << true;
        QTest::newRow("pointed text") << "nikud" << true;
        QTest::newRow("category") << "category" << true;
        QTest::newRow("background colour") << "background" << true;
        QTest::newRow("text colour") << "text colour" << true;
        QTest::newRow("sound") << "sound" << true;
        QTest::newRow("picture source") << "image source" << true;
        QTest::newRow("word and picture") << "word" << false;
        QTest::newRow("position only") << "position" << false;
        QTest::newRow("another tile") << "other id" << false;
    }
    void refreshFromTilesReplacesOnlyMeaningfulChanges() {
        QFETCH(QString, change);
        QFETCH(bool, replaced);
        Rig rig;
        const auto original = tile("t0", he("מים"), {.imagePath = QStringLiteral("old.png")});
        rig.line.addWord(original);
        rig.line.addSpace();
        rig.line.addWord(tile("t1", he("עכשיו")));

        TileEntity::Changes changes;
        if (change == "picture") changes.imagePath = QStringLiteral("new.png");
        if (change == "nikud") changes.nikudText = he("מַיִם");
        if (change == "category") changes.wordCategory = WordCategory::verb;
        if (change == "background") changes.backgroundColor = QStringLiteral("#FF0000");
        if (change == "text colour") changes.textColor = QStringLiteral("#00FF00");
        if (change == "sound") {
            changes.soundSource = SoundSource::recorded;
            changes.soundPath = QStringLiteral("media/audio/water.wav");
        }
        if (change == "image source") changes.imageSource = ImageSource::custom;
        if (change == "word") {
            changes.wordHebrew = he("מיץ");
            changes.imagePath = QStringLiteral("new.png");
        }
        if (change == "position") changes.gridColumn = 3;
        if (change == "other id") {
            changes.id = QStringLiteral("t7");
            changes.imagePath = QStringLiteral("new.png");
        }
        // The stored version of t0 with the row's change applied.
        const auto stored = std::make_shared<const TileEntity>(original->copyWith(changes));

        QSignalSpy changed(&rig.line, &ReadingLineNotifier::tilesChanged);
        // The refresh list also holds t5, which matches no item and is not added. The mark and the
        // length stay as they were.
        rig.line.refreshFromTiles({tile("t5", "x"), stored});
        // Compared by pointer: a replaced item is the stored entity itself.
        QCOMPARE(rig.line.tiles().front().get(), replaced ? stored.get() : original.get());
        QCOMPARE(changed.count(), replaced ? 1 : 0);
        QCOMPARE(rig.line.spaceMarks(), Marks{0});
        QCOMPARE(rig.line.length(), 2);
    }

    // An item joined from a prefix or extended by a letter no longer matches the stored tile with
    // its id, so a new picture does not reach it.
    void itemsChangedOnTheLineNeverRefresh() {
        Rig rig;
        rig.line.addWord(tile("prefix", he("ב")));
        rig.line.addWord(tile("house", he("בית")));
        rig.line.addWord(tile("dad", he("אבא")));
        rig.line.addLetter(he("ה"));
        TileEntity::Changes picture;
        picture.imagePath = QStringLiteral("new.png");
        rig.line.refreshFromTiles({std::make_shared<const TileEntity>(tile("house", he("בית"))->copyWith(picture)),
                                   std::make_shared<const TileEntity>(tile("dad", he("אבא"))->copyWith(picture))});
        QCOMPARE(wordsOf(rig.line), (QStringList{he("בבית"), he("אבאה")}));
        QCOMPARE(rig.line.tiles().at(0)->imagePath, QString());
        QCOMPARE(rig.line.tiles().at(1)->imagePath, QString());
    }

    // Setting the selection emits selectedIndexChanged once. Adding a word and an empty refresh
    // keep position 2 and emit no further selection change.
    void selectionIsKeptUntilTheLineShrinksBelowIt() {
        Rig rig;
        rig.fill({"a", "b", "c"});
        QVERIFY(!rig.line.selectedIndex());
        QSignalSpy selection(&rig.line, &ReadingLineNotifier::selectedIndexChanged);

        rig.line.setSelectedIndex(2);
        QCOMPARE(rig.line.selectedIndex(), std::optional<int>(2));
        rig.line.addWord(tile("t9", "d"));
        rig.line.refreshFromTiles({});
        QCOMPARE(rig.line.selectedIndex(), std::optional<int>(2));
        QCOMPARE(selection.count(), 1);

        // Shrinking to three items keeps position 2; at two it points nowhere and goes.
        rig.line.removeLast();
        QCOMPARE(rig.line.selectedIndex(), std::optional<int>(2));
        // Records the selection a tilesChanged watcher sees. It must already be cleared when that
        // signal fires.
        std::optional<int> seenByWatchers = 2;
        connect(&rig.line, &ReadingLineNotifier::tilesChanged, this,
                [&] { seenByWatchers = rig.line.selectedIndex(); });
        // c is a single letter, so backspace removes its item and leaves two items, which puts
        // position 2 out of range.
        rig.line.backspaceLetter();
        QVERIFY(!rig.line.selectedIndex());
        QVERIFY(!seenByWatchers);
        QCOMPARE(selection.count(), 2);
    }

    // With two items, positions 0 and 1 are kept, while -1 and 2 clear the selection.
    void selectingOutsideTheLineClearsTheSelection_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("kept");
        QTest::newRow("first") << 0 << true;
        QTest::newRow("last") << 1 << true;
        QTest::newRow("negative") << -1 << false;
        QTest::newRow("past the end") << 2 << false;
    }
    void selectingOutsideTheLineClearsTheSelection() {
        QFETCH(int, position);
        QFETCH(bool, kept);
        Rig rig;
        rig.fill({"a", "b"});
        // Starting from a selection of 0 shows that an out-of-range position clears an existing
        // selection.
        rig.line.setSelectedIndex(0);
        rig.line.setSelectedIndex(position);
        QCOMPARE(rig.line.selectedIndex(), kept ? std::optional<int>(position) : std::nullopt);
        rig.line.setSelectedIndex(std::nullopt);
        QVERIFY(!rig.line.selectedIndex());
    }
};

// Runs on QCoreApplication, since these tests create no widgets.
QTEST_GUILESS_MAIN(TestReadingLineNotifier)
#include "test_reading_line_notifier.moc"
