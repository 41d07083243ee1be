/*
 * Exercises TargetBoardPicker, which chooses the board a tile opens, over a real app harness:
 * which rows it lists, how search filters them, the TargetBoardChange values it reports and how
 * creating a board from it stores one. rows() returns a flat list of row keys ("section:<title>",
 * "board:<id>", "empty", "error", "create") that tests compare whole, so order is checked too.
 * PickerFixture builds the providers and bootstraps auth before any board is added. open()
 * installs an onChanged that appends every change, so a test can read the full sequence of
 * reports. The last test checks the free function receivedSectionTitle without opening a picker.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/tile_repository.h"
#include "function_test_window.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/target_board_picker.h"
#include "support/app_harness.h"
#include "support/await_task.h"

using namespace tovaka;
using test::AppHarness;
using test::FunctionTestWindow;

namespace {

// Every board shares one fixed timestamp, so only name and sortOrder tell them apart.
BoardEntity board(const QString& id, const QString& name, int sortOrder) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
    return BoardEntity{.id = id, .name = name, .sortOrder = sortOrder, .createdAt = at, .updatedAt = at};
}

// Turns a board into one of a patient's workspace: the role "managed" plus the patient's user id;
// every such board gets the same counterpart email, which a board created in the workspace is
// expected to carry as well.
BoardEntity managed(BoardEntity b, const QString& recipient) {
    b.remoteRole = QStringLiteral("managed");
    b.remoteCounterpartUserId = recipient;
    b.remoteCounterpartEmail = QStringLiteral("kid@example.org");
    return b;
}

struct PickerFixture {
    PickerFixture() {
        p = &h.build();
        test::awaitTask(p->auth().bootstrap());
    }

    void add(const BoardEntity& b) { test::awaitTask(p->boards().createBoard(b)); }

    // patients is left null; uuids and clock come from the harness, so the id a new board gets can
    // be predicted with FakeUuidGenerator::nth.
    TargetBoardPickerServices services() {
        return TargetBoardPickerServices{
            .boards = p->boards(),
            .lists = p->home().lists(),
            .search = p->home().search(),
            .received = p->receivedBoards(),
            .controllerLabels = p->home().controllerLabels(),
            .auth = p->auth(),
            .patients = nullptr,
            .neutral = p->neutralTextLanguage(),
            .uuids = h.uuids,
            .clock = h.clock,
            .icons = w.icons,
        };
    }

    TargetBoardPicker* open(TargetBoardPickerArgs args) {
        // Replaces any onChanged the caller set, so every change the picker reports lands in
        // changes.
        args.onChanged = [this](const TargetBoardChange& change) { changes.append(change); };
        // The show task is kept in running; the picker removes itself after a choice, which tests
        // detect by it no longer being a child of the window.
        running = TargetBoardPicker::show(&w.window, services(), std::move(args));
        return w.shown<TargetBoardPicker>();
    }

    // Answers the name question of "Create a new board".
    void createNamed(TargetBoardPicker* picker, const QString& name) {
        // The create row opens a name question; QVERIFY in this void helper returns only from the
        // helper, so the calling test goes on and fails at its own later checks.
        picker->createRow()->click();
        auto* field = w.shown<QLineEdit>(QStringLiteral("targetBoardName"));
        QVERIFY(field);
        QTest::keyClicks(field, name);
        w.window.findChild<QPushButton*>(QStringLiteral("targetBoardNameCreate"))->click();
    }

    AppHarness h;
    AppProviders* p = nullptr;
    FunctionTestWindow w;
    QList<TargetBoardChange> changes;
    QCoro::Task<void> running;
};

}  // namespace

class TestTargetBoardPicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The edited board and folders never show; one character filters nothing; from two on the sections are
    // filtered by name or by a tile's word, and an empty result says so.
    void sectionsAndSearch() {
        PickerFixture f;
        // The edited board is open in the editor and must not be listed as a target.
        f.add(board("edited", "Edited", 1));
        f.add(board("animals", "Animals", 2));
        BoardEntity folder = board("folder", "Animal folder", 3);
        folder.isFolder = true;
        // A folder, although its name matches "ANI", must never show.
        f.add(folder);
        BoardEntity tmpl = board("tmpl", "Morning", 4);
        tmpl.isTemplate = true;
        f.add(tmpl);
        const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
        // The tile's word lives on the template board, so searching "gira" finds that board
        // through the tile and not by its name.
        const TileEntity tile{.id = "t1",
                              .boardId = "tmpl",
                              .wordHebrew = "giraffe",
                              .wordCategory = WordCategory::noun,
                              .createdAt = at,
                              .updatedAt = at};
        test::awaitTask(f.p->tiles().createTile(tile));

        TargetBoardPicker* picker = f.open({.boardId = "edited"});
        QVERIFY(picker);
        // With no search, My boards lists animals, Template boards lists tmpl, and the create row
        // always ends the list.
        const QStringList all{"section:My boards", "board:animals", "section:Template boards", "board:tmpl", "create"};
        QTRY_COMPARE(picker->rows(), all);

        QTest::keyClicks(picker->searchField(), "a");
        // QCOMPARE without waiting: one character must leave the rows as they are.
        QCOMPARE(picker->rows(), all);
        picker->searchField()->setText("ANI");
        // "ANI" matches "Animals" regardless of case, and the template section drops out because
        // nothing in it matches.
        QTRY_COMPARE(picker->rows(), (QStringList{"section:My boards", "board:animals", "create"}));
        picker->searchField()->setText("gira");
        QTRY_COMPARE(picker->rows(), (QStringList{"section:Template boards", "board:tmpl", "create"}));
        picker->searchField()->setText("zebra");
        // No match gives a single "empty" row, and create stays after it.
        QTRY_COMPARE(picker->rows(), (QStringList{"empty", "create"}));
        picker->dismiss();
        // Dismissing reports no change.
        QVERIFY(f.changes.isEmpty());
    }

    // A choice reports the board with the switches and closes the picker; a switch reports at once without a name.
    void switchesAndChoice_data() {
        QTest::addColumn<bool>("toggles");
        QTest::newRow("navigation") << true;
        QTest::newRow("dynamic row") << false;
    }
    void switchesAndChoice() {
        QFETCH(bool, toggles);
        PickerFixture f;
        f.add(board("edited", "Edited", 1));
        f.add(board("animals", "Animals", 2));
        TargetBoardPicker* picker = f.open({.boardId = "edited",
                                            .selectedBoardId = "old",
                                            .speakOnNavigate = true,
                                            .returnAfterTap = false,
                                            .showNavigationToggles = toggles});
        QVERIFY(picker);
        // The switches exist only when showNavigationToggles is set.
        QCOMPARE(picker->speakSwitch() != nullptr, toggles);
        if (toggles) {
            picker->returnSwitch()->click();
            // Flipping the return switch reports at once: the already selected board "old" with no
            // name, and both switch values now true.
            QCOMPARE(f.changes, (QList<TargetBoardChange>{{"old", std::nullopt, true, true}}));
            f.changes.clear();
        }
        QTRY_VERIFY(picker->boardRow("animals"));
        picker->boardRow("animals")->click();
        // With toggles both switch values are true, one passed in and one flipped above; without
        // toggles both are false even though speakOnNavigate was passed true.
        QCOMPARE(f.changes, (QList<TargetBoardChange>{{"animals", "Animals", toggles, toggles}}));
        QTRY_VERIFY(!f.w.window.findChild<TargetBoardPicker*>());
    }

    // A new board takes the edited board's grid and colour and is chosen at once.
    void createsABoardModelledOnTheEditedOne() {
        PickerFixture f;
        BoardEntity edited = board("edited", "Edited", 1);
        edited.gridColumns = 6;
        edited.gridRows = 5;
        edited.backgroundColor = "#123456";
        f.add(edited);
        TargetBoardPicker* picker = f.open({.boardId = "edited", .showNavigationToggles = false});
        QVERIFY(picker);
        // The uuid count before creating, so the new board's id is the next one the fake generator
        // hands out.
        const quint64 before = f.h.uuids.count();
        // The name "  Zoo " is stored trimmed as "Zoo".
        f.createNamed(picker, "  Zoo ");
        QTRY_COMPARE(f.changes.size(), 1);
        const QString id = FakeUuidGenerator::nth(before + 1);
        // The switches report false because this picker was opened without toggles.
        QCOMPARE(f.changes.first(), (TargetBoardChange{id, "Zoo", false, false}));
        QTRY_VERIFY(!f.w.window.findChild<TargetBoardPicker*>());
        const BoardPtr stored = test::awaitTask(f.p->boards().getBoardById(id));
        QVERIFY(stored);
        QCOMPARE(stored->name, "Zoo");
        QCOMPARE(stored->gridColumns, 6);
        QCOMPARE(stored->gridRows, 5);
        QCOMPARE(stored->backgroundColor, "#123456");
        // A board created here is marked as made from scratch and, outside a workspace, has no
        // remote role.
        QCOMPARE(stored->creationMethod, "scratch");
        QCOMPARE(stored->remoteRole, std::nullopt);
    }

    // Made inside a patient's workspace, the board belongs to that workspace, so the patient gets the board the
    // tile opens.
    void aBoardCreatedInAWorkspaceBelongsToIt() {
        PickerFixture f;
        f.add(managed(board("edited", "Edited", 1), "patient-1"));
        TargetBoardPicker* picker = f.open({.boardId = "edited", .workspace = "patient-1"});
        QVERIFY(picker);
        // The only board is the edited one, which is hidden, and there are no other boards of
        // patient-1, so only the create row shows.
        QTRY_COMPARE(picker->rows(), QStringList{"create"});
        f.createNamed(picker, "Snack");
        QTRY_COMPARE(f.changes.size(), 1);
        QVERIFY(f.changes.first().boardId);
        const BoardPtr stored = test::awaitTask(f.p->boards().getBoardById(*f.changes.first().boardId));
        QVERIFY(stored);
        // The new board carries the workspace's managed role, patient id and counterpart email, so
        // it belongs to the patient.
        QCOMPARE(stored->remoteRole, QStringLiteral("managed"));
        QCOMPARE(stored->remoteCounterpartUserId, QStringLiteral("patient-1"));
        QCOMPARE(stored->remoteCounterpartEmail, QStringLiteral("kid@example.org"));
    }

    void aBlankNameCreatesNothing() {
        PickerFixture f;
        f.add(board("edited", "Edited", 1));
        TargetBoardPicker* picker = f.open({.boardId = "edited"});
        QVERIFY(picker);
        const quint64 before = f.h.uuids.count();
        // A name of spaces trims to nothing: the name dialog closes, the picker stays, no uuid is
        // drawn and nothing is reported.
        f.createNamed(picker, "   ");
        QTRY_VERIFY(!f.w.window.findChild<FunctionOverlay*>(QStringLiteral("targetBoardNameDialog")));
        QVERIFY(picker->isVisible());
        QCOMPARE(f.h.uuids.count(), before);
        QVERIFY(f.changes.isEmpty());
        picker->dismiss();
    }

    // The workspace list: the patient's boards, templates last, the current target first; the name search only.
    void workspaceList() {
        PickerFixture f;
        f.add(managed(board("edited", "Edited", 1), "patient-1"));
        BoardEntity tmpl = managed(board("w-tmpl", "Weekend", 2), "patient-1");
        tmpl.isTemplate = true;
        f.add(tmpl);
        f.add(managed(board("w-food", "Food", 3), "patient-1"));
        f.add(managed(board("w-play", "Play", 4), "patient-1"));
        // Boards of another patient and unmanaged boards must stay out of this workspace's list
        // even though their names contain "Food".
        f.add(managed(board("other", "Food for someone else", 5), "patient-2"));
        f.add(board("mine", "Food of mine", 6));

        TargetBoardPicker* picker =
            f.open({.boardId = "edited", .workspace = "patient-1", .selectedBoardId = "w-play"});
        QVERIFY(picker);
        QTRY_VERIFY(picker->rows().contains("create"));
        QStringList rows = picker->rows();
        QCOMPARE(rows.first(), "board:w-play");
        // Four rows in all: w-play first as the current target, then w-food, then the template
        // w-tmpl, then create; the workspace list has no section rows.
        QCOMPARE(rows.mid(rows.size() - 2), (QStringList{"board:w-tmpl", "create"}));
        QCOMPARE(rows.size(), 4);
        picker->searchField()->setText("fo");
        // "fo" keeps only w-food; w-play is dropped although it is the current target, and w-tmpl
        // is dropped because its name doesn't match.
        QTRY_COMPARE(picker->rows(), (QStringList{"board:w-food", "create"}));
        picker->searchField()->setText("xy");
        QTRY_COMPARE(picker->rows(), (QStringList{"empty", "create"}));
        picker->dismiss();
    }

    // A patient's list that cannot be read says "Error: <why>" in place of the list and its create row, instead
    // of a progress bar for ever; the search field and the switches stay usable.
    void anUnreadableWorkspaceListSaysWhy() {
        PickerFixture f;
        f.add(managed(board("edited", "Edited", 1), "patient-1"));
        f.add(managed(board("w-bad", "Broken", 2), "patient-1"));
        // A row the mapper cannot read: the list that holds it fails.
        test::awaitTask(f.p->database().run<void>(
            [](SqlConnection& c) { c.execute("UPDATE boards SET grid_columns = X'00' WHERE id = 'w-bad'"); }));
        TargetBoardPicker* picker = f.open({.boardId = "edited", .workspace = "patient-1"});
        QVERIFY(picker);
        // A single "error" row, with no create row after it.
        QTRY_COMPARE(picker->rows(), QStringList{"error"});
        // The message with an empty reason gives the prefix; the label must start with it and be
        // longer, meaning a reason was filled in.
        const QString prefix = AppLocalizations::of(picker).text(MessageId::tfListError, {QString()});
        QLabel* said = nullptr;
        for (QLabel* label : picker->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(prefix) && label->text().size() > prefix.size())
                said = label;
        QVERIFY2(said, qPrintable(prefix));
        QVERIFY(!picker->findChild<QProgressBar*>());
        QVERIFY(picker->searchField()->isEnabled());
        picker->searchField()->setText("br");
        // Searching while the list is unreadable keeps the single error row instead of filtering
        // it away.
        QTRY_COMPARE(picker->rows(), QStringList{"error"});
        picker->dismiss();
    }

    void receivedSectionTitles_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("email");  // empty: unknown
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing known") << ""
                                       << ""
                                       << "Received boards";
        // With an address and no label, the title uses the part of the address before the @.
        QTest::newRow("address") << ""
                                 << "dana.levi@example.org"
                                 << "Boards from dana.levi";
        // A label, when present, is used as it stands and the address is ignored.
        QTest::newRow("label wins") << "Speech therapist"
                                    << "dana.levi@example.org"
                                    << "Speech therapist";
    }
    void receivedSectionTitles() {
        QFETCH(QString, label);
        QFETCH(QString, email);
        QFETCH(QString, title);
        // An empty email column is passed as nullopt, while an empty label is passed as an empty
        // string.
        QCOMPARE(receivedSectionTitle(AppLocalizations::forLanguage(AppLanguage::en), label,
                                      email.isEmpty() ? std::nullopt : std::optional<QString>(email)),
                 title);
    }
};

QTEST_MAIN(TestTargetBoardPicker)
#include "test_target_board_picker.moc"
