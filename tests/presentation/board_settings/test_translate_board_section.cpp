/*
 * Tests the section that translates one board's tile words and board name into a chosen language.
 * Each test builds a Section, which holds a store with one board "Food" and one tile, a host
 * window, and fake translate and write services. Those services record what they receive in
 * `calls`, `writtenIds` and `writes`, and answer as the test chose: at once, with a thrown error,
 * or only once `gate` emits. A test clicks the translate button and waits until the section is no
 * longer busy. It then checks the toast, the recorded calls and writes, the progress dialog and
 * the language box.
 */
#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "presentation/board_settings/translate_board_section.h"
#include "presentation/widgets/toast_view.h"
#include "support/board_store_fixture.h"
#include "support/fake_help_bubble.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Id of the one board the store holds; the section is shown for this board, and the service call
// names it as "Food".
const QString kBoard = QStringLiteral("b");

// A bare signal source. A `waits` service stays suspended on it, so a test decides when the
// translation answers.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Suspends until the gate emits `opened` and only then yields the result. Until then the section
// stays busy with its progress dialog up.
QCoro::Task<BoardTranslationResult> answerWhenOpen(Gate* gate, BoardTranslationResult result) {
    co_await qCoro(gate, &Gate::opened);
    co_return result;
}

// Finishes with the given result on its first resumption, with no waiting.
QCoro::Task<BoardTranslationResult> answer(BoardTranslationResult result) { co_return result; }

// The unreachable `co_return` makes this a coroutine. The throw is therefore held by the task and
// comes out where the section awaits it, not at the call in the service lambda.
QCoro::Task<BoardTranslationResult> failTranslation() {
    throw std::runtime_error("offline");
    co_return BoardTranslationResult{};
}

// Reports `tiles` as the count of changed tiles; the write lambda passes the number of updates it
// was given.
QCoro::Task<TranslationWriteOutcome> stored(int tiles) { co_return TranslationWriteOutcome{.changedTiles = tiles}; }

// Also a coroutine for the `co_return`'s sake. Its message "disk full" is what the "store fails"
// row expects after "Error: ".
QCoro::Task<TranslationWriteOutcome> failWrite() {
    throw std::runtime_error("disk full");
    co_return TranslationWriteOutcome{};
}

// Builds a result with `updates` entries whose ids are "0", "1", … and whose word is "word", plus
// the untranslated count. For example, withUpdates(2, 0) gives two updates and no leftovers, so a
// successful write reports 2 changed tiles.
BoardTranslationResult withUpdates(int updates, int untranslated) {
    BoardTranslationResult r;
    for (int i = 0; i < updates; ++i) r.updates.append({QString::number(i), QStringLiteral("word"), std::nullopt});
    r.untranslatedCount = untranslated;
    return r;
}

// One section under test with its store, doubles and recorders. Members are destroyed in reverse
// order, so `host`, and the section parented to it, go before `gate`, `bubble` and `store`, which
// the section and the service lambdas refer to.
struct Section {
    // How the fake translation service behaves: answer at once, throw, or wait for the gate.
    enum class Service { answers, fails, waits };

    Section(Service service, BoardTranslationResult result, bool writeFails = false,
            QLocale::Language ui = QLocale::English) {
        // Board and tile go into the store before the section is made, so the section starts with
        // one tile to send.
        store.addBoard(kBoard, QStringLiteral("Food"));
        store.addTile(BoardStoreFixture::tile(QStringLiteral("t1"), kBoard, QStringLiteral("לחם")));
        TranslateBoardServices services{
            .tiles = store.tiles(),
            .translate =
                [this, service, result](QString name, QString language, QList<TileTranslationInput> tiles) {
                    // Records each call as "name>language:count". For board "Food", target English
                    // and one tile, that is "Food>en:1".
                    calls << name + QLatin1Char('>') + language + QLatin1Char(':') + QString::number(tiles.size());
                    // `service` and `result` are captured by value, so every later call behaves
                    // the same way.
                    if (service == Service::fails) return failTranslation();
                    if (service == Service::waits) return answerWhenOpen(&gate, result);
                    return answer(result);
                },
            .write =
                [this, writeFails](QString, QSet<QString> ids, BoardTranslationResult r) {
                    // Keeps the tile ids of the last write only; `writes` counts how many writes
                    // were asked for.
                    writtenIds = ids;
                    ++writes;
                    // A failed write throws "disk full" from inside the task. Otherwise the
                    // changed-tile count equals the number of updates in the result.
                    return writeFails ? failWrite() : stored(int(r.updates.size()));
                }};
        // The host's locale is the UI language that the language box follows until the user picks
        // one.
        host.setLocale(QLocale(ui));
        // Parented to `host`, so the section is deleted with it; the raw pointer is never freed on
        // its own.
        section = new TranslateBoardSection(services, bubble, nullptr, BoardStoreFixture::board(kBoard, "Food"), &host);
        host.show();
    }

