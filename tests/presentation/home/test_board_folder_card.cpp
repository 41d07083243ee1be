/*
 * Exercises the home screen's folder card: how its preview grid is laid out, which member previews
 * and count label it builds, how taps reach its toggle and add button, what it reports to
 * assistive technology and how its surface is painted. Each test builds a card through cardOf from
 * a PreviewFixture's services, one fixed folder entity and a generated member list, with
 * animations off and a 400 × 300 size so that pixel checks land on known points. Child widgets are
 * found by object name, so those names are part of what the tests pin down.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "core/theme/app_palette.h"
#include "core/theme/board_preview_colors.h"
#include "core/theme/collection_style.h"
#include "presentation/home/board_folder_card.h"
#include "presentation/home/preview_fixture.h"

namespace tovaka {

using test::near;
using test::PreviewFixture;

namespace {

// The folder's own colour; folderBoard stores it as hex and the surface test derives its expected
// tint and outline from it, so changing it moves every colour check there.
const QColor kFolderColor = QColor::fromRgb(40, 120, 200);

// The folder's id, folder-1, fixes the object names looked up below, such as
// folder-toggle-folder-1, folder-add-folder-1 and folder-card-folder-1.
BoardEntity folderBoard() {
    // A fixed timestamp keeps the entity the same on every run, whatever the clock says.
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    return BoardEntity{.id = QStringLiteral("folder-1"),
                       .name = QStringLiteral("Food"),
                       .isFolder = true,
                       .folderColor = CollectionStyle::hex(kFolderColor),
                       .createdAt = at,
                       .updatedAt = at};
}

// Builds `count` plain boards named member-0, member-1 and so on, each with folderId folder-1; a
// count of 0 gives an empty list, which the card shows as its empty state.
BoardList membersOf(int count) {
    BoardList members;
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1700000000);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("member-%1").arg(i);
        members.push_back(std::make_shared<const BoardEntity>(BoardEntity{
            .id = id, .name = id, .folderId = QStringLiteral("folder-1"), .createdAt = at, .updatedAt = at}));
    }
    return members;
}

std::unique_ptr<BoardFolderCard> cardOf(PreviewFixture& fx, int members, QLocale::Language language,
                                        Qt::LayoutDirection direction = Qt::LeftToRight) {
    // The card gets the members at construction; setMembers can replace them later, as nineMembers
    // does.
    auto card = std::make_unique<BoardFolderCard>(fx.services(), folderBoard(), membersOf(members));
    card->setLocale(QLocale(language));
    card->setLayoutDirection(direction);
    // With animations off, checks that follow show or setOpen read the card's end state at once.
    card->setAnimationsEnabled(false);
    // The pixel points in surface and tapsAndTheAddButton assume this size: x 80 and x 320 are a
    // fifth of 400 in from each side.
    card->resize(400, 300);
    return card;
}

QImage rendered(QWidget& widget) {
    // Filled transparent so any pixel the card leaves unpainted keeps alpha 0, which the tab and
    // corner checks rely on.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so no window background is
    // painted under the card and the corners and tab edges stay measurable.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Converted out of premultiplied form so pixelColor returns plain colour and alpha values for
    // comparison.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A click where a finger would land: on whatever child takes the press there.
void tapAt(QWidget& widget, QPoint point) {
    // childAt gives the deepest visible child under the point; the click goes there with the point
    // mapped into that child's coordinates, and to the card itself where no child lies.
    QWidget* target = widget.childAt(point);
    if (!target) target = &widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&widget, point));
}

// The count label must exist: a missing one makes findChild return null and the test crash rather
// than fail.
QString countText(BoardFolderCard& card) { return card.findChild<QLabel*>(QStringLiteral("folder-count"))->text(); }

}  // namespace

class TestBoardFolderCard : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so every rendered label uses the fixture's fonts.
    void initTestCase() { PreviewFixture::loadFonts(); }

    // A preview area of 304 × 204; cells 4 apart.
    void previewCells_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QRectF>("first");
        QTest::addColumn<QRectF>("last");
        // With no members there are no cells; the empty first and last rects are never compared
        // because previewCells returns early.
        QTest::newRow("none") << 0 << false << 0 << QRectF() << QRectF();
        QTest::newRow("one fills the area") << 1 << false << 1 << QRectF(0, 0, 304, 204) << QRectF(0, 0, 304, 204);
        // Two columns and two rows: (304 − 4) / 2 = 150 wide and (204 − 4) / 2 = 100 high, so the
        // last cell starts at 150 + 4 = 154 and 100 + 4 = 104.
        QTest::newRow("four: 2 × 2") << 4 << false << 4 << QRectF(0, 0, 150, 100) << QRectF(154, 104, 150, 100);
        // Right to left, the first cell moves to the right (x 154) and the last to the left of the
        // bottom row (x 0).
        QTest::newRow("four, right to left: from the right")
            << 4 << true << 4 << QRectF(154, 0, 150, 100) << QRectF(0, 104, 150, 100);
        // Three columns: (304 − 2 × 4) / 3 = 296 / 3 wide; the fifth cell is the second of row
        // two, at 296 / 3 + 4.
        QTest::newRow("five: 3 × 2") << 5 << false << 5 << QRectF(0, 0, 296.0 / 3, 100)
                                     << QRectF(296.0 / 3 + 4, 104, 296.0 / 3, 100);
        // Nine members give at most six cells; the last is the third of row two, at 2 × (296 / 3 +
        // 4).
        QTest::newRow("nine: six shown, 3 × 2")
            << 9 << false << 6 << QRectF(0, 0, 296.0 / 3, 100) << QRectF(2 * (296.0 / 3 + 4), 104, 296.0 / 3, 100);
    }
    void previewCells() {
        QFETCH(int, members);
        QFETCH(bool, rtl);
        QFETCH(int, cells);
        QFETCH(QRectF, first);
        QFETCH(QRectF, last);
        // previewCells is static, so the layout is checked without building a card.
        const std::vector<QRectF> got =
            BoardFolderCard::previewCells(QSizeF(304, 204), members, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(int(got.size()), cells);
        // Stops before front() and back(), which an empty vector cannot give.
        if (cells == 0) return;
        QCOMPARE(got.front(), first);
        QCOMPARE(got.back(), last);
    }

    // The first six members are previewed in order, as tile shapes only; the sixth carries the number hidden.
    void nineMembers() {
        PreviewFixture fx;
        auto card = cardOf(fx, 9, QLocale::English);
        card->show();
        for (int i = 0; i < 9; ++i) {
            // Member cells are named by their position; only positions 0 to 5 exist.
            auto* cell = card->findChild<QWidget*>(QStringLiteral("folder-preview-member-%1").arg(i));
            QCOMPARE(cell != nullptr, i < 6);
            if (!cell) continue;
            auto* preview = cell->findChild<BoardPreview*>();
            QVERIFY(preview && preview->shapesOnly());
            auto* more = cell->findChild<QLabel*>(QStringLiteral("folder-preview-more"));
            QCOMPARE(more != nullptr, i == 5);
            // +3 is the 9 − 6 members left out of the preview.
            if (more) QCOMPARE(more->text(), QStringLiteral("+3"));
        }
        QCOMPARE(countText(*card), QStringLiteral("9 boards"));
        // The empty-state icon exists even with members; it is only hidden.
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("folder-empty-icon"))->isVisible());

        // findChild also finds hidden widgets, so the null results that follow show that the cells
        // from position 2 up and the more label are no longer children of the card after
        // setMembers.
        card->setMembers(membersOf(2));
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("folder-preview-member-2")));
        QVERIFY(!card->findChild<QLabel*>(QStringLiteral("folder-preview-more")));
        QCOMPARE(countText(*card), QStringLiteral("2 boards"));
    }

    void memberCount_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("members");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English, none") << QLocale::English << 0 << "0 boards";
        QTest::newRow("English, one") << QLocale::English << 1 << "1 board";
        QTest::newRow("English, two") << QLocale::English << 2 << "2 boards";
        // The Hebrew one-board and Arabic two-board forms carry no digit, so the count text
        // follows each language's plural forms rather than joining a number and a noun.
        QTest::newRow("Hebrew, one") << QLocale::Hebrew << 1 << QStringLiteral("לוח אחד");
        QTest::newRow("Hebrew, two") << QLocale::Hebrew << 2 << QStringLiteral("2 לוחות");
        QTest::newRow("Arabic, none") << QLocale::Arabic << 0 << QStringLiteral("0 لوحة");
        QTest::newRow("Arabic, two") << QLocale::Arabic << 2 << QStringLiteral("لوحتان");
    }
    void memberCount() {
        QFETCH(QLocale::Language, language);
        QFETCH(int, members);
        QFETCH(QString, expected);
        PreviewFixture fx;
        auto card = cardOf(fx, members, language);
        card->show();
        QCOMPARE(countText(*card), expected);
        // isVisible needs the card shown; the empty icon shows only with no members and the
        // preview area only with some.
        QCOMPARE(card->findChild<QWidget*>(QStringLiteral("folder-empty-icon"))->isVisible(), members == 0);
        QCOMPARE(card->findChild<QWidget*>(QStringLiteral("folder-previews"))->isVisible(), members > 0);
    }

    // The whole card toggles the folder; the add button, shown only where boards can be added, adds.
    void tapsAndTheAddButton() {
        PreviewFixture fx;
        auto card = cardOf(fx, 2, QLocale::English);
        card->show();
        // Waiting for the window to be exposed makes the clicks below land on a laid-out, shown
        // card.
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        QSignalSpy tapped(card.get(), &BoardFolderCard::tapped);
        QSignalSpy add(card.get(), &BoardFolderCard::addRequested);
        auto* toggle = card->findChild<QAbstractButton*>(QStringLiteral("folder-toggle-folder-1"));
        auto* addButton = card->findChild<QAbstractButton*>(QStringLiteral("folder-add-folder-1"));
        QVERIFY(toggle && addButton);
        QCOMPARE(card->objectName(), QStringLiteral("folder-card-folder-1"));
        // The add button starts hidden and appears only after setCanAddBoards(true).
        QVERIFY(!addButton->isVisible());
        // A tap on the name or on a preview lands on the card's one target.
        tapAt(*card, QPoint(200, 150));
        // Each of the two points raises tapped once, so whatever child lies under them passes the
        // press on as a tap of the card.
        tapAt(*card, QPoint(60, 35));
        QCOMPARE(tapped.count(), 2);

        card->setCanAddBoards(true);
        QVERIFY(addButton->isVisible());
        QCOMPARE(addButton->toolTip(), QStringLiteral("Add boards"));
        // The add button raises addRequested only; tapped stays at 2.
        QTest::mouseClick(addButton, Qt::LeftButton);
        QCOMPARE(add.count(), 1);
        QCOMPARE(tapped.count(), 2);
    }

    void accessibilityHints_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QString>("open");
        QTest::newRow("English") << QLocale::English << "Expand folder"
                                 << "Collapse folder";
        QTest::newRow("Hebrew") << QLocale::Hebrew << QStringLiteral("פתיחת התיקייה")
                                << QStringLiteral("קיפול התיקייה");
        QTest::newRow("Arabic") << QLocale::Arabic << QStringLiteral("فتح المجلد") << QStringLiteral("طيّ المجلد");
    }
    void accessibilityHints() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, closed);
        QFETCH(QString, open);
        PreviewFixture fx;
        // The card is never shown: the accessible name and description are set whether or not it
        // is on screen.
        auto card = cardOf(fx, 1, language);
        auto* toggle = card->findChild<QAbstractButton*>(QStringLiteral("folder-toggle-folder-1"));
        // The toggle's name is the folder name, while its description names the action and follows
        // the locale cardOf sets.
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Food"));
        QCOMPARE(toggle->accessibleDescription(), closed);
        card->setOpen(true);
        QCOMPARE(toggle->accessibleDescription(), open);
    }

    // For assistive technology the card is a button with the folder's name, marked expanded while the folder is
    // open and collapsed while it is closed; pressing it through the interface toggles the folder.
    void assistiveTechnologyHearsWhetherItIsOpen() {
        PreviewFixture fx;
        auto card = cardOf(fx, 2, QLocale::English);
        card->show();
        auto* toggle = card->findChild<QAbstractButton*>(QStringLiteral("folder-toggle-folder-1"));
        // The interface is queried once and its state read again after each setOpen, so the
        // expanded and collapsed flags follow the card live.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(toggle);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Food"));
        QVERIFY(button->state().expandable);
        QVERIFY(!button->state().expanded);
        QVERIFY(button->state().collapsed);

        card->setOpen(true);
        QVERIFY(button->state().expanded);
        QVERIFY(!button->state().collapsed);
        card->setOpen(false);
        QVERIFY(!button->state().expanded);

        QSignalSpy tapped(card.get(), &BoardFolderCard::tapped);
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions);
        // Pressing through the accessibility interface raises tapped just as a click does.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tapped.count(), 1);
    }

    // The name keeps to the start side whatever its script: a Latin name in a right-to-left card stays by the
    // folder icon on the right.
    void nameStaysOnTheStartSide_data() {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void nameStaysOnTheStartSide() {
        QFETCH(bool, rtl);
        PreviewFixture fx;
        // The locale stays Hebrew in both rows, so only the layout direction changes between them.
        auto card = cardOf(fx, 2, QLocale::Hebrew, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
        auto* name = card->findChild<QLabel*>(QStringLiteral("folder-name"));
        QCOMPARE(name->text(), QStringLiteral("Food"));
        QImage image(name->size(), QImage::Format_ARGB32_Premultiplied);
        // A white fill makes any pixel with qGray below 128 count as ink from the name.
        image.fill(Qt::white);
        name->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // first starts past the last column and last at −1, so a label with no ink leaves last at
        // −1 and fails the check after the scan.
        int first = image.width();
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGray(image.pixel(x, y)) < 128) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        QVERIFY(last >= 0);
        if (rtl) {
            // Right to left, the ink must end within 8 pixels of the label's right edge; left to
            // right it must start within 8 pixels of its left edge.
            QVERIFY2(image.width() - 1 - last < 8,
                     qPrintable(QStringLiteral("ink ends at %1 of %2").arg(last).arg(image.width())));
        } else {
            QVERIFY2(first < 8, qPrintable(QStringLiteral("ink starts at %1").arg(first)));
        }
    }

    // The tab stands on the start side; a closed card has rounded bottom corners and an outline in the folder's
    // colour, an open one square corners, a stronger tint and no outline.
    void surface_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("open");
        QTest::newRow("closed, left to right") << false << false;
        QTest::newRow("closed, right to left") << true << false;
        QTest::newRow("open, left to right") << false << true;
        QTest::newRow("open, right to left") << true << true;
    }
    void surface() {
        QFETCH(bool, rtl);
        QFETCH(bool, open);
        PreviewFixture fx;
        // No members, so the card shows its empty state.
        auto card = cardOf(fx, 0, QLocale::English, rtl ? Qt::RightToLeft : Qt::LeftToRight);
        card->setOpen(open);
        const QImage image = rendered(*card);
        const int start = rtl ? 320 : 80;  // on the tab: the first fifth of the width from the start side
        const int end = rtl ? 80 : 320;
        // Row 3 is at the top of the card: opaque above the tab on the start side, transparent at
        // the same height on the end side, where no tab stands.
        QVERIFY(image.pixelColor(start, 3).alpha() == 255);
        QCOMPARE(image.pixelColor(end, 3).alpha(), 0);

        QColor tint = kFolderColor;
        // An open card uses tint alpha 40, a closed one 18; each is composited over the light
        // palette's surface colour.
        tint.setAlpha(open ? 40 : 18);
        const QColor fill = board_preview_colors::composite(tint, AppPalette::light().surface);
        QCOMPARE(card->surfaceColor(), fill);
        QVERIFY(near(image.pixelColor(200, 290), fill, 2));                                  // below the footer
        // At x 0 an open card shows its fill; a closed one shows the outline, compared loosely,
        // with a tolerance of 60, against the folder colour.
        QVERIFY(near(image.pixelColor(0, 150), open ? fill : kFolderColor, open ? 2 : 60));  // the edge
        // Pixel (1, 298) lies in the bottom corner: opaque with the square corners of an open
        // card, transparent outside the rounded corner of a closed one.
        QCOMPARE(image.pixelColor(1, 298).alpha() == 255, open);                             // the bottom corner
    }
};

}  // namespace tovaka

// Creates the application and runs each private slot in turn, feeding every _data table to its
// test row by row.
QTEST_MAIN(tovaka::TestBoardFolderCard)
#include "test_board_folder_card.moc"
