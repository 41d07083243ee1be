#include <QKeyEvent>
#include <QPushButton>
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "presentation/ai_generation/ai_creation_run.h"
#include "presentation/ai_generation/ai_loading_overlay.h"
#include "presentation/ai_generation/board_set_progress_grid.h"

using namespace tovaka;

namespace {

GeneratedWord word(const QString& text, WordCategory category = WordCategory::noun) { return {text, category}; }

// A window with a button beneath the overlay, in one UI language.
struct Screen {
    explicit Screen(QLocale::Language language = QLocale::English) {
        window.setLocale(QLocale(language));
        window.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        window.resize(1280, 800);
        below = new QPushButton(QStringLiteral("below"), &window);
        below->setGeometry(10, 10, 100, 40);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        window.show();
    }
    AiLoadingOverlay* open(std::chrono::milliseconds cancelDelay = AiLoadingOverlay::cancelDelay) {
        return AiLoadingOverlay::show(
            &window, feed, QStringLiteral("Building the board..."), [this] { ++cancels; }, neutral, nullptr,
            cancelDelay);
    }

    QWidget window;
    QPushButton* below = nullptr;
    NeutralTextLanguage neutral;
    std::shared_ptr<AiRunFeed> feed = std::make_shared<AiRunFeed>();
    int cancels = 0;
    int belowClicks = 0;
};

}  // namespace

class TestAiLoadingOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Before a plan and for one board: the given title and the ticker; two boards: the set title and the grid.
    void switchesToTheGridForASet() {
        Screen s;
        AiLoadingOverlay* overlay = s.open();
        // The animated dots replace the message's own.
        QCOMPARE(overlay->title(), QStringLiteral("Building the board"));
        QVERIFY(!overlay->showsSetGrid());
        s.feed->setProgress(BoardSetProgress{}.withPlan({"Food"}));
        QCOMPARE(overlay->title(), QStringLiteral("Building the board"));
        QVERIFY(!overlay->showsSetGrid());
        s.feed->setProgress(BoardSetProgress{}.withPlan({"Food", "Feelings"}));
        QCOMPARE(overlay->title(), QStringLiteral("Creating 2 boards"));
        QVERIFY(overlay->showsSetGrid());
        QCOMPARE(overlay->grid()->cards().size(), std::size_t(2));
    }

    // After the first action the hints are gone for good; of nine actions eight are kept and seven shown.
    void tickerKeepsTheLatestActions() {
        Screen s;
        AiLoadingOverlay* overlay = s.open();
        QVERIFY(overlay->ticker()->showsHints());
        for (int i = 1; i <= 9; ++i) s.feed->setAction(QStringLiteral("Creating: w%1").arg(i));
        // An unchanged text is no new action.
        s.feed->setAction(QStringLiteral("Creating: w9"));
        QVERIFY(!overlay->ticker()->showsHints());
        QCOMPARE(overlay->ticker()->entries().size(), 8);
        QCOMPARE(overlay->ticker()->entries().first(), QStringLiteral("Creating: w2"));
        QCOMPARE(overlay->ticker()->entries().last(), QStringLiteral("Creating: w9"));
        QCOMPARE(overlay->ticker()->visibleEntryCount(), 7);
    }

    void savingLineOnlyWhileSaving() {
        Screen s;
        AiLoadingOverlay* overlay = s.open();
        s.feed->setProgress(BoardSetProgress{}.withPlan({"A"}));
        QVERIFY(!overlay->showsSavingLine());
        s.feed->setProgress(s.feed->progress().withPhase(BoardSetPhase::saving));
        QVERIFY(overlay->showsSavingLine());
        QCOMPARE(overlay->savingText(), QStringLiteral("Saving the board..."));
        s.feed->setProgress(BoardSetProgress{}.withPlan({"A", "B"}).withPhase(BoardSetPhase::saving));
        QCOMPARE(overlay->savingText(), QStringLiteral("Saving the boards..."));
    }

    // Cancel only after the delay; neither Esc nor a tap closes the overlay or reaches the screen beneath.
    void cancelComesLateAndNothingElseCloses() {
        Screen s;
        AiLoadingOverlay* overlay = s.open(std::chrono::milliseconds(150));
        QVERIFY(!overlay->showsCancel());
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(overlay->isVisible());
        QCOMPARE(s.belowClicks, 0);
        QTRY_VERIFY(overlay->showsCancel());
        auto* cancel = overlay->findChild<QPushButton*>(QStringLiteral("aiOverlayCancel"));
        QVERIFY(cancel);
        cancel->click();
        QCOMPARE(s.cancels, 1);
    }

    void dismissedBeforeTheDelayNeverShowsCancel() {
        Screen s;
        QPointer<AiLoadingOverlay> overlay = s.open(std::chrono::milliseconds(50));
        overlay->dismiss();
        overlay->dismiss();
        QTRY_VERIFY(overlay.isNull());
        QTest::qWait(100);
        QCOMPARE(s.cancels, 0);
    }

    // Cards: a failed board keeps its words, a done board reads Ready, a full card shows only what fits.
    void cardsShowEachBoard() {
        Screen s;
        NeutralTextLanguage neutral;
        BoardSetProgressGrid grid(neutral, nullptr, &s.window);
        BoardSetProgress progress = BoardSetProgress{}.withPlan({"Food", "Feelings", "Everyday"});
        progress = progress.withWord(0, word("bread")).withBoardStatus(0, BoardGenStatus::failed);
        progress = progress.withBoardStatus(1, BoardGenStatus::done);
        for (int i = 0; i < 40; ++i) progress = progress.withWord(2, word(QStringLiteral("word%1").arg(i)));
        grid.resize(720, 400);
        grid.setProgress(progress);
        grid.show();
        const auto& cards = grid.cards();
        QCOMPARE(cards[0]->statusLabel(), QStringLiteral("Generation failed"));
        QCOMPARE(cards[0]->visibleChipCount(), 1);
        QCOMPARE(cards[1]->statusLabel(), QStringLiteral("Ready"));
        QCOMPARE(cards[1]->visibleChipCount(), 0);
        QVERIFY(cards[2]->visibleChipCount() > 0);
        QVERIFY(cards[2]->visibleChipCount() < 40);
        QCOMPARE(cards[2]->statusLabel(), QStringLiteral("Generating"));
        // Three cards of 220 side by side, centred, 12 apart.
        QCOMPARE(cards[0]->geometry(), QRect(18, 0, 220, 150));
        QCOMPARE(cards[2]->geometry(), QRect(18 + 2 * 232, 0, 220, 150));
    }

    // Renders the overlay in each language to PNG files for a person to look at, when AI_OVERLAY_RENDER_DIR is set.
    void renderForReview_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("he") << int(QLocale::Hebrew);
        QTest::newRow("en") << int(QLocale::English);
        QTest::newRow("ar") << int(QLocale::Arabic);
    }
    void renderForReview() {
        QFETCH(int, language);
        const QString dir = qEnvironmentVariable("AI_OVERLAY_RENDER_DIR");
        if (dir.isEmpty()) QSKIP("set AI_OVERLAY_RENDER_DIR to render");
        const QLocale::Language lang = QLocale::Language(language);
        const QString code = QLocale(lang).name().left(2);
        struct Words {
            QStringList titles;
            QList<QStringList> words;
        };
        const Words he{{"ארוחת צהריים", "רגשות", "יום יום"}, {{"לחם", "מים", "תפוח", "לאכול"}, {"שמח", "עצוב"}, {}}};
        const Words en{{"Lunch time", "Feelings", "Everyday"},
                       {{"bread", "water", "apple", "eat"}, {"happy", "sad"}, {}}};
        const Words ar{{"وقت الغداء", "مشاعر", "كل يوم"}, {{"خبز", "ماء", "تفاحة", "يأكل"}, {"سعيد", "حزين"}, {}}};
        const Words& w = lang == QLocale::Hebrew ? he : lang == QLocale::Arabic ? ar : en;
        for (const bool set : {false, true}) {
            Screen s(lang);
            AiLoadingOverlay* overlay = s.open(std::chrono::milliseconds(1));
            if (set) {
                BoardSetProgress p = BoardSetProgress{}.withPlan(w.titles);
                for (int b = 0; b < 3; ++b)
                    for (const QString& text : w.words[b]) p = p.withWord(b, word(text, WordCategory(b % 6)));
                p = p.withBoardStatus(0, BoardGenStatus::done)
                        .withBoardSaved(0)
                        .withBoardStatus(1, BoardGenStatus::failed);
                s.feed->setProgress(p.withPhase(BoardSetPhase::saving));
            } else {
                s.feed->setProgress(BoardSetProgress{}.withPlan({w.titles[0]}));
                for (const QString& text : w.words[0]) s.feed->setAction(text);
            }
            QTest::qWait(700);
            QVERIFY(
                overlay->grab().save(QStringLiteral("%1/overlay-%2-%3.png").arg(dir, code, set ? "set" : "single")));
        }
    }
};

QTEST_MAIN(TestAiLoadingOverlay)
#include "test_ai_loading_overlay.moc"
