/*
 * Checks the tile action picker dialog with data-driven Qt Test slots: each action's label and
 * shipped icon, which actions the list offers on each platform, what gets marked for the current
 * action, that arrow icons are mirrored in a right-to-left list, how taps and Escape answer, and
 * whether every text fits. Slots that need an answer start ActionPickerDialog::show through
 * test::collect into a shared Pending. They then fetch the visible dialog with
 * FunctionTestWindow::shown, drive it, and wait on pending->done. The other slots build the dialog
 * directly as a child of the test window and call dismiss when they finish.
 */
#include <QLabel>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "function_test_window.h"
#include "presentation/board_edit/editor_fit_checks.h"
#include "presentation/board_edit/function/action_picker_dialog.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/tile_action_label.h"

using namespace tovaka;
using test::FunctionTestWindow;

Q_DECLARE_METATYPE(tovaka::TileAction)
Q_DECLARE_METATYPE(tovaka::DevicePlatform)
Q_DECLARE_METATYPE(QLocale::Language)

namespace {

QList<TileAction> allActions() {
    QList<TileAction> all;
    // Walks the enum as integers from 0 up to goToHomeScreen. This assumes the actions are
    // numbered consecutively from 0 with goToHomeScreen as the highest, so an action added after
    // it would be left out of every check that uses this list.
    for (int i = 0; i <= static_cast<int>(TileAction::goToHomeScreen); ++i) all.append(static_cast<TileAction>(i));
    return all;
}

// The drawing of an entry's icon.
QImage entryIcon(const TappableBox* entry) {
    // The icon is the first child label that holds a pixmap. An entry with no such label yields a
    // null image, and the caller rejects that with QVERIFY before comparing.
    for (const QLabel* label : entry->findChildren<QLabel*>())
        if (!label->pixmap().isNull()) return label->pixmap().toImage();
    return {};
}

}  // namespace

class TestActionPickerDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data() {
        QTest::addColumn<TileAction>("action");
        QTest::addColumn<QString>("english");
        // Exact English wording per action; navigate and navigateAndReturn deliberately share one
        // label, "Go to another board".
        QTest::newRow("addWord") << TileAction::addWord << "Add the word to the reading line";
        QTest::newRow("addLetter") << TileAction::addLetter << "Add a letter (keyboard)";
        QTest::newRow("backspace") << TileAction::backspace << "Delete the last letter";
        QTest::newRow("navigate") << TileAction::navigate << "Go to another board";
        QTest::newRow("navigateAndReturn") << TileAction::navigateAndReturn << "Go to another board";
        QTest::newRow("playReadingLine") << TileAction::playReadingLine << "Play the reading line";
        QTest::newRow("clearReadingLine") << TileAction::clearReadingLine << "Clear the reading line";
        QTest::newRow("deleteLastWord") << TileAction::deleteLastWord << "Delete the last word";
        QTest::newRow("goHome") << TileAction::goHome << "Back to home";
        QTest::newRow("goBack") << TileAction::goBack << "Back to the previous board";
        QTest::newRow("openKeyboard") << TileAction::openKeyboard << "Open the keyboard";
        QTest::newRow("loadDynamicRow") << TileAction::loadDynamicRow << "Show a board in the dynamic row";
        QTest::newRow("confetti") << TileAction::confetti << "Confetti";
        QTest::newRow("diceRoll") << TileAction::diceRoll << "Dice roll";
        QTest::newRow("coinToss") << TileAction::coinToss << "Heads or tails";
        QTest::newRow("spinAndShake") << TileAction::spinAndShake << "Screen spin";
        QTest::newRow("fireworks") << TileAction::fireworks << "Fireworks";
        QTest::newRow("bubblePop") << TileAction::bubblePop << "Soap bubbles";
        QTest::newRow("emojiRain") << TileAction::emojiRain << "Picture rain";
        QTest::newRow("drumroll") << TileAction::drumroll << "Drumroll";
        QTest::newRow("scratchCard") << TileAction::scratchCard << "Scratch card";
        QTest::newRow("revealTimer") << TileAction::revealTimer << "Surprise timer";
        QTest::newRow("openCamera") << TileAction::openCamera << "Camera";
        QTest::newRow("openApp") << TileAction::openApp << "Open app";
        QTest::newRow("openUrl") << TileAction::openUrl << "Open website";
        QTest::newRow("goToHomeScreen") << TileAction::goToHomeScreen << "Device home screen";
    }
    void labels() {
        QFETCH(TileAction, action);
        QFETCH(QString, english);
        // Only English is compared word for word; for Hebrew and Arabic the check is just that
        // some label exists.
        QCOMPARE(tileActionLabel(AppLocalizations::forLanguage(AppLanguage::en), action), english);
        for (AppLanguage language : {AppLanguage::he, AppLanguage::ar})
            QVERIFY(!tileActionLabel(AppLocalizations::forLanguage(language), action).isEmpty());
    }

    void everyActionHasAShippedIcon() {
        // The window is built only for its icon set, which FunctionTestWindow loads from the
        // source directory; on a miss, the message names the action by its stored name.
        FunctionTestWindow w;
        for (TileAction action : allActions())
            QVERIFY2(w.icons.has(tileActionIconName(action)), qPrintable(storedName(action)));
    }

    // The system group follows the platform: only the website on the desktops.
    void systemGroupByPlatform_data() {
        QTest::addColumn<DevicePlatform>("platform");
        QTest::addColumn<QList<TileAction>>("system");
        QTest::newRow("windows") << DevicePlatform::windows << QList<TileAction>{TileAction::openUrl};
        QTest::newRow("linux") << DevicePlatform::linuxDesktop << QList<TileAction>{TileAction::openUrl};
        QTest::newRow("android") << DevicePlatform::android
                                 << QList<TileAction>{TileAction::openCamera, TileAction::openApp, TileAction::openUrl,
                                                      TileAction::goToHomeScreen};
        QTest::newRow("iOS") << DevicePlatform::iOS
                             << QList<TileAction>{TileAction::openCamera, TileAction::openApp, TileAction::openUrl};
    }
    void systemGroupByPlatform() {
        QFETCH(DevicePlatform, platform);
        QFETCH(QList<TileAction>, system);
        FunctionTestWindow w;
        // Parented to the test window, which owns the dialog under Qt's parent rules; addWord is
        // current, there is no target, and only the platform varies.
        auto* dialog = new ActionPickerDialog(&w.window, w.icons, TileAction::addWord, std::nullopt, platform);
        // Nineteen actions shared by all platforms, in the order the dialog lists them, which is
        // not enum order (deleteLastWord comes before clearReadingLine). addLetter, backspace and
        // navigateAndReturn are absent. QCOMPARE on lists is order-sensitive, so reordering
        // entries fails this test.
        QList<TileAction> expected{
            TileAction::addWord,        TileAction::navigate,         TileAction::playReadingLine,
            TileAction::deleteLastWord, TileAction::clearReadingLine, TileAction::goHome,
            TileAction::goBack,         TileAction::openKeyboard,     TileAction::loadDynamicRow,
            TileAction::confetti,       TileAction::diceRoll,         TileAction::coinToss,
            TileAction::spinAndShake,   TileAction::fireworks,        TileAction::bubblePop,
            TileAction::emojiRain,      TileAction::drumroll,         TileAction::scratchCard,
            TileAction::revealTimer};
        // The platform's system actions always come after the shared ones.
        expected += system;
        QCOMPARE(dialog->offeredActions(), expected);
        dialog->dismiss();
    }

    // What is marked and what the navigate card says, by the current action.
    void marking_data() {
        QTest::addColumn<TileAction>("current");
        QTest::addColumn<QString>("targetName");  // empty: none given
        // An int rather than a TileAction so that -1 can stand for "no entry marked".
        QTest::addColumn<int>("marked");          // -1: nothing
        QTest::addColumn<QString>("navigateDescription");
        QTest::addColumn<QString>("notice");  // empty: no keyboard notice
        const QString general = "Tapping the tile opens a board of your choice";
        QTest::newRow("navigate with target")
            << TileAction::navigate << "Animals" << int(TileAction::navigate) << "Go to board: Animals"
            << "";
        QTest::newRow("navigate without target")
            << TileAction::navigate << "" << int(TileAction::navigate) << general << "";
        // navigateAndReturn has no entry of its own, so nothing is marked, and the navigate card
        // keeps its general wording even though a target is given.
        QTest::newRow("returning navigation") << TileAction::navigateAndReturn << "Animals" << -1 << general << "";
        QTest::newRow("a game chip") << TileAction::diceRoll << "" << int(TileAction::diceRoll) << general << "";
        // Keyboard-board actions are not offered, so nothing is marked; instead a notice shows the
        // action's label followed by the keyboard-board suffix.
        QTest::newRow("keyboard letter") << TileAction::addLetter << "" << -1 << general
                                         << "Add a letter (keyboard) — a keyboard-board action";
        QTest::newRow("keyboard backspace")
            << TileAction::backspace << "" << -1 << general << "Delete the last letter — a keyboard-board action";
    }
    void marking() {
        QFETCH(TileAction, current);
        QFETCH(QString, targetName);
        QFETCH(int, marked);
        QFETCH(QString, navigateDescription);
        QFETCH(QString, notice);
        FunctionTestWindow w;
        auto* dialog = new ActionPickerDialog(&w.window, w.icons, current,
                                              targetName.isEmpty() ? std::nullopt : std::optional(targetName),
                                              DevicePlatform::windows);
        // Every marked entry is gathered, not just the expected one, so a second marked entry also
        // fails the comparison.
        QList<int> markedEntries;
        for (TileAction action : dialog->offeredActions())
            if (dialog->entryFor(action)->isMarked()) markedEntries.append(int(action));
        QCOMPARE(markedEntries, marked < 0 ? QList<int>{} : QList<int>{marked});
        auto* description =
            dialog->entryFor(TileAction::navigate)->findChild<QLabel*>(QStringLiteral("actionCardDescription"));
        QCOMPARE(description->text(), navigateDescription);
        auto* noticeText = dialog->findChild<QLabel*>(QStringLiteral("actionPickerKeyboardNoticeText"));
        // With no notice, findChild returns null, and that case counts as empty text to match the
        // empty column.
        QCOMPARE(noticeText ? noticeText->text() : QString(), notice);
        dialog->dismiss();
    }

    // The entries whose sign is an arrow along the reading line point the way the list reads: in a right-to-left
    // list each is drawn as the mirror image of its left-to-right drawing.
    void arrowsPointTheWayTheListReads_data() {
        QTest::addColumn<TileAction>("action");
        QTest::newRow("back to the previous board") << TileAction::goBack;
        QTest::newRow("delete the last word") << TileAction::deleteLastWord;
    }
    void arrowsPointTheWayTheListReads() {
        QFETCH(TileAction, action);
        // Two windows: English runs left to right and Hebrew right to left, set by the
        // FunctionTestWindow constructor.
        FunctionTestWindow leftToRight(QLocale::English);
        FunctionTestWindow rightToLeft(QLocale::Hebrew);
        auto* english = new ActionPickerDialog(&leftToRight.window, leftToRight.icons, TileAction::addWord,
                                               std::nullopt, DevicePlatform::linuxDesktop);
        auto* hebrew = new ActionPickerDialog(&rightToLeft.window, rightToLeft.icons, TileAction::addWord, std::nullopt,
                                              DevicePlatform::linuxDesktop);
        const QImage drawn = entryIcon(hebrew->entryFor(action));
        QVERIFY(!drawn.isNull());
        // isMirrorOf flips the English drawing and compares it to the Hebrew one. For example, if
        // 1000 pixels are inked in either image, fewer than 50 may differ by more than 96 grey
        // levels.
        QVERIFY(test::isMirrorOf(drawn, entryIcon(english->entryFor(action))));
        english->dismiss();
        hebrew->dismiss();
    }

    // A tap answers its action, the current one too; a tap beside the card or Escape answers none.
    void answers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("chip") << "chip" << int(TileAction::confetti);
        QTest::newRow("current card") << "card" << int(TileAction::addWord);
        QTest::newRow("tap outside") << "outside" << -1;
        QTest::newRow("escape") << "escape" << -1;
    }
    void answers() {
        QFETCH(QString, how);
        QFETCH(int, expected);
        FunctionTestWindow w;
        // The value is an optional inside Pending's own optional: the outer optional says the task
        // finished, the inner one whether the dialog chose anything.
        auto pending = std::make_shared<test::Pending<std::optional<TileAction>>>();
        auto running =
            test::collect(ActionPickerDialog::show(&w.window, w.icons, TileAction::addWord, std::nullopt), pending);
        auto* dialog = w.shown<ActionPickerDialog>();
        QVERIFY(dialog);
        if (how == "chip") {
            dialog->entryFor(TileAction::confetti)->click();
        } else if (how == "card") {
            TappableBox* card = dialog->entryFor(TileAction::addWord);
            // A real mouse click on the card that is already current, showing that the marked
            // entry still answers rather than being ignored.
            QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        } else if (how == "outside") {
            // The whole tap is the dialog's: nothing beneath it takes the release.
            const QString name = dialog->objectName();
            // A point 3 pixels into the dialog's corner, converted to window coordinates, sits
            // beside the card. The release must reach the dialog alone, so no widget underneath
            // reacts to the same tap.
            QCOMPARE(w.tap(dialog->mapTo(&w.window, QPoint(3, 3))), QStringList{name});
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY(pending->done);
        // Safe to dereference because collect stores value before setting done, and done was just
        // awaited.
        const std::optional<TileAction> answer = *pending->value;
        QCOMPARE(answer ? int(*answer) : -1, expected);
        // Once it answers, the dialog removes itself from the window; this waits until it is gone.
        QTRY_VERIFY(!w.window.findChild<ActionPickerDialog*>());
    }

    // In the program's look, every card and chip shows its words whole in each language, in a phone's window and
    // a desktop's: a card is as wide as the list and its words wrap, never pushing the list past the dialog.
    void everyEntryShowsWhole_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QSize>("size");
        for (const QLocale::Language language : {QLocale::Hebrew, QLocale::English, QLocale::Arabic}) {
            // Row names use the locale's two-letter code, e.g. "he/phone" and "he/desktop", giving
            // six rows in all.
            const QByteArray code = QLocale(language).name().left(2).toLatin1();
            QTest::addRow("%s/phone", code.data()) << language << QSize(400, 800);
            QTest::addRow("%s/desktop", code.data()) << language << QSize(1280, 800);
        }
    }
    void everyEntryShowsWhole() {
        QFETCH(QLocale::Language, language);
        QFETCH(QSize, size);
        // The static flag loads the bundled fonts once per process; later rows reuse them.
        static bool fontsLoaded = false;
        if (!fontsLoaded) loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
        fontsLoaded = true;
        AppTheme::apply(*qApp, false);
        FunctionTestWindow w(language, size);
        auto pending = std::make_shared<test::Pending<std::optional<TileAction>>>();
        auto running =
            test::collect(ActionPickerDialog::show(&w.window, w.icons, TileAction::addWord, std::nullopt), pending);
        auto* dialog = w.shown<ActionPickerDialog>();
        QVERIFY(dialog);
        // Once the layouts have settled (a wrapped line asks for its height a round later).
        (void)QTest::qWaitFor([dialog] { return test::textsNotShownWhole(*dialog).isEmpty(); }, 1000);
        const QStringList cut = test::textsNotShownWhole(*dialog);
        // The dialog is closed and its answer awaited before the verdict, so a failing QVERIFY2
        // (which returns from the slot) does not leave the coroutine hanging.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(pending->done);
        // Clears the application's style sheet before asserting, so the look this slot applied
        // does not carry over into later rows or tests even on failure.
        qApp->setStyleSheet(QString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

// Creates the application object and runs every private slot, each _data slot feeding its test.
QTEST_MAIN(TestActionPickerDialog)
#include "test_action_picker_dialog.moc"
