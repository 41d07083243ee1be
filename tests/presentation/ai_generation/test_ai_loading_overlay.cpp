#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "presentation/ai_generation/ai_creation_run.h"
#include "presentation/ai_generation/ai_loading_overlay.h"
#include "presentation/ai_generation/board_set_progress_grid.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

GeneratedWord word(const QString& text, WordCategory category = WordCategory::noun) { return {text, category}; }

// A window holding the screen whose run the overlay shows, with a button and a text field on it and a shortcut on
// Esc, in one UI language.
struct Screen {
    explicit Screen(QLocale::Language language = QLocale::English) {
        window.setLocale(QLocale(language));
        window.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        window.resize(1280, 800);
        host = new QWidget(&window);
        host->setGeometry(window.rect());
        below = new QPushButton(QStringLiteral("below"), host);
        below->setGeometry(10, 10, 100, 40);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        field = new QLineEdit(host);
        field->setGeometry(10, 60, 200, 30);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        QObject::connect(escape, &QShortcut::activated, [this] { ++shortcuts; });
        window.show();
    }
    AiLoadingOverlay* open(std::chrono::milliseconds cancelDelay = AiLoadingOverlay::cancelDelay,
                           bool animated = true) {
        AiLoadingOverlay* overlay = AiLoadingOverlay::show(
            host, feed, QStringLiteral("Building the board..."), [this] { ++cancels; }, neutral, nullptr, cancelDelay);
        overlay->setAnimationsEnabled(animated);
        return overlay;
    }
    // The window active, as under a person's hands: keys go to its focus widget.
    QWidget* activate() {
        window.activateWindow();
        [this] { QVERIFY(QTest::qWaitForWindowActive(&window)); }();
        return &window;
    }
    bool focusInside(const AiLoadingOverlay* overlay) const {
        const QWidget* focus = window.focusWidget();
        return focus && (focus == overlay || overlay->isAncestorOf(focus));
    }

    QWidget window;
    QWidget* host = nullptr;
    QPushButton* below = nullptr;
    QLineEdit* field = nullptr;
    NeutralTextLanguage neutral;
    std::shared_ptr<AiRunFeed> feed = std::make_shared<AiRunFeed>();
    int cancels = 0;
    int belowClicks = 0;
    int shortcuts = 0;
};

