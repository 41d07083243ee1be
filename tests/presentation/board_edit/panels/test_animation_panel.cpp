/*
 * Tests the clip-picking animation panel in two ways: the free function filterClips over a fixed
 * list, and a panel that open() builds over an in-memory asset bundle. init() runs before every
 * test slot. It fills that bundle with a JSON list of five clips and one PNG poster, rebuilds the
 * clip set and empties the three lists the panel's callbacks append to, so each test sees only its
 * own reports. open() wires those callbacks, sets values and then waits for the panel to finish
 * loading before a test inspects the grid, the search field, the empty label or the playback
 * choices.
 */
#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

#include "core/utils/neutral_text_language.h"
#include "presentation/board_edit/panels/animation_panel.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

// Registers std::optional<int> with the meta-type system so noChoicesWithoutAKnownClip_data can
// use it as a QTest column type.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Clip list stored under the set's asset key; its ids and words match sampleClips, so the filter
// tests and the panel tests expect the same id lists. Clips 102 and 103 differ only by vowel
// points.
const QByteArray kClips = R"([
  {"id": 101, "word": "שלום", "hasAlpha": true, "bgColor": null, "durationMs": 960},
  {"id": 102, "word": "כדור", "hasAlpha": true, "bgColor": null, "durationMs": 960},
  {"id": 103, "word": "כַּדּוּר", "hasAlpha": true, "bgColor": null, "durationMs": 960},
  {"id": 104, "word": "Ball game", "hasAlpha": true, "bgColor": null, "durationMs": 960},
  {"id": 105, "word": "לשחק בכדור", "hasAlpha": true, "bgColor": null, "durationMs": 960}
])";

// The same five clips as plain values, so filterClips can be tested without loading assets; their
// order matters because matches come back in list order.
QList<AnimatedPictogram> sampleClips() {
    return {{101, QStringLiteral("שלום")},
            {102, QStringLiteral("כדור")},
            {103, QStringLiteral("כַּדּוּר")},
            {104, QStringLiteral("Ball game")},
            {105, QStringLiteral("לשחק בכדור")}};
}

// Reduces clips to their ids so QCOMPARE failures print short, readable lists.
QList<int> idsOf(const QList<AnimatedPictogram>& clips) {
    QList<int> ids;
    for (const AnimatedPictogram& clip : clips) ids << clip.id;
    return ids;
}

}  // namespace

class TestAnimationPanel : public QObject {
    Q_OBJECT

    MemoryAssetBundle assets_;
    NeutralTextLanguage neutral_;
    std::unique_ptr<AnimatedPictogramSet> set_;
    QList<AnimatedPictogram> picked_;
    QStringList playModes_;
    QStringList lineModes_;

    // Returns null when loading does not finish within 5000 ms, and every caller QVERIFYs the
    // pointer before using it. Each callback appends to a member list that init() clears.
    std::unique_ptr<AnimationPanel> open(const AnimationValues& values) {
        auto panel = std::make_unique<AnimationPanel>(
            AnimationPanelServices{.clips = *set_, .assets = assets_, .neutral = neutral_},
            AnimationPanelCallbacks{.onClipSelected = [this](const AnimatedPictogram& c) { picked_ << c; },
                                    .onPlayModeChanged = [this](const QString& m) { playModes_ << m; },
                                    .onLineModeChanged = [this](const QString& m) { lineModes_ << m; }});
        // English locale, so the placeholder and empty-label texts can be compared as English
        // strings.
        panel->setLocale(QLocale(QStringLiteral("en")));
        panel->setValues(values);
        panel->resize(400, 600);
        panel->show();
        // qWaitFor keeps processing events until isLoaded() is true or the timeout passes, which
        // lets loading finish through the event loop.
        if (!QTest::qWaitFor([&] { return panel->isLoaded(); }, 5000)) return nullptr;
        return panel;
    }

private Q_SLOTS:
    void init() {
        assets_.insert(AnimatedPictogramSet::assetKey(), kClips);
        // An 8×8 ARGB image filled with 0, which is fully transparent, encoded as PNG into a byte
        // array through QBuffer.
        QImage poster(8, 8, QImage::Format_ARGB32);
        poster.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        poster.save(&buffer, "PNG");
        // Only clip 101 gets a poster, so the other cells load without one.
        assets_.insert(animationPosterPath(101), png);
        // The set is built from the bundle as init() leaves it; unreadableListShowsNoClips removes
        // the list key only after this point.
        set_ = std::make_unique<AnimatedPictogramSet>(assets_);
        picked_.clear();
        playModes_.clear();
        lineModes_.clear();
    }