    // Searches every widget of the application, not just `host`'s children, and leaves out toasts
    // that are already dismissing. A toast on its way out therefore does not count twice.
    static QList<ToastView*> toasts() {
        QList<ToastView*> out;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<ToastView*>(widget); toast && !toast->isDismissing()) out << toast;
        return out;
    }

    BoardStoreFixture store;
    FakeHelpBubble bubble;
    Gate gate;
    QWidget host;
    TranslateBoardSection* section = nullptr;
    // One entry per call to the translation service, in "name>language:count" form.
    QStringList calls;
    QSet<QString> writtenIds;
    int writes = 0;
};

}  // namespace

class TestTranslateBoardSection : public QObject {
    Q_OBJECT

private slots:
    // Deletes every live toast, so the next row's single-toast count starts from zero.
    void cleanup() {
        for (ToastView* toast : Section::toasts()) delete toast;
    }

    // One row per way a run can end: the toast text and type it must show, and how many writes it
    // makes.
    void eachOutcomeIsToldOnce_data() {
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("untranslated");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        // No updates and nothing left untranslated means the words are already in the target
        // language: an info toast and no write.
        QTest::newRow("already in that language")
            << false << 0 << 0 << false << 0
            << "Nothing to translate: the words and the board name are already in this language."
            << int(ToastType::info);
        // No updates but 3 tiles left is told as a failure, the same as a thrown service error,
        // and nothing is written.
        QTest::newRow("no answers") << false << 0 << 3 << false << 0
                                    << "Translation failed. Check your internet connection and try again."
                                    << int(ToastType::error);
        QTest::newRow("service fails") << true << 0 << 0 << false << 0
                                       << "Translation failed. Check your internet connection and try again."
                                       << int(ToastType::error);
        // Two updates and no leftovers: one write and a success toast.
        QTest::newRow("all") << false << 2 << 0 << false << 1 << "The board was translated" << int(ToastType::success);
        // Seventeen updates with 3 left still writes once, but the toast is info and names the 3
        // leftovers.
        QTest::newRow("some left") << false << 17 << 3 << false << 1
                                   << "Translation finished. 3 tiles were left untranslated." << int(ToastType::info);
        // The write is attempted once. Its thrown message follows "Error: " in the toast.
        QTest::newRow("store fails") << false << 2 << 0 << true << 1 << "Error: disk full" << int(ToastType::error);
    }
    void eachOutcomeIsToldOnce() {
        QFETCH(bool, serviceFails);
        QFETCH(int, updates);
        QFETCH(int, untranslated);
        QFETCH(bool, writeFails);
        QFETCH(int, writes);
        QFETCH(QString, message);
        QFETCH(int, type);
        Section s(serviceFails ? Section::Service::fails : Section::Service::answers,
                  withUpdates(updates, untranslated), writeFails);
        // Starts a run. The services answer through coroutines, so the test must let the event
        // loop turn before checking.
        s.section->translateButton()->click();
        QTRY_VERIFY(!s.section->busy());
        const QList<ToastView*> toasts = Section::toasts();
        // Exactly one toast per run: an outcome told twice, or not at all, fails here.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->message(), message);
        QCOMPARE(int(toasts.first()->type()), type);
        QCOMPARE(s.writes, writes);
        // An English UI makes English the target, and the store's single tile makes the count 1.
        QCOMPARE(s.calls, QStringList{QStringLiteral("Food>en:1")});
        // When a write happens it receives the ids of the board's tiles: here only "t1".
        if (writes) QCOMPARE(s.writtenIds, QSet<QString>{QStringLiteral("t1")});
        // The progress dialog may close some turns after busy clears, so this is waited for rather
        // than checked once.
        QTRY_VERIFY(!s.section->progressDialog());
        QVERIFY(s.section->translateButton()->isEnabled());
    }