// Pixels in the columns [left, right) of an image that differ from its top-left pixel.
int inkedPixels(const QImage& image, int left, int right) {
    const QRgb background = image.pixel(0, 0);
    int inked = 0;
    for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
        for (int y = 0; y < image.height(); ++y) inked += image.pixel(x, y) != background ? 1 : 0;
    return inked;
}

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

    // While the overlay is open the keyboard stays in it: Tab and Shift+Tab go round the overlay and, once offered,
    // Cancel; Esc and Space reach nothing beneath and no shortcut of the window fires; Space on Cancel cancels.
    void theKeyboardStaysInsideTheOverlay() {
        Screen s;
        QWidget* window = s.activate();
        s.field->setFocus();
        AiLoadingOverlay* overlay = s.open(std::chrono::milliseconds(100));
        QVERIFY(s.focusInside(overlay));
        for (const Qt::Key key :
             {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Space, Qt::Key_A, Qt::Key_Return}) {
            QTest::keyClick(window->focusWidget(), key);
            QVERIFY2(s.focusInside(overlay), qPrintable(QKeySequence(key).toString()));
        }
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(s.focusInside(overlay));
        QCOMPARE(s.shortcuts, 0);
        QCOMPARE(s.belowClicks, 0);
        QVERIFY(s.field->text().isEmpty());
        QVERIFY(overlay->isVisible());

        QTRY_VERIFY(overlay->showsCancel());
        QCOMPARE(window->focusWidget(), overlay);
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), overlay->cancelButton());
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), overlay);
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(window->focusWidget(), overlay->cancelButton());
        QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
        QCOMPARE(s.cancels, 0);
        QCOMPARE(s.shortcuts, 0);
        QTest::keyClick(window->focusWidget(), Qt::Key_Space);
        QCOMPARE(s.cancels, 1);
    }

    // The focus taken beneath by the program comes back; keys and presses sent to the widgets beneath go nowhere,
    // and a press through the window lands on the overlay.
    void nothingBeneathTakesInput() {
        Screen s;
        QWidget* window = s.activate();
        AiLoadingOverlay* overlay = s.open();
        s.field->setFocus();
        QCOMPARE(window->focusWidget(), overlay);
        QTest::keyClicks(s.field, QStringLiteral("abc"));
        QTest::mouseClick(s.below, Qt::LeftButton);
        QTest::mouseClick(test::inputWindow(s.window), Qt::LeftButton, {}, test::centreInWindow(*s.below));
        QVERIFY(s.field->text().isEmpty());
        QCOMPARE(s.belowClicks, 0);
        QCOMPARE(window->focusWidget(), overlay);
    }

    // The overlay goes with the screen that opened it, hidden or deleted; nothing is left covering the window,
    // presses and keys reach what is there, and the focus is not left on a widget that has gone.
    void goesWithItsScreen_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("hidden") << false;
        QTest::newRow("deleted") << true;
    }
    void goesWithItsScreen() {
        QFETCH(bool, deleted);
        Screen s;
        QWidget* window = s.activate();
        QPointer<AiLoadingOverlay> overlay = s.open();
        auto* next = new QPushButton(QStringLiteral("next"), &s.window);
        next->setGeometry(400, 300, 120, 40);
        int nextClicks = 0;
        connect(next, &QPushButton::clicked, [&nextClicks] { ++nextClicks; });
        next->show();
        if (deleted)
            delete s.host;
        else
            s.host->hide();
        QTRY_VERIFY(overlay.isNull());
        QCOMPARE(s.window.childAt(test::centreInWindow(*next)), next);
        QTest::mouseClick(test::inputWindow(s.window), Qt::LeftButton, {}, test::centreInWindow(*next));
        QCOMPARE(nextClicks, 1);
        next->setFocus();
        QTest::keyClick(window->focusWidget(), Qt::Key_Space);
        QCOMPARE(nextClicks, 2);
    }

    // Dismissed, the overlay gives the focus back to where it was.
    void dismissGivesTheFocusBack() {
        Screen s;
        QWidget* window = s.activate();
        s.field->setFocus();
        QPointer<AiLoadingOverlay> overlay = s.open();
        QCOMPARE(window->focusWidget(), overlay.data());
        overlay->dismiss();
        QTRY_VERIFY(overlay.isNull());
        QCOMPARE(window->focusWidget(), s.field);
        QTest::keyClick(window->focusWidget(), Qt::Key_X);
        QCOMPARE(s.field->text(), QStringLiteral("x"));
    }

    // A press held on the overlay when it is dismissed keeps it, drawn as nothing, until the press ends.
    void aPressHeldOnTheOverlayKeepsItUntilReleased() {
        Screen s;
        QPointer<AiLoadingOverlay> overlay = s.open();
        test::Finger finger(s.window);
        finger.press(QPoint(640, 780));
        overlay->dismiss();
        QCoreApplication::processEvents();
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        finger.release(QPoint(640, 780));
        QTRY_VERIFY(overlay.isNull());
        QCOMPARE(s.belowClicks, 0);
    }

    // When the plan grows to two boards the grid cross-fades in over the ticker; without animations at once.
    void theGridCrossFadesInOverTheTicker_data() {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("animations off") << false;
    }
    void theGridCrossFadesInOverTheTicker() {
        QFETCH(bool, animated);
        Screen s;
        AiLoadingOverlay* overlay = s.open(AiLoadingOverlay::cancelDelay, animated);
        QCOMPARE(overlay->gridShare(), 0.0);
        QVERIFY(overlay->ticker()->isVisible());
        QVERIFY(!overlay->grid()->isVisible());
        s.feed->setProgress(BoardSetProgress{}.withPlan({"Food", "Feelings"}));
        QVERIFY(overlay->showsSetGrid());
        if (animated) {
            // Both show while one gives way to the other.
            QVERIFY(overlay->gridShare() < 1);
            QVERIFY(overlay->ticker()->isVisible());
            QTRY_COMPARE(overlay->gridShare(), 1.0);
        }
        QCOMPARE(overlay->gridShare(), 1.0);
        QVERIFY(overlay->grid()->isVisible());
        QVERIFY(!overlay->ticker()->isVisible());
        QVERIFY(!overlay->grid()->graphicsEffect());
    }

    // The first action cross-fades from the hint to the strip; without animations at once.
    void theFirstActionCrossFadesFromTheHint_data() { theGridCrossFadesInOverTheTicker_data(); }
    void theFirstActionCrossFadesFromTheHint() {
        QFETCH(bool, animated);
        Screen s;
        AiLoadingOverlay* overlay = s.open(AiLoadingOverlay::cancelDelay, animated);
        AiActionTicker* ticker = overlay->ticker();
        QCOMPARE(ticker->stripShare(), 0.0);
        s.feed->setAction(QStringLiteral("Creating: bread"));
        QVERIFY(!ticker->showsHints());
        if (animated) {
            QVERIFY(ticker->stripShare() < 1);
            QTRY_COMPARE(ticker->stripShare(), 1.0);
        }
        QCOMPARE(ticker->stripShare(), 1.0);
    }

    // The newest action stands at the strip's right in every UI language (where a right-to-left reader starts),
    // older ones one place further left each.
    void theNewestActionStandsAtTheRight_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("he") << int(QLocale::Hebrew);
        QTest::newRow("en") << int(QLocale::English);
        QTest::newRow("ar") << int(QLocale::Arabic);
    }
    void theNewestActionStandsAtTheRight() {
        QFETCH(int, language);
        Screen s{QLocale::Language(language)};
        AiLoadingOverlay* overlay = s.open(AiLoadingOverlay::cancelDelay, false);
        AiActionTicker* ticker = overlay->ticker();
        s.feed->setAction(QStringLiteral("Creating: bread"));
        const qreal stripRight = (ticker->width() + std::min(ticker->width(), 958)) / 2.0;
        QCOMPARE(ticker->entryRect(0).right(), stripRight);
        const QImage image = ticker->grab().toImage();
        const int right = int(stripRight);
        QVERIFY(inkedPixels(image, right - 130, right) > 0);
        QCOMPARE(inkedPixels(image, 0, right - 138), 0);

        s.feed->setAction(QStringLiteral("Creating: water"));
        s.feed->setAction(QStringLiteral("Creating: apple"));
        QCOMPARE(ticker->entryRect(2).right(), stripRight);
        QCOMPARE(ticker->entryRect(1).right(), stripRight - 138);
        QCOMPARE(ticker->entryRect(0).right(), stripRight - 2 * 138);
        const QImage three = ticker->grab().toImage();
        QVERIFY(inkedPixels(three, right - 3 * 138, right) > 0);
        QCOMPARE(inkedPixels(three, 0, right - 3 * 138), 0);
    }

    // Chips are known by their place: a chip that has popped in stays as it is when more words arrive.
    void aChipPopsInOnce() {
        Screen s;
        NeutralTextLanguage neutral;
        BoardSetProgressGrid grid(neutral, nullptr, &s.window);
        grid.resize(720, 400);
        grid.show();
        BoardSetProgress progress = BoardSetProgress{}.withPlan({"Food", "Feelings"}).withWord(0, word("bread"));
        grid.setProgress(progress);
        MiniBoardCard* card = grid.cards()[0];
        QTRY_COMPARE(card->chipProgress(0), 1.0);
        grid.setProgress(progress.withWord(0, word("water")));
        QCOMPARE(card->chipProgress(0), 1.0);
        QCOMPARE(card->visibleChipCount(), 2);
        QTRY_COMPARE(card->chipProgress(1), 1.0);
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
