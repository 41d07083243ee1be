/*
 * Tests an EditToolbar placed across the top of a fresh window, over a board store fixture that
 * holds one board and one tile. Each action callback records its name in calls_, and each
 * analytics event lands in a recording client. init rebuilds the store and a ready analytics
 * service before every test, and clears both records. open must then build the window and toolbar,
 * and cleanup destroys the window before the services it was given. Undo and redo run against real
 * tile writes with undo entries, and failures come from a database trigger that aborts tile
 * updates. EditToolbar's static height and colour rules are checked directly.
 */
#include <QtTest>
#include <memory>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "data/services/analytics_service.h"
#include "data/services/undo_redo_service.h"
#include "editor_fit_checks.h"
#include "platform/file_asset_bundle.h"
#include "presentation/board_edit/edit_toolbar.h"
#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/board_edit/editor_toolbar_button.h"
#include "presentation/board_edit/horizontal_overflow_scroller.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;
using tovaka::test::RecordingAnalytics;

// Lets AppLanguage be a QTest data column read back with QFETCH, as
// everyButtonShowsWholeOnADesktop_data needs.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace {

// The only board the fixture creates: every toolbar here is opened on it, and moveTile files its
// undo entry under it.
const QString kBoard = QStringLiteral("board-1");

// The look of the program: its fonts, style and style sheet (the widths of labels depend on them).
void useProgramLook() {
    // Several data rows call this, so the fonts are loaded once per process while the theme is
    // applied on every call.
    static bool loaded = false;
    if (!loaded) loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    loaded = true;
    AppTheme::apply(*qApp, false);
}

// The undo or redo button as drawn, at full strength.
QImage drawnIconButton(ToolbarIconButton* button) {
    // Enabling it with a no-op action and ending the fade at once draws it at full opacity, so two
    // grabs differ only in drawing, not in a fade caught midway.
    button->setAction(true, [] {});
    button->finishFade();
    return button->grab().toImage();
}

}  // namespace

// Every slot runs between init and cleanup, so each starts with tile t1 at column 0 and with empty
// call and event records.
class TestEditToolbar : public QObject {
    Q_OBJECT

    std::unique_ptr<BoardStoreFixture> store_;
    // Lives as long as the test object, unlike analytics_, so its events are cleared in init
    // rather than rebuilt.
    RecordingAnalytics analyticsClient_;
    std::unique_ptr<AnalyticsReadyFlag> ready_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its parent, so only this raw pointer is kept, and it is nulled in
    // cleanup once the window is gone.
    EditToolbar* toolbar_ = nullptr;
    // Action names in the order their callbacks ran, e.g. clicking PDF then Multi-add gives "pdf",
    // "multiAdd".
    QStringList calls_;