    // The dialog covers the window while the service works; a second tap meanwhile starts nothing.
    void oneRunAtATime() {
        // The service waits on the gate, so the run stays open while the test probes it.
        Section s(Section::Service::waits, withUpdates(1, 0));
        s.section->translateButton()->click();
        // Busy is set before the click returns, with no event loop turn needed.
        QVERIFY(s.section->busy());
        QTRY_VERIFY(s.section->progressDialog() && s.section->progressDialog()->isVisible());
        QVERIFY(!s.section->translateButton()->isEnabled());
        QVERIFY(!s.section->languageBox()->isEnabled());
        // A direct call while busy must start no second service call; the count below stays at
        // one.
        s.section->translate();
        s.section->progressDialog()->reject();  // the back key does nothing
        QVERIFY(s.section->progressDialog()->isVisible());
        // Waited for, because the service call can come some turns after the click.
        QTRY_COMPARE(s.calls.size(), 1);
        // Releases the held answer, so the run can write and finish.
        emit s.gate.opened();
        QTRY_VERIFY(!s.section->busy());
        QCOMPARE(s.calls.size(), 1);
        QCOMPARE(s.writes, 1);
    }

    void theChosenLanguageOutlivesALanguageChange() {
        // Hebrew UI with no language chosen yet, so the box shows the Hebrew name.
        Section s(Section::Service::answers, withUpdates(1, 0), false, QLocale::Hebrew);
        QComboBox* box = s.section->languageBox();
        QCOMPARE(box->currentText(), QStringLiteral("עברית"));
        s.host.setLocale(QLocale(QLocale::Arabic));
        QCOMPARE(box->currentText(), QStringLiteral("العربية"));  // no choice yet: follows the UI

        // `setCurrentIndex` alone does not emit `activated`, so the user's pick is signalled by
        // hand. Only that signal is expected to pin the language against later UI changes.
        box->setCurrentIndex(2);
        emit box->activated(2);
        s.host.setLocale(QLocale(QLocale::Hebrew));
        // The UI returns to Hebrew, yet the box keeps the picked English.
        QCOMPARE(box->currentText(), QStringLiteral("English"));
        QCOMPARE(s.section->targetLanguage(), AppLanguage::en);
        s.section->translateButton()->click();
        QTRY_VERIFY(!s.section->busy());
        // The pinned choice, not the Hebrew UI, reaches the service as "en".
        QCOMPARE(s.calls, QStringList{QStringLiteral("Food>en:1")});
    }

    // The section sits in the board's settings drawer, which scrolls: a wheel over the language box leaves the
    // chosen language unless the box has the focus.
    void theWheelChoosesALanguageOnlyWithFocus() {
        Section s(Section::Service::answers, withUpdates(1, 0), false, QLocale::Hebrew);
        // Gives host and section a size, so the box has a real position to wheel over.
        s.host.resize(400, 300);
        s.section->setGeometry(0, 0, 400, 300);
        QComboBox* box = s.section->languageBox();
        const QString before = box->currentText();
        const QPoint over = test::centreInWindow(*box);
        // One wheel notch down (-120) over an unfocused box leaves its text alone.
        test::wheel(s.host, over, -120);
        QCOMPARE(box->currentText(), before);
        // Focus is given asynchronously on some platforms, so the check below waits for it.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        test::wheel(s.host, over, -120);
        // With focus, the same notch moves the box to another language.
        QVERIFY(box->currentText() != before);
    }
};

QTEST_MAIN(TestTranslateBoardSection)
#include "test_translate_board_section.moc"
