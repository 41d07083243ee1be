/*
 * Tests the folder dialogs of a home collection. The details dialog asks for a folder's name and
 * colour, the add-boards dialog moves ticked boards into a folder, the create-folder button makes
 * a folder and goes on to add-boards, and OpenCollectionFolders remembers which folder is open in
 * each collection. Dialogs run inside small coroutines that store their outcome in variables the
 * test owns. The tests find the dialogs and their controls by object name under a shown window and
 * poll with QTRY until the coroutine has finished.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "presentation/home/collection_actions.h"
#include "presentation/home/collection_fixture.h"
#include "presentation/home/folder_dialogs.h"

namespace tovaka {

using test::awaitTask;
using test::CollectionFixture;

namespace {

// A findChild that tolerates a null parent; the default type covers the many button lookups.
template <typename T = QAbstractButton>
T* child(QWidget* in, const QString& name) {
    return in ? in->findChild<T*>(name) : nullptr;
}

// Lists the object names of the checked colour swatches in the dialog; an empty list means no
// swatch is marked.
QStringList checkedColors(QWidget* dialog) {
    QStringList checked;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->objectName().startsWith("collection-color-") && b->isChecked()) checked.append(b->objectName());
    return checked;
}

// A shown window for the dialogs to belong to.
std::unique_ptr<QWidget> windowIn(QLocale::Language language) {
    // Any language other than English gets a right-to-left layout.
    auto window = std::make_unique<QWidget>();
    window->setLocale(QLocale(language));
    window->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
    window->resize(1000, 800);
    window->show();
    return window;
}

// Runs a dialog to its end and keeps what it gave (a coroutine of its own: lambda captures would dangle).
QCoro::Task<void> askDetails(QWidget* parent, std::optional<BoardEntity> folder,
                             std::optional<std::optional<FolderDetails>>* result) {
    *result = co_await showFolderDetails(parent, std::move(folder));
}

// Everything but the repository is taken by value, so it lives in the coroutine frame. done is set
// when the dialog has ended, however it ended.
QCoro::Task<void> addBoards(QWidget* parent, BoardRepository* repository, BoardPreviewServices previews,
                            BoardEntity folder, BoardList boards, bool* done) {
    co_await showAddBoardsToFolder(parent, *repository, previews, std::move(folder), std::move(boards));
    *done = true;
}

}  // namespace

class TestFolderDialogs : public QObject {
    Q_OBJECT

private slots:
    // A row without folderColor asks for a new folder, and a row with one edits an existing folder
    // of that colour.
    void folderDetailsAskForANameAndAColour_data() {
        QTest::addColumn<std::optional<QString>>("folderColor");  // none: a new folder
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedColor");
        QTest::addColumn<QStringList>("checked");
        // Only blanks: Save is disabled and the new folder's default swatch is checked.
        QTest::newRow("only blanks") << std::optional<QString>() << "   " << false << ""
                                     << "" << QStringList{"collection-color-5A9A5A"};
        // Blanks around the name are trimmed, and the default colour is saved with its leading
        // '#'.
        QTest::newRow("new folder, trimmed") << std::optional<QString>() << "  Trips  " << true << "Trips"
                                             << "#5A9A5A" << QStringList{"collection-color-5A9A5A"};
        // An existing colour that no swatch marks is kept exactly as stored, lower case included.
        QTest::newRow("lower-case colour is kept, unmarked")
            << std::optional<QString>("#1e88e5") << "Food" << true << "Food"
            << "#1e88e5" << QStringList();
    }
    void folderDetailsAskForANameAndAColour() {
        QFETCH(std::optional<QString>, folderColor);
        QFETCH(QString, typed);
        QFETCH(bool, canSave);
        QFETCH(QString, savedName);
        QFETCH(QString, savedColor);
        QFETCH(QStringList, checked);
        auto window = windowIn(QLocale::English);
        std::optional<BoardEntity> folder;
        if (folderColor) {
            folder = test::BoardStoreFixture::board("F", "Old");
            folder->isFolder = true;
            folder->folderColor = folderColor;
        }
        // The outer optional is set once the dialog has ended; the inner one stays empty when it
        // was cancelled.
        std::optional<std::optional<FolderDetails>> result;
        // asking owns the running coroutine and must stay alive until result has been set.
        auto asking = askDetails(window.get(), folder, &result);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QDialog*>("folderDetailsDialog")));
        // The title tells editing an existing folder from creating a new one.
        QCOMPARE(dialog->windowTitle(),
                 folder ? QStringLiteral("Folder name and color") : QStringLiteral("Create folder"));
        QCOMPARE(checkedColors(dialog), checked);
        child<QLineEdit>(dialog, "folderNameField")->setText(typed);
        // Save is enabled only for a name that is not blank.
        QCOMPARE(child(dialog, "folderDetailsSave")->isEnabled(), canSave);
        if (!canSave) {
            child(dialog, "folderDetailsCancel")->click();
            QTRY_VERIFY(result.has_value());
            // A cancel ends the dialog with an empty inner value.
            QCOMPARE(*result, std::nullopt);
            return;
        }
        child(dialog, "folderDetailsSave")->click();
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        QCOMPARE((*result)->name, savedName);
        QCOMPARE((*result)->color, savedColor);
    }

    // Two folders, a board in each, a loose board and a locked loose board. Only apple and banana
    // may be offered for folder F.
    void addBoardsListsMovableBoardsAndAddsTheTickedOnes() {
        CollectionFixture f;
        f.add(f.folder("F", 50));
        f.add(f.folder("G", 49));
        f.add(f.board("member", QStringLiteral("F"), 48));
        f.add(f.board("apple", QStringLiteral("G"), 47));
        f.add(f.board("banana", std::nullopt, 46));
        BoardEntity locked = f.board("locked", std::nullopt, 45);
        locked.isLocked = true;
        f.add(locked);
        // The dialog is given every board and does its own filtering.
        const BoardList boards = awaitTask(f.previews.store.boards().getAllBoards());
        auto window = windowIn(QLocale::English);

        bool done = false;
        auto adding =
            addBoards(window.get(), &f.previews.store.boards(), f.previews.services(), *f.stored("F"), boards, &done);
        AddBoardsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<AddBoardsDialog*>("addBoardsDialog")));
        // The title adds the folder's name after a middle dot.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add boards · F"));
        // No folders, no locked boards, none of the folder's own.
        QCOMPARE(dialog->shownIds(), (QStringList{"apple", "banana"}));
        // The subtitle names the folder a board is in now, or says it is outside any folder.
        QCOMPARE(child<QLabel>(child<QWidget>(dialog, "add-board-apple"), "addBoardSubtitle")->text(),
                 QStringLiteral("G"));
        QCOMPARE(child<QLabel>(child<QWidget>(dialog, "add-board-banana"), "addBoardSubtitle")->text(),
                 QStringLiteral("Outside folders"));

        // An empty name matches any object name, so this finds the row's checkbox.
        child<QCheckBox>(child<QWidget>(dialog, "add-board-banana"), QString())->click();
        child<QCheckBox>(child<QWidget>(dialog, "add-board-apple"), QString())->click();
        // The query matches case-insensitively, so "BAN" keeps banana.
        dialog->setQuery("BAN");
        QCOMPARE(dialog->shownIds(), QStringList{"banana"});
        auto* add = child<QPushButton>(dialog, "addBoardsConfirm");
        // The count stays 2 although apple is filtered out, which shows that ticks survive
        // filtering.
        QCOMPARE(add->text(), QStringLiteral("Add boards (2)"));
        dialog->setQuery("zzz");
        // A query with no match shows the empty label.
        QVERIFY(child<QLabel>(dialog, "addBoardsEmpty")->isVisible());
        // Adding while nothing is shown still adds both ticked boards.
        add->click();

        QTRY_VERIFY(done);
        QCOMPARE(f.folderOf("apple"), std::optional<QString>("F"));
        QCOMPARE(f.folderOf("banana"), std::optional<QString>("F"));
    }

    // The new folder is of its collection's kind, is opened in it before the add-boards step, and stays (empty and
    // open) when that step is cancelled.
    void createFolderMakesAnOpenFolderOfTheCollection_data() {
        // workspace gives the folder a recipient; isTemplate gives it the template kind.
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("isTemplate");
        QTest::newRow("home section") << false << false;
        QTest::newRow("templates") << false << true;
        QTest::newRow("patient workspace") << true << false;
    }
    void createFolderMakesAnOpenFolderOfTheCollection() {
        QFETCH(bool, workspace);
        QFETCH(bool, isTemplate);
        CollectionFixture f;
        // A right-to-left window whose accessible names are expected in its language.
        auto window = windowIn(QLocale::Hebrew);
        int changes = 0;
        // Counts calls of onChanged; two must have come by the time add-boards is cancelled.
        CollectionCreateButton::Inputs inputs{.boards = {}, .onChanged = [&changes] { ++changes; }};
        inputs.isTemplate = isTemplate;
        // Every row uses this collection key, so the open folder is looked up under it whether or
        // not the row is a workspace.
        inputs.collectionKey = QStringLiteral("workspace:p1");
        if (workspace) {
            inputs.workspaceRecipientId = QStringLiteral("p1");
            inputs.workspaceRecipientEmail = QStringLiteral("p1@example.com");
        }
        auto* button = new CollectionCreateButton(f.services(), inputs, window.get());
        button->show();
        QCOMPARE(child(window.get(), "collection-create-folder")->accessibleName(), QStringLiteral("יצירת תיקייה"));

        child(window.get(), "collection-create-folder")->click();
        QDialog* details = nullptr;
        QTRY_VERIFY((details = window->findChild<QDialog*>("folderDetailsDialog")));
        // The blanks around the typed name must be trimmed away by the time the folder is saved.
        child<QLineEdit>(details, "folderNameField")->setText(QStringLiteral(" טיולים "));
        child(details, "folderDetailsSave")->click();

        QDialog* add = nullptr;
        QTRY_VERIFY((add = window->findChild<QDialog*>("addBoardsDialog")));
        // The id that FakeUuidGenerator::nth(1) yields, which the new folder is expected to have
        // received.
        const QString id = FakeUuidGenerator::nth(1);
        // The folder is already open in its collection while add-boards is still showing.
        QCOMPARE(f.openFolders.openFolder("workspace:p1"), std::optional<QString>(id));
        BoardPtr folder = f.stored(id);
        QVERIFY(folder);
        QCOMPARE(folder->name, QStringLiteral("טיולים"));
        QVERIFY(folder->isFolder);
        // A new folder gets the default colour and a 4 × 4 grid.
        QCOMPARE(folder->folderColor, std::optional<QString>("#5A9A5A"));
        QCOMPARE(folder->gridColumns, 4);
        QCOMPARE(folder->gridRows, 4);
        QCOMPARE(folder->isTemplate, isTemplate);
        // A workspace folder is managed, with the recipient as its counterpart; the others have
        // neither.
        QCOMPARE(folder->remoteRole, workspace ? std::optional<QString>("managed") : std::nullopt);
        QCOMPARE(folder->remoteCounterpartUserId, workspace ? std::optional<QString>("p1") : std::nullopt);

        // Cancelling add-boards keeps the folder and leaves it open.
        child(add, "addBoardsCancel")->click();
        QTRY_COMPARE(changes, 2);
        QVERIFY(f.stored(id));
        QCOMPARE(f.openFolders.openFolder("workspace:p1"), std::optional<QString>(id));
    }

    // keys() lists collections in the order their folder was last set, so setting one again moves
    // it to the end. Setting nullopt removes a key, and every call, clearing included, emits
    // changed with its key.
    void theLastOpenedCollectionStandsLast() {
        OpenCollectionFolders open;
        QStringList changed;
        QObject::connect(&open, &OpenCollectionFolders::changed, &open,
                         [&changed](const QString& key) { changed.append(key); });
        open.setOpenFolder("home:u:mine", QStringLiteral("F"));
        open.setOpenFolder("home:u:templates", QStringLiteral("T"));
        open.setOpenFolder("home:u:mine", QStringLiteral("G"));
        // mine was set again after templates, so it now stands last.
        QCOMPARE(open.keys(), (QStringList{"home:u:templates", "home:u:mine"}));
        open.setOpenFolder("home:u:templates", std::nullopt);
        QCOMPARE(open.keys(), QStringList{"home:u:mine"});
        QCOMPARE(open.openFolder("home:u:mine"), std::optional<QString>("G"));
        // Four calls give four signals, each naming the collection it touched.
        QCOMPARE(changed, (QStringList{"home:u:mine", "home:u:templates", "home:u:mine", "home:u:templates"}));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestFolderDialogs)
#include "test_folder_dialogs.moc"