    // Builds a new window with the language's locale and layout direction and places the toolbar
    // across its top at full window width. It then sets the inputs and waits until the window is
    // exposed. icons defaults to null; only the tests that measure drawn text or compare icon
    // images pass real icons.
    void open(EditToolbarInputs inputs, QSize windowSize = QSize(1280, 800), AppLanguage language = AppLanguage::en,
              const AppIcons* icons = nullptr) {
        window_ = std::make_unique<QWidget>();
        window_->setLocale(localeFor(language));
        window_->setLayoutDirection(uiDirectionFor(language));
        window_->resize(windowSize);
        // For a name, returns a callback that appends that name to calls_; onPdf, for instance,
        // appends "pdf".
        auto record = [this](const QString& name) { return [this, name] { calls_ << name; }; };
        toolbar_ =
            new EditToolbar(EditToolbarServices{.undo = store_->undo(), .analytics = *analytics_, .icons = icons},
                            EditToolbarActions{.onAi = record("ai"),
                                               .onOrganize = record("organize"),
                                               .onPdf = record("pdf"),
                                               .onSettings = record("settings"),
                                               .onMultiAdd = record("multiAdd"),
                                               .onDynamicRow = record("dynamicRow"),
                                               .onCancelSelection = record("cancel"),
                                               .onToggleSelectAll = record("toggleAll"),
                                               .onDelete = record("delete"),
                                               .onBatchEdit = record("batch"),
                                               .onPreview = record("preview")},
                            window_.get());
        toolbar_->setGeometry(0, 0, windowSize.width(), 140);
        // Inputs are set before the window is shown, so the first content shown already matches
        // them.
        toolbar_->setInputs(inputs);
        window_->show();
        // In a helper, QVERIFY returns only from open; the failure is still recorded against the
        // running test.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Board kBoard on white with every other field at its default, which the first test shows
    // yields normal content.
    static EditToolbarInputs inputs() { return EditToolbarInputs{.boardId = kBoard, .color = QColor(Qt::white)}; }

    // One move of a tile, written with its undo entry as the grid writes it.
    void moveTile() {
        // Reads t1 as currently stored, so successive calls build on each other: the first moves
        // it from column 0 to 1, the second to 2.
        const TileEntity before = *awaitTask(store_->tiles().getTileById(QStringLiteral("t1")));
        const TileEntity after = before.copyWith({.gridColumn = before.gridColumn + 1});
        // The tile update and its undo record are written in one call; this is what gives the
        // toolbar's undo button something to undo.
        awaitTask(store_->tiles().applyTileWrites(TileWrites{.created = {}, .updated = {after}, .deletedIds = {}},
                                                  store_->undo().moveTilesRecord(kBoard, {before}, {after})));
    }

    // Dereferences the result without a check, so t1 must still exist.
    int columnOfT1() { return awaitTask(store_->tiles().getTileById(QStringLiteral("t1")))->gridColumn; }

    // Toasts already dismissing are left out, so one fading away is not counted as shown.
    QStringList shownToasts() const {
        QStringList texts;
        for (ToastView* toast : window_->findChildren<ToastView*>())
            if (!toast->isDismissing()) texts << toast->message();
        return texts;
    }

    // Every write to the tiles fails from now on.
    void failTileWrites() {
        // The trigger aborts every UPDATE on the tiles table with the text "disk full", which the
        // failure test then expects inside the toast.
        awaitTask(store_->db().run<void>([](SqlConnection& c) {
            c.executeScript("CREATE TRIGGER f BEFORE UPDATE ON tiles BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        }));
    }

private slots:
    // The analytics flag is marked ready before the service is built on it.
    void init() {
        store_ = std::make_unique<BoardStoreFixture>();
        store_->addBoard(kBoard);
        store_->addTile(BoardStoreFixture::tile(QStringLiteral("t1"), kBoard));
        ready_ = std::make_unique<AnalyticsReadyFlag>();
        ready_->markReady();
        analytics_ = std::make_unique<AnalyticsService>(analyticsClient_, *ready_);
        // The recording client survives between tests, so events left by the previous test are
        // dropped here.
        analyticsClient_.events.clear();
        calls_.clear();
    }
    // Order matters: the window, and the toolbar it owns, goes before the analytics service and
    // store the toolbar holds references to.
    void cleanup() {
        window_.reset();
        toolbar_ = nullptr;
        analytics_.reset();
        store_.reset();
    }

    // An empty history disables both buttons. One move enables undo, and undoing returns t1 to
    // column 0 with only redo enabled. Redoing puts it back at column 1.
    void undoAndRedoFollowTheHistory() {
        open(inputs());
        QCOMPARE(toolbar_->content(), EditToolbar::Content::normal);
        QVERIFY(!toolbar_->undoButton()->isEnabled());
        QVERIFY(!toolbar_->redoButton()->isEnabled());
        // A disabled button does nothing.
        QTest::mouseClick(toolbar_->undoButton(), Qt::LeftButton);
        QCOMPARE(analyticsClient_.count(QStringLiteral("undo_triggered")), 0);

        moveTile();
        // Polled, since the button state may follow the write only after further events are
        // processed.
        QTRY_VERIFY(toolbar_->undoButton()->isEnabled());
        QTest::mouseClick(toolbar_->undoButton(), Qt::LeftButton);
        QTRY_VERIFY(toolbar_->redoButton()->isEnabled());
        QCOMPARE(columnOfT1(), 0);
        QTRY_VERIFY(!toolbar_->undoButton()->isEnabled());
        QTest::mouseClick(toolbar_->redoButton(), Qt::LeftButton);
        QTRY_VERIFY(toolbar_->undoButton()->isEnabled());
        QCOMPARE(columnOfT1(), 1);
        // Redo reports the same event as undo.
        QTRY_COMPARE(analyticsClient_.count(QStringLiteral("undo_triggered")), 2);
    }

    // A step that fails says so in the UI language ("Error: <text>") and leaves the board and both buttons as
    // they were.
    void aFailedStepIsShownAndChangesNothing_data() {
        // The redo row also switches to a Hebrew locale, so the toast is checked in a second
        // language.
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("undo, English") << true << QLocale(QLocale::English);
        QTest::newRow("redo, Hebrew") << false << QLocale(QLocale::Hebrew);
    }
    void aFailedStepIsShownAndChangesNothing() {
        QFETCH(bool, undoing);
        QFETCH(QLocale, locale);
        open(inputs());
        // The expected text is read from the toolbar's own localizations, so both follow the
        // locale set here rather than the one open set.
        window_->setLocale(locale);
        moveTile();
        // For the redo row, one undo is run and awaited first so there is something to redo; it is
        // the single undo_triggered event that row expects.
        if (!undoing) awaitTask(toolbar_->undo());
        ToolbarIconButton* button = undoing ? toolbar_->undoButton() : toolbar_->redoButton();
        QTRY_VERIFY(button->isEnabled());
        // 1 in the undo row (after the move), 0 in the redo row (after the undo).
        const int column = columnOfT1();
        failTileWrites();

        // Clicks through the window at the button's centre instead of sending the click straight
        // to the widget.
        test::Finger finger(*window_);
        finger.click(test::centreInWindow(*button));
        QTRY_COMPARE(shownToasts().size(), 1);
        // The catalogue's text around the failure's own words.
        const QStringList around =
            AppLocalizations::of(toolbar_).text(MessageId::homeError, {QString(QChar(1))}).split(QChar(1));
        const QString shown = shownToasts().first();
        QVERIFY2(shown.startsWith(around.first()) && shown.endsWith(around.last()), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("disk full")), qPrintable(shown));
        QCOMPARE(columnOfT1(), column);
        // The buttons keep their state from before the click: the undo row still has undo on and
        // redo off, the redo row the reverse.
        QVERIFY(toolbar_->undoButton()->isEnabled() == undoing);
        QVERIFY(toolbar_->redoButton()->isEnabled() == !undoing);
        // The failed step adds no event: the undo row stays at 0 and the redo row at the 1 from
        // its earlier undo.
        QCOMPARE(analyticsClient_.count(QStringLiteral("undo_triggered")), undoing ? 0 : 1);
    }

    // Two moves put t1 at column 2. Two undos are then started without waiting between them; only
    // one is applied, leaving column 1, yet both are counted.
    void aSecondUndoWhileOneRunsAppliesNothingButIsReported() {
        open(inputs());
        moveTile();
        moveTile();
        auto first = toolbar_->undo();
        auto second = toolbar_->undo();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(columnOfT1(), 1);
        QCOMPARE(analyticsClient_.count(QStringLiteral("undo_triggered")), 2);
    }

    void contentFollowsTheInputs_data() {
        QTest::addColumn<bool>("isProtected");
        QTest::addColumn<bool>("multiSelect");
        QTest::addColumn<bool>("preview");
        // The content travels as an int, so the Content enum needs no meta-type registration.
        QTest::addColumn<int>("content");
        QTest::newRow("normal") << false << false << false << int(EditToolbar::Content::normal);
        QTest::newRow("selecting") << false << true << false << int(EditToolbar::Content::multiSelect);
        QTest::newRow("protected") << true << false << false << int(EditToolbar::Content::protectedBoard);
        QTest::newRow("protected wins over selecting, workspace")
            << true << true << true << int(EditToolbar::Content::protectedBoard);
    }
    void contentFollowsTheInputs() {
        QFETCH(bool, isProtected);
        QFETCH(bool, multiSelect);
        QFETCH(bool, preview);
        QFETCH(int, content);
        EditToolbarInputs in = inputs();
        in.isProtected = isProtected;
        in.multiSelect = multiSelect;
        in.hasPreview = preview;
        open(in);
        QCOMPARE(int(toolbar_->content()), content);
        const bool normal = content == int(EditToolbar::Content::normal);
        // Undo, Redo, AI, Organize, Multi-add and Board settings exist only in the normal content.
        for (QWidget* w :
             {static_cast<QWidget*>(toolbar_->undoButton()), static_cast<QWidget*>(toolbar_->redoButton()),
              static_cast<QWidget*>(toolbar_->aiButton()), static_cast<QWidget*>(toolbar_->organizeButton()),
              static_cast<QWidget*>(toolbar_->multiAddButton()), toolbar_->settingsButton()})
            QCOMPARE(w->isVisible(), normal);
        QCOMPARE(toolbar_->selectionToolbar()->isVisible(), content == int(EditToolbar::Content::multiSelect));
        // A protected board still shows working dynamic-row and PDF buttons, and shows preview
        // only when hasPreview is set.
        if (content == int(EditToolbar::Content::protectedBoard)) {
            QVERIFY(toolbar_->dynamicRowButton()->isVisible());
            QVERIFY(toolbar_->pdfButton()->isVisible());
            QCOMPARE(toolbar_->previewButton()->isVisible(), preview);
            QTest::mouseClick(toolbar_->dynamicRowButton(), Qt::LeftButton);
            QTest::mouseClick(toolbar_->pdfButton(), Qt::LeftButton);
            QCOMPARE(calls_, (QStringList{QStringLiteral("dynamicRow"), QStringLiteral("pdf")}));
        }
    }

    // With the row wide enough to show everything, each button runs its own callback once, so
    // calls_ follows the click order.
    void buttonsRunTheScreensOperations() {
        EditToolbarInputs in = inputs();
        in.hasPreview = true;
        // Wide enough for the whole row.
        open(in, QSize(2400, 800));
        QTest::mouseClick(toolbar_->aiButton(), Qt::LeftButton);
        QTest::mouseClick(toolbar_->organizeButton(), Qt::LeftButton);
        for (QWidget* w :
             {static_cast<QWidget*>(toolbar_->pdfButton()), static_cast<QWidget*>(toolbar_->multiAddButton()),
              static_cast<QWidget*>(toolbar_->dynamicRowButton()), static_cast<QWidget*>(toolbar_->previewButton()),
              toolbar_->settingsButton()})
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(calls_, (QStringList{QStringLiteral("ai"), QStringLiteral("organize"), QStringLiteral("pdf"),
                                      QStringLiteral("multiAdd"), QStringLiteral("dynamicRow"),
                                      QStringLiteral("preview"), QStringLiteral("settings")}));
    }

    // The row scrolls under a mouse wheel and under a finger drawn across it from a button, which runs nothing.
    void aNarrowWindowScrollsTheRowAndKeepsBoardSettingsInPlace_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("wheel") << false;
        QTest::newRow("finger from the AI button") << true;
    }
    void aNarrowWindowScrollsTheRowAndKeepsBoardSettingsInPlace() {
        QFETCH(bool, touch);
        // At 700 pixels the row no longer fits, so some buttons start hidden after its end.
        open(inputs(), QSize(700, 800));
        toolbar_->resize(700, 140);
        HorizontalOverflowScroller* scroller = toolbar_->scroller();
        QTRY_VERIFY(scroller->hiddenAfter());
        // Recorded to show that scrolling the row leaves the settings button where it was.
        const QRect settingsBefore = toolbar_->settingsButton()->geometry();
        if (touch) {
            const QPoint from = test::centreInWindow(*toolbar_->aiButton());
            // The drag must start on the AI button to show that a drag beginning on a button
            // scrolls instead of running it.
            QCOMPARE(window_->childAt(from), toolbar_->aiButton());
            test::TouchFinger finger(*window_);
            finger.press(from);
            finger.glide(from, from - QPoint(200, 0));
            finger.release(from - QPoint(200, 0));
        } else {
            // Four notches of -120 each, all over the row's centre.
            for (int notch = 0; notch < 4; ++notch) test::wheel(*window_, test::centreInWindow(*scroller), -120);
        }
        QTRY_VERIFY(scroller->hiddenBefore());
        QCOMPARE(toolbar_->settingsButton()->geometry(), settingsBefore);
        // Neither gesture ran any button's callback.
        QVERIFY(calls_.isEmpty());
    }

    void dynamicRowIsHighlightedExactlyWhileOn() {
        EditToolbarInputs in = inputs();
        in.dynamicRowOn = true;
        open(in);
        // While on, the foreground is exactly the light palette's primary colour; after setInputs
        // turns it off the colour differs immediately, with no wait.
        const QColor accent = AppPalette::light().primary;
        QCOMPARE(toolbar_->dynamicRowButton()->foregroundColor(), accent);
        in.dynamicRowOn = false;
        toolbar_->setInputs(in);
        QVERIFY(toolbar_->dynamicRowButton()->foregroundColor() != accent);
    }

    // A 400-pixel-wide window gets the phone layout: settings becomes the object named
    // toolbar-settings-icon, and the surface has no minimum height.
    void phonesGetAnIconForBoardSettingsAndNoMinimumHeight() {
        open(inputs(), QSize(400, 800));
        QCOMPARE(toolbar_->settingsButton()->objectName(), QStringLiteral("toolbar-settings-icon"));
        QCOMPARE(toolbar_->surface()->minHeight(), 0);
    }

    // Phones get 0 in any mode; tablets get 76 for word only and 120 whenever pictures are shown.
    void minimumHeight_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << true << int(ReadingLineDisplayMode::pictureAndWord) << 0;
        QTest::newRow("tablet, word only") << false << int(ReadingLineDisplayMode::wordOnly) << 76;
        QTest::newRow("tablet, pictures") << false << int(ReadingLineDisplayMode::pictureAndWord) << 120;
        QTest::newRow("tablet, pictures only") << false << int(ReadingLineDisplayMode::pictureOnly) << 120;
    }
    void minimumHeight() {
        QFETCH(bool, phone);
        QFETCH(int, mode);
        QFETCH(int, height);
        QCOMPARE(EditToolbar::minHeightFor(phone, ReadingLineDisplayMode(mode)), height);
    }

    // In the program's look, every editing button shows whole in a desktop's window in each language, without
    // scrolling: the settings button gives up its label where it would leave them too little room (Arabic), and
    // keeps it where the room is there.
    void everyButtonShowsWholeOnADesktop_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<bool>("labelledSettings");
        QTest::newRow("he") << AppLanguage::he << true;
        QTest::newRow("en") << AppLanguage::en << true;
        QTest::newRow("ar") << AppLanguage::ar << false;
    }
    void everyButtonShowsWholeOnADesktop() {
        QFETCH(AppLanguage, language);
        QFETCH(bool, labelledSettings);
        // Real fonts and the style sheet set the label widths that are measured here.
        useProgramLook();
        FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
        AppIcons icons{assets};
        open(inputs(), QSize(1280, 800), language, &icons);
        // Lets layout settle before the texts are measured.
        QCoreApplication::processEvents();
        // Lists every text drawn clipped; an empty list means each label shows whole.
        const QStringList cut = test::textsNotShownWhole(*toolbar_);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        // Neither end is hidden, so the whole row fits without scrolling.
        QVERIFY(!toolbar_->scroller()->hiddenBefore());
        QVERIFY(!toolbar_->scroller()->hiddenAfter());
        // A labelled settings button is an EditorToolbarButton; otherwise it is some other widget.
        QCOMPARE(qobject_cast<EditorToolbarButton*>(toolbar_->settingsButton()) != nullptr, labelledSettings);
        // The same window in English again: the label comes back.
        window_->setLocale(localeFor(AppLanguage::en));
        // Both locale and direction are changed, just as open sets them.
        window_->setLayoutDirection(Qt::LeftToRight);
        QTRY_VERIFY(qobject_cast<EditorToolbarButton*>(toolbar_->settingsButton()));
    }

    // Undo and redo point back and forward along the reading line: in a right-to-left toolbar each is drawn as the
    // mirror image of its left-to-right drawing.
    void undoAndRedoPointTheWayTheToolbarReads() {
        FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
        AppIcons icons{assets};
        open(inputs(), QSize(1280, 800), AppLanguage::en, &icons);
        const QImage undoLeftToRight = drawnIconButton(toolbar_->undoButton());
        const QImage redoLeftToRight = drawnIconButton(toolbar_->redoButton());
        // Only the direction changes and the locale stays English, so any mirroring follows the
        // layout direction.
        window_->setLayoutDirection(Qt::RightToLeft);
        // Lets the buttons take up the new direction before they are drawn again.
        QCoreApplication::processEvents();
        QVERIFY(test::isMirrorOf(drawnIconButton(toolbar_->undoButton()), undoLeftToRight));
        QVERIFY(test::isMirrorOf(drawnIconButton(toolbar_->redoButton()), redoLeftToRight));
    }

    void surfaceColour_data() {
        QTest::addColumn<QColor>("board");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QColor>("expected");
        // White shaded 5 % toward black; black lightened 8 % toward white; high contrast takes the card colour.
        QTest::newRow("light") << QColor(255, 255, 255) << false << QColor(242, 242, 242);
        QTest::newRow("dark") << QColor(0, 0, 0) << false << QColor(20, 20, 20);
        QTest::newRow("high contrast") << QColor(255, 255, 255) << true << QColor(26, 26, 26);
    }
    void surfaceColour() {
        QFETCH(QColor, board);
        QFETCH(bool, highContrast);
        QFETCH(QColor, expected);
        // The high-contrast palette's card colour is passed in; it is what the high-contrast row
        // expects back.
        const QColor got = EditToolbar::surfaceColorFor(board, highContrast, AppPalette::highContrast().card);
        // Each channel may be off by one to allow for rounding: 255 × 0.95 = 242.25 and 255 × 0.08
        // = 20.4.
        QVERIFY2(std::abs(got.red() - expected.red()) <= 1 && std::abs(got.green() - expected.green()) <= 1 &&
                     std::abs(got.blue() - expected.blue()) <= 1,
                 qPrintable(got.name()));
    }
};

// Creates the application object the tests rely on, including the qApp used in useProgramLook.
QTEST_MAIN(TestEditToolbar)
#include "test_edit_toolbar.moc"
