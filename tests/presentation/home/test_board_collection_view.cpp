#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "core/theme/app_theme.h"
#include "presentation/home/board_folder_card.h"
#include "presentation/home/collection_fixture.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/home/grid_pointer.h"

namespace tovaka {

using test::CollectionFixture;
using test::dragBoard;

namespace {

// A folder "F" holding "a", then "b" outside folders, and an empty folder "E".
void fillOneFolder(CollectionFixture& f) {
    f.add(f.folder("F", 40));
    f.add(f.board("a", QStringLiteral("F"), 30));
    f.add(f.board("b", std::nullopt, 20));
    f.add(f.folder("E", 10));
}

QPoint centre(CollectionFixture& f, QWidget* widget) { return test::centreIn(*f.window, widget); }

void tapFolder(CollectionFixture& f, const QString& id) {
    auto* card = qobject_cast<BoardFolderCard*>(f.view->rootGrid()->cardFor(id));
    QVERIFY(card);
    emit card->tapped();
    // The band settles its size through the event loop, as it does on screen.
    QTest::qWait(50);
}

template <typename T = QAbstractButton>
T* child(QWidget* in, const QString& name) {
    return in ? in->findChild<T*>(name) : nullptr;
}

}  // namespace

class TestBoardCollectionView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::PreviewFixture::loadFonts(); }

    void columnsAndCellShapeFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("textScale");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("550") << 550 << 1.0 << 2 << 0.95;
        QTest::newRow("551") << 551 << 1.0 << 3 << 1.3;
        QTest::newRow("900") << 900 << 1.0 << 3 << 1.3;
        QTest::newRow("901, text scale 2.0") << 901 << 2.0 << 4 << 1.3 / 1.8;
        QTest::newRow("400, text scale 0.8") << 400 << 0.8 << 2 << 0.95;
    }
    void columnsAndCellShapeFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(qreal, textScale);
        QFETCH(int, columns);
        QFETCH(qreal, ratio);
        QCOMPARE(BoardCollectionView::columnsForWidth(width), columns);
        QCOMPARE(BoardCollectionView::aspectRatioFor(columns, textScale), ratio);
    }

    void foldersOpenOneAtATimeAndTheSlotStays() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true);
        // No folder opened yet: the slot stands after the first folder's row, and members stay inside.
        QCOMPARE(view.expansionAnchor(), std::optional<QString>("F"));
        QVERIFY(!view.rootGrid()->cellFor("a"));

        tapFolder(f, "F");
        QVERIFY(view.band());
        QCOMPARE(view.band()->objectName(), QStringLiteral("folder-band-F"));
        QVERIFY(view.folderGrid()->cellFor("a"));
        tapFolder(f, "E");
        QCOMPARE(f.openFolders.openFolder("home:user:mine"), std::optional<QString>("E"));
        QCOMPARE(view.band()->objectName(), QStringLiteral("folder-band-E"));
        QCOMPARE(child<QLabel>(view.band(), "folderEmptyText")->text(),
                 QStringLiteral("This folder is empty. Choose Add boards or drag a board onto the folder."));

        tapFolder(f, "E");
        QVERIFY(!view.band());
        QCOMPARE(f.openFolders.openFolder("home:user:mine"), std::nullopt);
        QCOMPARE(view.expansionAnchor(), std::optional<QString>("E"));
    }

    // Into a folder by dropping on its card, out by dropping on the band's empty area, in both directions.
    void dragIntoAndOutOfAFolder_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("he") << QLocale::Hebrew;
        QTest::newRow("en") << QLocale::English;
    }
    void dragIntoAndOutOfAFolder() {
        QFETCH(QLocale::Language, language);
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true, language);
        ReorderableBoardGrid* root = view.rootGrid();

        QVERIFY(dragBoard(*f.window, *root, centre(f, f.cell("b")), centre(f, f.cell("F"))));
        QVERIFY(f.settled("b", QStringLiteral("F")));
        QCOMPARE(f.folderOf("b"), std::optional<QString>("F"));
        QVERIFY(!root->cellFor("b"));

        tapFolder(f, "F");
        QVERIFY(view.folderGrid() && view.folderGrid()->cellFor("b"));
        // The empty middle of the band's header is the band's: it refuses its own members, so the view takes it.
        FolderBand* band = view.band();
        const QPoint empty = band->mapTo(
            f.window.get(),
            QPoint(band->width() / 2, BoardCollectionView::bridgeHeight + BoardCollectionView::bandInset + 10));
        QVERIFY(dragBoard(*f.window, *view.folderGrid(), centre(f, f.cell("b")), empty));
        QVERIFY(f.settled("b", std::nullopt));
        QCOMPARE(f.folderOf("b"), std::nullopt);
        QVERIFY(root->cellFor("b"));
        QVERIFY(f.changes >= 2);
    }

    void aBoardDroppedOnAMemberJoinsTheFolderInThatPlace() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true);
        tapFolder(f, "F");

        QVERIFY(dragBoard(*f.window, *view.rootGrid(), centre(f, f.cell("b")), centre(f, f.cell("a"))));

        QVERIFY(f.settled("b", QStringLiteral("F")));
        QCOMPARE(f.reorders.size(), 1);
        QStringList order;
        for (const BoardPtr& b : f.reorders.first()) order.append(b->id);
        QCOMPARE(order, (QStringList{"b", "a"}));
    }

    // The owner hands the view new inputs while a card is held (a sync or a write elsewhere changed the list, as a
    // home section does on every change): no card under the finger is built again and no grid goes away, so the
    // drag follows the finger to its end and its drop lands.
    void newInputsDuringADragLeaveTheDragToFinish_data() {
        QTest::addColumn<bool>("fromFolder");
        QTest::newRow("main grid, dropped on empty space") << false;
        QTest::newRow("open folder's grid, dropped on a board outside") << true;
    }
    void newInputsDuringADragLeaveTheDragToFinish() {
        QFETCH(bool, fromFolder);
        CollectionFixture f;
        fillOneFolder(f);
        f.add(f.board("c", std::nullopt, 15));
        BoardCollectionView& view = f.show(true);
        if (fromFolder) tapFolder(f, "F");
        // The view builds the folder's grid again once the drag is over.
        QPointer<ReorderableBoardGrid> source = fromFolder ? view.folderGrid() : view.rootGrid();
        QVERIFY(source);
        const QPoint from = centre(f, f.cell(fromFolder ? "a" : "b"));
        // Below every card: only the card that holds the press can hand the release to its grid.
        const QPoint to = fromFolder ? centre(f, f.cell("c")) : QPoint(500, 880);

        test::Finger finger(*f.window);
        finger.press(from);
        QVERIFY(QTest::qWaitFor([&source] { return source->isDragging(); }));
        const QPoint halfway = (from + to) / 2;
        finger.glide(from, halfway);
        view.setInputs(view.inputs());
        QTest::qWait(20);  // the replaced widgets would be deleted by now
        finger.glide(halfway, to);
        finger.release(to);

        QTRY_VERIFY(!f.window->findChild<QWidget*>(QStringLiteral("liftedBoardCard")));
        QVERIFY(!source || !source->isDragging());
        if (fromFolder) {
            QVERIFY(f.settled("a", std::nullopt));
            QCOMPARE(f.reorders.size(), 1);
        } else {
            QTest::qWait(50);
            QVERIFY(f.reorders.isEmpty());
            QCOMPARE(f.changes, 0);
        }
        QVERIFY(!view.rootGrid()->isDragging());
    }

    void anotherCollectionsDragIsRefused() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true);
        // A second collection over the same boards, as another section of the same screen would be.
        BoardCollectionView::Inputs inputs = view.inputs();
        inputs.collectionKey = QStringLiteral("home:user:other");
        auto* other = new BoardCollectionView(f.services(), inputs, f.window.get());
        other->setAnimationsEnabled(false);
        other->setGeometry(0, 450, 1000, 400);
        other->show();
        other->raise();
        QTRY_VERIFY(other->rootGrid()->cellFor("F"));
        const QPoint target = test::centreIn(*f.window, other->rootGrid()->cellFor("F"));

        QVERIFY(dragBoard(*f.window, *view.rootGrid(), centre(f, f.cell("b")), target));
        QTest::qWait(50);

        QCOMPARE(f.folderOf("b"), std::nullopt);
        QVERIFY(!view.isBusy() && !other->isBusy());
        QCOMPARE(f.changes, 0);
    }

    // A refused or failed write tells the user, in the interface language, and leaves the boards as they were.
    void aFailedWriteSaysError_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("he") << QLocale::Hebrew << QStringLiteral("שגיאה: ");
        QTest::newRow("en") << QLocale::English << QStringLiteral("Error: ");
    }
    void aFailedWriteSaysError() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, prefix);
        CollectionFixture f;
        fillOneFolder(f);
        BoardEntity templateBoard = f.board("t", std::nullopt, 5);
        templateBoard.isTemplate = true;
        f.add(templateBoard);
        BoardCollectionView& view = f.show(true, language);

        // A template cannot go into a folder of boards: the repository refuses.
        QVERIFY(dragBoard(*f.window, *view.rootGrid(), centre(f, f.cell("t")), centre(f, f.cell("F"))));
        QTRY_COMPARE(f.toasts(), QStringList{prefix + QStringLiteral("Folder belongs to another collection")});
        QCOMPARE(f.folderOf("t"), std::nullopt);
        QTRY_VERIFY(!view.isBusy());

        // A database that fails the write.
        f.refuseBoardUpdates();
        view.editBorder(f.stored("b"));
        QDialog* border = f.dialog("boardBorderDialog");
        QVERIFY(border);
        child(border, "collection-color-E53935")->click();
        child(border, "boardBorderSave")->click();
        QTRY_COMPARE(f.toasts().size(), 2);
        QVERIFY2(f.toasts().last().startsWith(prefix) && f.toasts().last().contains("disk is full"),
                 qPrintable(f.toasts().last()));
        QCOMPARE(f.stored("b")->cardBorderColor, std::nullopt);
        QCOMPARE(f.changes, 0);
    }

    // Two changes asked for in quick succession are both written, one after the other.
    void aChangeAskedForWhileAnotherRunsIsNotLost() {
        CollectionFixture f;
        f.add(f.folder("F", 40));
        f.add(f.board("a", QStringLiteral("F"), 30));
        f.add(f.board("c", QStringLiteral("F"), 25));
        BoardCollectionView& view = f.show(true);

        const BoardPtr a = f.stored("a");
        const BoardPtr c = f.stored("c");
        view.removeFromFolder(a);
        QVERIFY(view.isBusy());
        view.removeFromFolder(c);

        QVERIFY(f.settled("a", std::nullopt));
        QVERIFY(f.settled("c", std::nullopt));
        QCOMPARE(f.folderOf("c"), std::nullopt);
        QCOMPARE(f.changes, 2);
    }

    void folderNameColourAndDeletion() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true);
        tapFolder(f, "F");

        child(view.band(), "folder-band-edit-F")->click();
        QDialog* details = f.dialog("folderDetailsDialog");
        QVERIFY(details);
        child<QLineEdit>(details, "folderNameField")->setText(QStringLiteral("  Food  "));
        child(details, "collection-color-FB8C00")->click();
        child(details, "folderDetailsSave")->click();
        QTRY_COMPARE(f.stored("F")->name, QStringLiteral("Food"));
        QCOMPARE(f.stored("F")->folderColor, std::optional<QString>("#FB8C00"));
        QTRY_VERIFY(!view.isBusy());
        QTRY_COMPARE(child<QPushButton>(view.band(), "folder-collapse-F")->text(),
                     QStringLiteral("Food · Collapse folder"));

        child(view.band(), "folder-band-delete-F")->click();
        auto* question = f.dialog("deleteFolderDialog");
        QVERIFY(question);
        child(question, "deleteFolderConfirm")->click();
        QTRY_VERIFY(!f.stored("F"));
        QTRY_VERIFY(!view.band());
        // The former member shows outside folders, still naming the folder until it is moved.
        QTRY_VERIFY(view.rootGrid()->cellFor("a"));
        QCOMPARE(f.stored("a")->folderId, std::optional<QString>("F"));
        QVERIFY(view.rootGrid()->cardFor("a")->property("hasActions").toBool());
    }

    void aReadOnlyCollectionOffersNothing() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(false);
        auto* card = qobject_cast<BoardFolderCard*>(view.rootGrid()->cardFor("E"));
        QVERIFY(!card->canAddBoards());
        QVERIFY(!view.rootGrid()->dragEnabled());
        QVERIFY(!view.rootGrid()->cardFor("b")->property("hasActions").toBool());

        tapFolder(f, "E");
        QCOMPARE(child<QLabel>(view.band(), "folderEmptyText")->text(), QStringLiteral("No boards yet"));
        QVERIFY(!child(view.band(), "folder-band-add-E"));
        QVERIFY(!child(view.band(), "folder-band-delete-E"));
    }

    // Pictures for a person to look at; only when TOVAKA_SCREENSHOT_DIR names a folder.
    void screenshots_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("he") << QLocale::Hebrew;
        QTest::newRow("en") << QLocale::English;
        QTest::newRow("ar") << QLocale::Arabic;
    }
    void screenshots() {
        QFETCH(QLocale::Language, language);
        const QString folder = qEnvironmentVariable("TOVAKA_SCREENSHOT_DIR");
        if (folder.isEmpty()) QSKIP("TOVAKA_SCREENSHOT_DIR is not set");
        CollectionFixture f;
        f.add(f.folder("F", 40));
        f.add(f.board("a", QStringLiteral("F"), 30));
        f.add(f.board("c", QStringLiteral("F"), 29));
        f.add(f.board("b", std::nullopt, 20));
        f.add(f.folder("E", 10));
        BoardCollectionView& view = f.show(true, language);
        tapFolder(f, "F");
        QTest::qWait(300);
        const QString tag = QTest::currentDataTag();
        QVERIFY(
            f.window->grab().save(folder + QStringLiteral("/i19-collections-view-") + tag + QStringLiteral(".png")));

        // A board hovering a folder card, lifted.
        test::Finger finger(*f.window);
        const QPoint from = centre(f, f.cell("b"));
        const QPoint to = centre(f, f.cell("E"));
        finger.press(from);
        QTRY_VERIFY(view.rootGrid()->isDragging());
        finger.glide(from, to);
        QTest::qWait(100);
        QVERIFY(
            f.window->grab().save(folder + QStringLiteral("/i19-collections-drag-") + tag + QStringLiteral(".png")));
        finger.release(to);
        QVERIFY(f.settled("b", QStringLiteral("E")));

        view.editFolder(f.stored("F"));
        QDialog* details = f.dialog("folderDetailsDialog");
        QVERIFY(details);
        QVERIFY(details->grab().save(folder + QStringLiteral("/i19-collections-folder-dialog-") + tag +
                                     QStringLiteral(".png")));
        details->reject();

        // A long folder name in a narrow window: the band's buttons on a line of their own, the name cut.
        BoardEntity longName = *f.stored("F");
        longName.name = QStringLiteral("Breakfast, lunch and dinner at grandmother's house on Fridays");
        test::awaitTask(f.previews.store.boards().updateBoard(longName));
        f.window->resize(380, 900);
        QTest::qWait(300);
        QVERIFY(f.window->grab().save(folder + QStringLiteral("/i19-collections-band-narrow-") + tag +
                                      QStringLiteral(".png")));
    }

    // "Move to folder" offers "Outside folders" first, then the folders of the board's own kind (template or not,
    // the same remote role and counterpart), its own folder included, in list order.
    void moveToFolderOffersTheFoldersOfTheBoardsKind_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("own board in a folder") << "a" << QStringList{"outside", "F", "G"};
        QTest::newRow("own board outside folders") << "b" << QStringList{"outside", "F", "G"};
        QTest::newRow("template") << "t" << QStringList{"outside", "T"};
        QTest::newRow("a patient's board") << "m" << QStringList{"outside", "P1"};
    }
    void moveToFolderOffersTheFoldersOfTheBoardsKind() {
        QFETCH(QString, board);
        QFETCH(QStringList, offered);
        CollectionFixture f;
        f.add(f.folder("F", 40));
        f.add(f.folder("G", 35));
        BoardEntity templates = f.folder("T", 30);
        templates.isTemplate = true;
        f.add(templates);
        f.add(f.board("a", QStringLiteral("F"), 20));
        f.add(f.board("b", std::nullopt, 10));
        BoardEntity t = f.board("t", std::nullopt, 5);
        t.isTemplate = true;
        f.add(t);
        BoardCollectionView& view = f.show(true);
        // Folders of two patients' workspaces, and a board of the first, among the boards offered.
        const auto managed = [&f](const QString& id, const QString& patient, bool folder) {
            BoardEntity b = folder ? f.folder(id) : f.board(id);
            b.remoteRole = QStringLiteral("managed");
            b.remoteCounterpartUserId = patient;
            return std::make_shared<const BoardEntity>(b);
        };
        BoardCollectionView::Inputs inputs = view.inputs();
        BoardList targets = inputs.boards;
        targets.push_back(managed("P1", "p1", true));
        targets.push_back(managed("P2", "p2", true));
        inputs.moveTargets = targets;
        view.setInputs(std::move(inputs));
        const BoardPtr chosen = board == "m" ? managed("m", "p1", false) : f.stored(board);

        view.moveToFolder(chosen);
        QDialog* chooser = f.dialog("moveToFolderDialog");
        QVERIFY(chooser);
        QStringList shown;
        for (QPushButton* option : chooser->findChildren<QPushButton*>())
            if (option->objectName().startsWith("move-option-")) shown.append(option->objectName().mid(12));
        QCOMPARE(shown, offered);
        QCOMPARE(child(chooser, "move-option-outside")->text(), QStringLiteral("Outside folders"));
        chooser->reject();
    }

    // A folder's name is offered as written: an "&" in it is no keyboard shortcut that swallows the character.
    void moveToFolderShowsNamesAsWritten() {
        CollectionFixture f;
        BoardEntity named = f.folder("F", 40);
        named.name = QStringLiteral("Tom &Jerry");
        f.add(named);
        f.add(f.board("a", std::nullopt, 20));
        BoardCollectionView& view = f.show(true);
        view.moveToFolder(f.stored("a"));
        QDialog* chooser = f.dialog("moveToFolderDialog");
        QVERIFY(chooser);
        auto* option = child(chooser, "move-option-F");
        QVERIFY(option);
        QVERIFY(QKeySequence::mnemonic(option->text()).isEmpty());
        QCOMPARE(option->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Tom &Jerry"));
        chooser->reject();
    }

    // Each choice of "Move to folder" is written: a folder, then "Outside folders".
    void moveToFolderWritesTheChoice() {
        CollectionFixture f;
        f.add(f.folder("F", 40));
        f.add(f.folder("G", 35));
        f.add(f.board("a", QStringLiteral("F"), 20));
        BoardCollectionView& view = f.show(true);

        view.moveToFolder(f.stored("a"));
        QDialog* chooser = f.dialog("moveToFolderDialog");
        QVERIFY(chooser);
        child(chooser, "move-option-G")->click();
        QVERIFY(f.settled("a", QStringLiteral("G")));
        QCOMPARE(f.changes, 1);

        view.moveToFolder(f.stored("a"));
        chooser = f.dialog("moveToFolderDialog");
        QVERIFY(chooser);
        child(chooser, "move-option-outside")->click();
        QVERIFY(f.settled("a", std::nullopt));
        QCOMPARE(f.folderOf("a"), std::nullopt);
        QCOMPARE(f.changes, 2);
    }

    // A border is saved onto the board as it is when "Save" is pressed: a rename written while the dialog was open
    // stays, and the card shows both.
    void aBorderIsSavedOntoTheBoardAsItIsThen() {
        CollectionFixture f;
        f.add(f.board("b", std::nullopt, 10));
        BoardCollectionView& view = f.show(true);
        view.editBorder(f.stored("b"));
        QPointer<QDialog> border = f.dialog("boardBorderDialog");
        QVERIFY(border);
        child(border, "collection-color-E53935")->click();

        BoardEntity renamed = *f.stored("b");
        renamed.name = QStringLiteral("Lunch");
        test::awaitTask(f.previews.store.boards().updateBoard(renamed));
        QTRY_COMPARE(qobject_cast<QPushButton*>(view.rootGrid()->cardFor("b"))->text(), QStringLiteral("Lunch"));
        QVERIFY(border && border->isVisible());

        child(border, "boardBorderSave")->click();
        QTRY_COMPARE(f.stored("b")->cardBorderColor, std::optional<QString>("#E53935"));
        QCOMPARE(f.stored("b")->name, QStringLiteral("Lunch"));
        QTRY_COMPARE(f.changes, 1);
        // The view frames the card in the new colour.
        QTRY_VERIFY(child<QWidget>(view.rootGrid()->cellFor("b"), "collectionCardFrame"));
    }

    // A dialog of the view about one board closes when the board goes; nothing is written.
    void aBoardsDialogClosesWhenTheBoardGoes_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("border") << "boardBorderDialog";
        QTest::newRow("move to folder") << "moveToFolderDialog";
    }
    void aBoardsDialogClosesWhenTheBoardGoes() {
        QFETCH(QString, dialog);
        CollectionFixture f;
        f.add(f.folder("F", 40));
        f.add(f.board("b", std::nullopt, 10));
        BoardCollectionView& view = f.show(true);
        if (dialog == "boardBorderDialog")
            view.editBorder(f.stored("b"));
        else
            view.moveToFolder(f.stored("b"));
        QPointer<QDialog> open = f.dialog(dialog);
        QVERIFY(open);
        test::awaitTask(f.previews.store.boards().deleteBoard(QStringLiteral("b")));
        QTRY_VERIFY(!open || !open->isVisible());
        QVERIFY(!f.stored("b"));
        QCOMPARE(f.changes, 0);
    }

    // A change of one board shows on that board's card in place: no card is built again, neither for it nor for
    // its neighbours, and none when the view turns read-only and back (the cards take the actions there are).
    void cardsFollowTheirBoardsInPlace() {
        CollectionFixture f;
        fillOneFolder(f);
        BoardCollectionView& view = f.show(true);
        tapFolder(f, "F");
        QVERIFY(view.folderGrid());
        const int built = f.builds;
        QPointer<QWidget> b = view.rootGrid()->cardFor("b");
        QPointer<QWidget> a = view.folderGrid()->cardFor("a");
        QPointer<QWidget> folder = view.rootGrid()->cardFor("F");
        QVERIFY(b && a && folder);

        BoardEntity renamed = *f.stored("a");
        renamed.name = QStringLiteral("Lunch");
        test::awaitTask(f.previews.store.boards().updateBoard(renamed));
        QTRY_COMPARE(qobject_cast<QPushButton*>(a.data())->text(), QStringLiteral("Lunch"));
        BoardEntity folderRenamed = *f.stored("F");
        folderRenamed.name = QStringLiteral("Food");
        test::awaitTask(f.previews.store.boards().updateBoard(folderRenamed));
        QTRY_COMPARE(qobject_cast<BoardFolderCard*>(folder.data())->folder().name, QStringLiteral("Food"));

        BoardCollectionView::Inputs inputs = view.inputs();
        inputs.editable = false;
        view.setInputs(inputs);
        QVERIFY(!b->property("hasActions").toBool());
        QVERIFY(!view.rootGrid()->dragEnabled());
        inputs.editable = true;
        view.setInputs(inputs);
        QVERIFY(b->property("hasActions").toBool());

        QVERIFY(b && a && folder);
        QCOMPARE(view.rootGrid()->cardFor("b"), b.data());
        QCOMPARE(view.folderGrid()->cardFor("a"), a.data());
        QCOMPARE(f.builds, built);
    }

    // The cells grow taller with the text the view is given: its font against the theme's body text, clamped to
    // 1.0 … 1.8 (4 columns at this width).
    void theTextScaleShapesTheCells_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("theme's text") << 1.0 << 1.3;
        QTest::newRow("half as large again") << 1.5 << 1.3 / 1.5;
        QTest::newRow("two and a half times") << 2.5 << 1.3 / 1.8;
        QTest::newRow("smaller") << 0.75 << 1.3;
    }
    void theTextScaleShapesTheCells() {
        QFETCH(qreal, scale);
        QFETCH(qreal, ratio);
        CollectionFixture f;
        f.add(f.board("b", std::nullopt, 10));
        BoardCollectionView& view = f.show(true);
        QFont font = f.window->font();
        font.setPixelSize(qRound(AppTheme::pixelSize(TextRole::bodyMedium) * scale));
        f.window->setFont(font);
        QTRY_COMPARE(view.rootGrid()->columns(), 4);
        QTRY_VERIFY2(qAbs(view.rootGrid()->aspectRatio() - ratio) < 0.02,
                     qPrintable(QString::number(view.rootGrid()->aspectRatio())));
    }

    // The band's header keeps to the band's width: the buttons go to a line of their own when the name and they do
    // not fit side by side, and a name too long for a whole line is cut, the whole of it kept for screen readers.
    void theBandsHeaderKeepsToItsWidth_data() {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short, wide") << 4 << 1000 << false << false;
        QTest::newRow("medium, narrow") << 16 << 380 << true << false;
        QTest::newRow("long, narrow") << 200 << 380 << true << true;
    }
    void theBandsHeaderKeepsToItsWidth() {
        QFETCH(int, nameLength);
        QFETCH(int, width);
        QFETCH(bool, wrapped);
        QFETCH(bool, cut);
        CollectionFixture f;
        BoardEntity folder = f.folder("F", 40);
        folder.name = QString(nameLength, QLatin1Char('w'));
        f.add(folder);
        f.add(f.board("a", QStringLiteral("F"), 30));
        BoardCollectionView& view = f.show(true);
        f.window->resize(width, 900);
        QTRY_COMPARE(view.width(), width);
        tapFolder(f, "F");
        FolderBand* band = view.band();
        QVERIFY(band);
        FolderBandHeader* header = band->header();
        QTRY_VERIFY(header->width() > 0 && band->width() <= view.width());
        QCOMPARE(header->wrapped(), wrapped);
        const QString whole = folder.name + QStringLiteral(" · Collapse folder");
        QCOMPARE(header->collapseText(), whole);
        QCOMPARE(header->collapseButton()->accessibleName(), whole);
        QCOMPARE(header->shownText() != whole, cut);
        // The name is cut, never the action.
        if (cut) QVERIFY(header->shownText().endsWith(QChar(0x2026) + QStringLiteral(" · Collapse folder")));
        // Everything of the header lies inside it, the buttons at its end.
        QVERIFY(header->rect().contains(header->collapseButton()->geometry()));
        for (QAbstractButton* button : header->actionButtons()) QVERIFY(header->rect().contains(button->geometry()));
        const QRect last = header->actionButtons().last()->geometry();
        QVERIFY2(header->width() - last.right() <= 2, qPrintable(QString::number(last.right())));
        if (wrapped) QVERIFY(last.top() > header->collapseButton()->geometry().bottom());
    }

    void theBandHangsUnderItsFolder_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("folderIndex");
        QTest::addColumn<bool>("squareStart");
        QTest::addColumn<bool>("squareEnd");
        QTest::newRow("2 columns, first") << QLocale::English << 500 << 0 << true << false;
        QTest::newRow("2 columns, second, he") << QLocale::Hebrew << 500 << 1 << false << true;
        QTest::newRow("3 columns, middle") << QLocale::English << 800 << 1 << false << false;
    }
    void theBandHangsUnderItsFolder() {
        QFETCH(QLocale::Language, language);
        QFETCH(int, width);
        QFETCH(int, folderIndex);
        QFETCH(bool, squareStart);
        QFETCH(bool, squareEnd);
        CollectionFixture f;
        for (int i = 0; i < 3; ++i) {
            if (i == folderIndex)
                f.add(f.folder("F", 100 - i));
            else
                f.add(f.board(QStringLiteral("x%1").arg(i), std::nullopt, 100 - i));
        }
        f.add(f.board("m", QStringLiteral("F"), 1));
        BoardCollectionView& view = f.show(true, language);
        f.window->resize(width, 900);
        QTRY_COMPARE(view.width(), width);
        tapFolder(f, "F");

        FolderBand* band = view.band();
        QCOMPARE(band->squareStartCorner(), squareStart);
        QCOMPARE(band->squareEndCorner(), squareEnd);
        // The bridge stands right under the folder card.
        QWidget* bridge = band->findChild<QWidget*>("folder-bridge-F");
        const QRect card = view.rootGrid()->cellFor("F")->geometry();
        const QPoint bridgeCentre = bridge->mapTo(view.rootGrid(), bridge->rect().center());
        QVERIFY2(std::abs(bridgeCentre.x() - card.center().x()) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(bridgeCentre.x()).arg(card.center().x())));
        QVERIFY(bridgeCentre.y() > card.bottom());
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardCollectionView)
#include "test_board_collection_view.moc"