    // Whitespace-only searches act like empty ones, outer spaces are trimmed, and matching is a
    // case-sensitive substring test. Vowel points take part in the match, so the pointed word
    // matches only clip 103, and the unpointed word matches 102 and 105 but not 103.
    void filtering_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("empty") << "" << QList<int>{101, 102, 103, 104, 105};
        QTest::newRow("only spaces") << "   " << QList<int>{101, 102, 103, 104, 105};
        QTest::newRow("substring, in list order") << "כדור" << QList<int>{102, 105};
        QTest::newRow("surrounding spaces are trimmed") << "  כדור " << QList<int>{102, 105};
        QTest::newRow("vowel points count") << "כַּדּוּר" << QList<int>{103};
        QTest::newRow("case counts") << "ball" << QList<int>{};
        QTest::newRow("exact case") << "Ball" << QList<int>{104};
        QTest::newRow("inner space kept") << "בכדור" << QList<int>{105};
    }
    void filtering() {
        QFETCH(QString, search);
        QFETCH(QList<int>, ids);
        QCOMPARE(idsOf(filterClips(sampleClips(), search)), ids);
    }

    void searchRefiltersTheGridAndTapReportsTheClip() {
        auto panel = open({});
        QVERIFY(panel);
        QCOMPARE(idsOf(panel->shownClips()), (QList<int>{101, 102, 103, 104, 105}));
        QCOMPARE(panel->searchField()->placeholderText(), "Search videos...");
        // insert() edits the text the way typing does, so the grid is refiltered from the text
        // change; the expected result matches the "substring" row of filtering_data.
        panel->searchField()->insert(QStringLiteral("כדור"));
        QCOMPARE(idsOf(panel->shownClips()), (QList<int>{102, 105}));
        // Hebrew typed: the field runs right to left.
        QCOMPARE(panel->searchField()->layoutDirection(), Qt::RightToLeft);
        // Tapping a cell reports the whole clip, id and word, through onClipSelected exactly once.
        panel->clipCell(105)->click();
        QCOMPARE(picked_.size(), 1);
        QCOMPARE(picked_.front(), (AnimatedPictogram{105, QStringLiteral("לשחק בכדור")}));
    }

    // The tile's clip is marked and its playback choices show, also while a search hides its cell.
    void selectedClipAndItsChoices() {
        auto panel = open({.selectedClipId = 102});
        QVERIFY(panel);
        QVERIFY(panel->clipCell(102)->isSelected());
        QVERIFY(!panel->clipCell(101)->isSelected());
        QVERIFY(panel->playbackBlock()->isVisible());
        // No clip matches this text, so the empty label shows, yet the playback block stays
        // because it depends on the selected clip and not on the filtered grid.
        panel->searchField()->setText(QStringLiteral("nothing like it"));
        QVERIFY(panel->emptyLabel()->isVisible());
        QCOMPARE(panel->emptyLabel()->text(), "No videos found");
        QVERIFY(panel->shownClips().isEmpty());
        QVERIFY(panel->playbackBlock()->isVisible());
    }

    // Both a missing id and an id absent from the list (999) must leave every cell unmarked and
    // hide the playback block.
    void noChoicesWithoutAKnownClip_data() {
        QTest::addColumn<std::optional<int>>("clip");
        QTest::newRow("picture is not a clip") << std::optional<int>{};
        QTest::newRow("clip not in the list") << std::optional<int>{999};
    }
    void noChoicesWithoutAKnownClip() {
        QFETCH(std::optional<int>, clip);
        auto panel = open({.selectedClipId = clip});
        QVERIFY(panel);
        for (const AnimatedPictogram& c : panel->shownClips()) QVERIFY(!panel->clipCell(c.id)->isSelected());
        QVERIFY(!panel->playbackBlock()->isVisible());
    }

    // Without stored modes "On tap" and "When added" are chosen; a choice reports its stored value.
    void playbackModes() {
        auto panel = open({.selectedClipId = 101});
        QVERIFY(panel);
        QCOMPARE(panel->playChoice()->button(panel->playChoice()->selected())->text(), "On tap");
        QCOMPARE(panel->lineChoice()->button(panel->lineChoice()->selected())->text(), "When added");
        // Button 1 of the play choice reports the stored value "loop", and button 2 of the line
        // choice reports "static".
        panel->playChoice()->button(1)->click();
        QCOMPARE(playModes_, QStringList{"loop"});
        panel->lineChoice()->button(2)->click();
        QCOMPARE(lineModes_, QStringList{"static"});

        // The same stored text "loop" selects index 1 in the play choice but index 0 in the line
        // choice, so each choice maps stored values to its own positions.
        panel->setValues({.selectedClipId = 101,
                          .animationPlayMode = QStringLiteral("loop"),
                          .animationLineMode = QStringLiteral("loop")});
        QCOMPARE(panel->playChoice()->selected(), 1);
        QCOMPARE(panel->lineChoice()->selected(), 0);
    }

    // Without the list asset the panel must still finish loading, and open() returns non-null. It
    // then shows the empty state and no playback block, although clip 101 is selected.
    void unreadableListShowsNoClips() {
        assets_.remove(AnimatedPictogramSet::assetKey());
        auto panel = open({.selectedClipId = 101});
        QVERIFY(panel);
        QVERIFY(panel->shownClips().isEmpty());
        QVERIFY(panel->emptyLabel()->isVisible());
        QVERIFY(!panel->playbackBlock()->isVisible());
    }
};

// QTEST_MAIN supplies the application object and runs every private slot; the .moc include is
// needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAnimationPanel)
#include "test_animation_panel.moc"
