/*
 * Exercises the board settings list and panel against a test board store, checking what each
 * control stores, which undo entries and analytics events it leaves, and what the list shows
 * afterwards. Each test builds a Fixture that seeds one board with chosen column counts and five
 * rows, and wires real DAOs, undo service, user settings and analytics around a recording client.
 * Tests drive controls through helpers: release for sliders, resetButton clicks and swatch or
 * checkbox clicks. They then read back the stored board, the undo_entries table and the recorded
 * event settings. QTRY macros poll because writes and list refreshes complete asynchronously.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/utils/neutral_text_language.h"
#include "data/database/daos/board_dao.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/daos/undo_dao.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "data/services/undo_redo_service.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/board_settings/board_settings_list.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/board_settings/opening_board_section.h"
#include "presentation/board_settings/translate_board_section.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_help_bubble.h"
#include "support/fake_uuid_generator.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Id of the single board every Fixture creates; panels, stored() and undo calls all address it.
const QString kBoard = QStringLiteral("b");

// Keeps, in arrival order, only the "setting" property of board_settings_changed events, so tests
// can check which field each change named and that failed writes add nothing; an event without
// that property adds an empty string.
class Analytics : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        if (event == QLatin1String("board_settings_changed"))
            settings << QString::fromStdString(properties.value("setting", std::string()));
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}
    QStringList settings;
};

struct Fixture {
    // columns and visible seed gridColumns and visibleColumns, while gridRows is always 5;
    // analytics is marked ready and user settings are loaded before the board is stored.
    explicit Fixture(int columns = 6, int visible = 0) {
        ready.markReady();
        settings.start();
        QTRY_VERIFY(settings.isLoaded());
        BoardEntity board = BoardStoreFixture::board(kBoard, QStringLiteral("Lunch"));
        board.gridColumns = columns;
        board.visibleColumns = visible;
        board.gridRows = 5;
        awaitTask(store.boards().createBoard(board));
    }

    // pushBoard only records the pushed id, so tests can tell which close pushes; the lambda
    // captures this, so the Fixture must outlive any panel or list built from these services.
    BoardSettingsPanelServices services() {
        return BoardSettingsPanelServices{
            .boards = store.boards(),
            .settings = settings,
            .defaultBoard = defaultBoard,
            .helpBubble = bubble,
            .icons = nullptr,
            .edit = BoardSettingsEditServices{
                .undo = undo,
                .analytics = analytics,
                .neutralText = neutral,
                .pushBoard = [this](QString id) { pushed << id; },
                .syncSwitch = std::nullopt,
                .translation = TranslateBoardServices{.tiles = store.tiles(), .translate = {}, .write = {}},
            }};
    }

    BoardSettingsPanel& open(bool openingBoardOnly = false) {
        // Assigning to the unique_ptr destroys any panel from an earlier open before the new one
        // is kept.
        panel = std::make_unique<BoardSettingsPanel>(services(), kBoard, openingBoardOnly);
        // English locale, so the label texts compared by the tests are the English ones.
        panel->setLocale(QLocale(QLocale::English));
        panel->resize(460, 700);
        panel->show();
        return *panel;
    }
    BoardSettingsList& list() {
        if (!panel) open();
        // QTRY_VERIFY returns from its enclosing function on failure, so it sits in a void lambda
        // because list() returns a reference.
        [&] { QTRY_VERIFY(panel->list()); }();
        return *panel->list();
    }
    BoardEntity stored() { return *awaitTask(store.boards().getBoardById(kBoard)); }
    // The number of undo entries, then the kind of the newest.
    QStringList kinds() {
        // Returns {count} when the table is empty, else {count, newest action_type}; for example
        // one column change yields {"1", "updateBoard"}. COUNT(*) comes back as qint64, and an
        // empty result gives no QString, so the kind is then left out.
        return awaitTask(store.db().run<QStringList>([](SqlConnection& c) {
            QStringList out{QString::number(std::get<qint64>(c.scalar("SELECT COUNT(*) FROM undo_entries", {})))};
            const SqlValue kind =
                c.scalar("SELECT action_type FROM undo_entries ORDER BY sequence_number DESC LIMIT 1", {});
            if (const auto* text = std::get_if<QString>(&kind)) out << *text;
            return out;
        }));
    }
    // Waits until the list shows the stored board again.
    void settle() {
        // Comparing updatedAt makes the next control act on the refreshed board rather than a
        // stale copy the list still holds.
        const BoardEntity s = stored();
        QTRY_COMPARE(list().board().updatedAt, s.updatedAt);
    }

    BoardStoreFixture store;
    FakeUuidGenerator uuids;
    // The undo service gets its own DAOs over the same database and clock as the store, so its
    // entries and board writes are the ones kinds() and stored() read.
    UndoDao undoDao{&store.db()};
    TileDao tileDao{&store.db(), store.clock()};
    BoardDao boardDao{&store.db(), store.clock()};
    UndoRedoService undo{undoDao, tileDao, boardDao, store.clock(), uuids};
    // Shared by the settings state and the default board service, so an opening-board choice can
    // be read straight from it.
    MemoryUserSettingsRepository settingsRepository;
    UserSettingsState settings{settingsRepository};
    Analytics client;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{client, ready};
    DefaultBoardService defaultBoard{settingsRepository, analytics};
    FakeHelpBubble bubble;
    NeutralTextLanguage neutral;
    QStringList pushed;
    // Declared last, so it is destroyed first, before the services it was given.
    std::unique_ptr<BoardSettingsPanel> panel;
};

// Slider positions count from the row's minimum: value 7 with min 1 is position 6, and visible
// columns use min 2. Pressing, moving and releasing mimics a drag that ends at that position.
void release(LiveIntSlider* slider, int value, int min) {
    QSlider* s = slider->slider();
    s->setSliderDown(true);
    s->setSliderPosition(value - min);
    s->setSliderDown(false);
}

// Collects the message of every ToastView in the application that is not dismissing.
QStringList toasts() {
    QStringList texts;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget); toast && !toast->isDismissing()) texts << toast->message();
    return texts;
}

LiveIntSlider* sliderOf(BoardSettingsList& list, const char* setting) {
    return list.row(QString::fromLatin1(setting))->findChild<LiveIntSlider*>();
}

}  // namespace

class TestBoardSettingsList : public QObject {
    Q_OBJECT

private slots:
    // For 2 columns the row is hidden. Otherwise the upper bound is the column count capped at 8,
    // and a visible count of 0 or at least the columns reads as all columns with "(no scrolling)";
    // e.g. 4 columns with visible 9 shows 4.
    void visibleColumnsRowFollowsTheColumns_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visible");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("max");
        QTest::addColumn<double>("value");
        QTest::newRow("2 columns") << 2 << 0 << false << QString() << 0 << 0.0;
        QTest::newRow("3 columns") << 3 << 0 << true << "Visible columns: 3 (no scrolling)" << 3 << 3.0;
        QTest::newRow("12 of 12") << 12 << 0 << true << "Visible columns: 12 (no scrolling)" << 8 << 8.0;
        QTest::newRow("5 of 10") << 10 << 5 << true << "Visible columns: 5" << 8 << 5.0;
        QTest::newRow("all of 4 by a large count") << 4 << 9 << true << "Visible columns: 4 (no scrolling)" << 4 << 4.0;
    }
    void visibleColumnsRowFollowsTheColumns() {
        QFETCH(int, columns);
        QFETCH(int, visible);
        QFETCH(bool, shown);
        QFETCH(QString, label);
        QFETCH(int, max);
        QFETCH(double, value);
        Fixture f(columns, visible);
        BoardSettingsList& list = f.list();
        SettingsRow* row = list.row(QStringLiteral("visibleColumns"));
        QCOMPARE(row->isVisibleTo(&list), shown);
        if (!shown) return;
        QCOMPARE(row->label()->text(), label);
        LiveIntSlider* slider = sliderOf(list, "visibleColumns");
        // The slider counts steps from 2, so its maximum is max - 2: 12 columns gives 8 - 2 = 6,
        // and 3 columns gives 1.
        QCOMPARE(slider->slider()->maximum(), std::max(1, max - 2));  // steps between 2 and the maximum
        QCOMPARE(slider->shownValue(), value);
    }

    // Each change writes the board once and records exactly one "updateBoard" entry and one event.
    void columnChoicesKeepTheVisibleColumnsConsistent_data() {
        // Rows trace the stored pairs: dropping 6/4 to 3 columns stores 3/3, raising it to 10
        // keeps 4 visible, and resetting 10/8 stores 6/0 while 10/5 keeps 5. Choosing a visible
        // count equal to the columns (5 of 5) stores 0.
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("storedColumns");
        QTest::addColumn<int>("storedVisible");
        QTest::addColumn<QString>("setting");
        QTest::newRow("3 of 6/4") << 6 << 4 << "columns" << 3 << 3 << 3 << "gridColumns";
        QTest::newRow("10 of 6/4") << 6 << 4 << "columns" << 10 << 10 << 4 << "gridColumns";
        QTest::newRow("reset 10/8") << 10 << 8 << "reset columns" << 0 << 6 << 0 << "gridColumns";
        QTest::newRow("reset 10/5") << 10 << 5 << "reset columns" << 0 << 6 << 5 << "gridColumns";
        QTest::newRow("visible 8 of 12") << 12 << 0 << "visible" << 8 << 12 << 8 << "visibleColumns";
        QTest::newRow("reset visible") << 12 << 8 << "reset visible" << 0 << 12 << 0 << "visibleColumns";
        QTest::newRow("visible = columns") << 5 << 3 << "visible" << 5 << 5 << 0 << "visibleColumns";
    }
    void columnChoicesKeepTheVisibleColumnsConsistent() {
        QFETCH(int, columns);
        QFETCH(int, visible);
        QFETCH(QString, action);
        QFETCH(int, value);
        QFETCH(int, storedColumns);
        QFETCH(int, storedVisible);
        QFETCH(QString, setting);
        Fixture f(columns, visible);
        BoardSettingsList& list = f.list();
        if (action == QLatin1String("columns")) release(sliderOf(list, "gridColumns"), value, 1);
        if (action == QLatin1String("visible")) release(sliderOf(list, "visibleColumns"), value, 2);
        if (action == QLatin1String("reset columns")) list.row(QStringLiteral("gridColumns"))->resetButton()->click();
        if (action == QLatin1String("reset visible"))
            list.row(QStringLiteral("visibleColumns"))->resetButton()->click();
        // Waiting for exactly one event also waits for the write to finish, and fails if the
        // change produced a second event.
        QTRY_COMPARE(f.client.settings, QStringList{setting});
        const BoardEntity b = f.stored();
        QCOMPARE(b.gridColumns, storedColumns);
        QCOMPARE(b.visibleColumns, storedVisible);
        QCOMPARE(f.kinds(), QStringList({QStringLiteral("1"), QStringLiteral("updateBoard")}));
    }

    // A single undo must bring back both gridColumns and visibleColumns, since one column change
    // wrote both.
    void undoOfAColumnChangeRestoresBothCounts() {
        Fixture f(6, 4);
        release(sliderOf(f.list(), "gridColumns"), 3, 1);
        QTRY_COMPARE(f.kinds().first(), QStringLiteral("1"));
        QCOMPARE(f.stored().gridColumns, 3);
        QCOMPARE(f.stored().visibleColumns, 3);
        QVERIFY(awaitTask(f.undo.undo(kBoard)));
        QCOMPARE(f.stored().gridColumns, 6);
        QCOMPARE(f.stored().visibleColumns, 4);
        QTRY_COMPARE(f.list().board().gridColumns, 6);
        QCOMPARE(f.list().row(QStringLiteral("gridColumns"))->label()->text(), QStringLiteral("Number of columns: 6"));
    }

    // The reset button is disabled while rows hold the stored 5 and enabled after a change;
    // resetting writes 5 again and sends a second gridRows event.
    void resetButtonsFollowTheStoredValues() {
        Fixture f;
        BoardSettingsList& list = f.list();
        QToolButton* rowsReset = list.row(QStringLiteral("gridRows"))->resetButton();
        QVERIFY(!rowsReset->isEnabled());
        release(sliderOf(list, "gridRows"), 7, 1);
        QTRY_VERIFY(rowsReset->isEnabled());
        QCOMPARE(list.row(QStringLiteral("gridRows"))->label()->text(), QStringLiteral("Number of rows: 7"));
        rowsReset->click();
        QTRY_VERIFY(!rowsReset->isEnabled());
        QCOMPARE(f.stored().gridRows, 5);
        QCOMPARE(f.client.settings, QStringList({QStringLiteral("gridRows"), QStringLiteral("gridRows")}));
    }

    // Labels round to one decimal, so 2.25 reads 2.3; only a scale other than 1.0 enables reset,
    // which writes 1.0 back.
    void scaleLabelsShowOneDecimal_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("1.0") << 1.0 << "Text size: 1.0×" << true;
        QTest::newRow("2.25") << 2.25 << "Text size: 2.3×" << false;
        QTest::newRow("0.3") << 0.3 << "Text size: 0.3×" << false;
    }
    void scaleLabelsShowOneDecimal() {
        QFETCH(double, stored);
        QFETCH(QString, label);
        QFETCH(bool, isDefault);
        Fixture f;
        // The board is changed in the store, not through the list, so the QTRY below also waits
        // for the list to pick it up.
        awaitTask(f.store.boards().updateBoard(f.stored().copyWith({.defaultTextScale = stored})));
        SettingsRow* row = f.list().row(QStringLiteral("defaultTextScale"));
        QTRY_COMPARE(row->label()->text(), label);
        QCOMPARE(row->resetButton()->isEnabled(), !isDefault);
        if (isDefault) return;
        row->resetButton()->click();
        QTRY_COMPARE(f.stored().defaultTextScale, 1.0);
    }

    // Every other control writes its own field, named in the event.
    void eachControlWritesItsField() {
        Fixture f;
        BoardSettingsList& list = f.list();
        list.backgroundPicker()->swatch(12)->click();
        QTRY_COMPARE(f.stored().backgroundColor, QStringLiteral("#37474F"));
        f.settle();
        list.row(QStringLiteral("showReadingLine"))->findChild<QCheckBox*>()->click();
        QTRY_VERIFY(!f.stored().showReadingLine);
        f.settle();
        QVERIFY(!list.row(QStringLiteral("showReadingLine"))->findChild<QCheckBox*>()->isChecked());
        list.row(QStringLiteral("tileDisplayMode"))->findChild<SegmentedChoice*>()->button(2)->click();
        QTRY_COMPARE(f.stored().tileDisplayMode, TileDisplayMode::pictureOnly);
        f.settle();
        list.row(QStringLiteral("readingLinePosition"))->findChild<SegmentedChoice*>()->button(1)->click();
        QTRY_COMPARE(f.stored().readingLinePosition, ReadingLinePosition::bottom);
        f.settle();
        list.nameField()->setText(QStringLiteral(" Dinner "));
        // The name is committed on returnPressed, not on setText.
        emit list.nameField()->returnPressed();
        QTRY_COMPARE(f.stored().name, QStringLiteral("Dinner"));
        QCOMPARE(f.client.settings,
                 QStringList({"backgroundColor", "showReadingLine", "tileDisplayMode", "readingLinePosition", "name"}));
        QCOMPARE(f.kinds().first(), QStringLiteral("5"));
    }

    // A write that fails is shown, and leaves neither an undo entry nor an event behind.
    void aFailedWriteIsShownAndRecordsNothing() {
        Fixture f;
        BoardSettingsList& list = f.list();
        // The trigger aborts every UPDATE on boards with 'disk full', which the error toast must
        // carry after its "Error: " prefix.
        awaitTask(f.store.db().run<void>([](SqlConnection& c) {
            c.executeScript("CREATE TRIGGER f BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        }));
        release(sliderOf(list, "gridRows"), 7, 1);
        const auto shown = [] {
            for (const QString& text : toasts())
                if (text.startsWith(QLatin1String("Error: ")) && text.contains(QLatin1String("disk full"))) return true;
            return false;
        };
        QTRY_VERIFY(shown());
        QCOMPARE(f.stored().gridRows, 5);
        QCOMPARE(f.kinds().first(), QStringLiteral("0"));
        QVERIFY(f.client.settings.isEmpty());
        QCOMPARE(list.row(QStringLiteral("gridRows"))->label()->text(), QStringLiteral("Number of rows: 5"));
    }

    // The board and its undo entry land together: when the entry cannot be stored, the board keeps its value.
    void aChangeWhoseEntryFailsIsNotStored() {
        Fixture f;
        BoardSettingsList& list = f.list();
        // This trigger aborts each insert into undo_entries instead, so the board update itself
        // would succeed on its own.
        awaitTask(f.store.db().run<void>([](SqlConnection& c) {
            c.executeScript(
                "CREATE TRIGGER f BEFORE INSERT ON undo_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        }));
        const BoardEntity before = f.stored();
        // Advancing the clock means any stored write would carry a newer updatedAt, so an
        // unchanged updatedAt shows nothing was written.
        f.store.clock().advanceSeconds(60);
        release(sliderOf(list, "gridRows"), 7, 1);
        const auto shown = [] {
            for (const QString& text : toasts())
                if (text.startsWith(QLatin1String("Error: ")) && text.contains(QLatin1String("disk full"))) return true;
            return false;
        };
        QTRY_VERIFY(shown());
        QCOMPARE(f.stored().gridRows, 5);
        QCOMPARE(f.stored().updatedAt, before.updatedAt);
        QCOMPARE(f.kinds().first(), QStringLiteral("0"));
        QVERIFY(f.client.settings.isEmpty());
        QCOMPARE(list.row(QStringLiteral("gridRows"))->label()->text(), QStringLiteral("Number of rows: 5"));
    }

    // A locked board, a "tovaka_pack" description, or the remote roles builtin, received and
    // inspect remove the translate section; an own board or the managed role keeps it.
    void protectedBoardsHaveNoTranslation_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("translatable");
        QTest::newRow("own") << false << QString() << QString() << true;
        QTest::newRow("managed") << false << QString() << "managed" << true;
        QTest::newRow("locked") << true << QString() << QString() << false;
        QTest::newRow("pack") << false << "tovaka_pack" << QString() << false;
        QTest::newRow("built-in") << false << QString() << "builtin" << false;
        QTest::newRow("received") << false << QString() << "received" << false;
        QTest::newRow("inspected") << false << QString() << "inspect" << false;
    }
    void protectedBoardsHaveNoTranslation() {
        QFETCH(bool, locked);
        QFETCH(QString, description);
        QFETCH(QString, role);
        QFETCH(bool, translatable);
        Fixture f;
        BoardEntity board = f.stored();
        board.isLocked = locked;
        if (!description.isEmpty()) board.description = description;
        if (!role.isEmpty()) board.remoteRole = role;
        // The list is built from the modified copy, which is never stored, so only the passed
        // entity decides what it shows.
        BoardSettingsList list(f.services(), board);
        list.show();
        QCOMPARE(list.translateSection() != nullptr, translatable);
        // The rest of the list is there either way.
        QVERIFY(list.row(QStringLiteral("readingLineDisplayMode"))->isVisibleTo(&list));
        QVERIFY(list.openingBoardSection()->isVisibleTo(&list));
    }

    // The close button of the full list asks for one push; the home's opening-board form pushes nothing.
    void closingPushesOnlyTheFullList() {
        Fixture f;
        BoardSettingsPanel& full = f.open(false);
        QTRY_COMPARE(full.state(), BoardSettingsPanel::State::shown);
        QSignalSpy closed(&full, &BoardSettingsPanel::closeRequested);
        full.findChild<QToolButton*>(QStringLiteral("board-settings-close"))->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(f.pushed, QStringList{kBoard});

        f.pushed.clear();
        // Opening again replaces the first panel, so spies and pointers from it must not be used
        // after this.
        BoardSettingsPanel& home = f.open(true);
        QTRY_COMPARE(home.state(), BoardSettingsPanel::State::shown);
        QVERIFY(!home.list());
        QCOMPARE(home.findChildren<QCheckBox*>().size(), 1);
        QSignalSpy homeClosed(&home, &BoardSettingsPanel::closeRequested);
        home.findChild<QToolButton*>(QStringLiteral("board-settings-close"))->click();
        QCOMPARE(homeClosed.size(), 1);
        QVERIFY(f.pushed.isEmpty());
    }

    // The opening board moves from "a" to kBoard through user settings only, so no
    // board_settings_changed event and no undo entry appear.
    void theOpeningBoardSwitchMovesTheChoice() {
        Fixture f;
        f.store.addBoard(QStringLiteral("a"), QStringLiteral("A"));
        awaitTask(f.defaultBoard.setDefault(QStringLiteral("a"), QStringLiteral("app_settings")));
        BoardSettingsPanel& panel = f.open();
        QTRY_VERIFY(panel.list());
        QCheckBox* toggle = panel.openingBoardSwitch();
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QTRY_VERIFY(toggle->isChecked());
        QCOMPARE(awaitTask(f.settingsRepository.getSettings()).defaultBoardId, std::optional<QString>(kBoard));
        QVERIFY(f.client.settings.isEmpty());  // not a board setting
        QCOMPARE(f.kinds().first(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestBoardSettingsList)
#include "test_board_settings_list.moc"
