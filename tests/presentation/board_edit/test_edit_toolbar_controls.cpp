/*
 * Tests the toolbar's building blocks one at a time. These are the labelled and icon buttons'
 * press, enable and size rules, the scroller that scrolls a too-wide row and shades its hidden
 * sides, and the selection toolbar's state and layout. Each test owns its widgets through a parent
 * widget on its own stack, so they are destroyed when the slot ends. Scroller rows are either
 * plain fixed-size widgets or rows of 100-pixel buttons that count their runs. The button rows let
 * the tests prove that wheel and touch scrolling never run a button.
 */
#include <QGraphicsEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/board_edit/editor_toolbar_button.h"
#include "presentation/board_edit/horizontal_overflow_scroller.h"
#include "support/window_input.h"

using namespace tovaka;

// Lets a layout direction be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// A row of fixed-width blocks, `total` pixels wide.
QWidget* makeRow(int total) {
    auto* row = new QWidget;
    // Fixed at 40 high; only the width matters to the scroller tests.
    row->setFixedSize(total, 40);
    return row;
}

// A row `total` pixels wide covered by toolbar buttons 100 pixels wide, each counting its runs in `runs`.
QWidget* makeButtonRow(int total, int& runs) {
    QWidget* row = makeRow(total);
    // Only whole 100-pixel slots get a button: a 900-wide row gets nine, at x = 0 through 800, and
    // a leftover under 100 pixels stays empty.
    for (int x = 0; x + 100 <= total; x += 100) {
        auto* button = new EditorToolbarButton(nullptr, QStringLiteral("add"), QStringLiteral("B"), row);
        // Captures runs by reference, so the caller's counter must outlive the row.
        button->setOnPressed([&runs] { ++runs; });
        button->setGeometry(x, 0, 100, 40);
    }
    return row;
}

}  // namespace

class TestEditToolbarControls : public QObject {
    Q_OBJECT

private slots:
    // A press shrinks the button and a release on it runs the action once before it grows back. A
    // press that glides off grows back even before release, and releasing outside runs nothing.
    void buttonRunsItsActionOnlyWhenThePressEndsOnIt() {
        QWidget window;
        window.resize(1000, 700);
        auto* button = new EditorToolbarButton(nullptr, QStringLiteral("add"), QStringLiteral("Multi-add"), &window);
        int runs = 0;
        button->setOnPressed([&runs] { ++runs; });
        button->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        test::Finger finger(window);
        const QPoint centre = test::centreInWindow(*button);
        finger.press(centre);
        // Polled because the shrink happens over time rather than at once.
        QTRY_VERIFY(button->pressScale() < 1.0);
        finger.release(centre);
        QCOMPARE(runs, 1);
        QTRY_COMPARE(button->pressScale(), 1.0);

        // Pressed, then released outside: it grows back and nothing runs.
        finger.press(centre);
        QTRY_VERIFY(button->pressScale() < 1.0);
        // A point 50 pixels past the button's bottom-right corner, in window coordinates.
        const QPoint outside = test::inWindowOf(*button, QPointF(button->width() + 50, button->height() + 50));
        finger.glide(centre, outside);
        QTRY_COMPARE(button->pressScale(), 1.0);
        finger.release(outside);
        QCOMPARE(runs, 1);
        QTRY_COMPARE(button->pressScale(), 1.0);
    }

    // A button with no action is disabled. Giving it one enables it and leaves every pixel
    // unchanged. Clearing the action with an empty function makes a click run nothing and leaves
    // the press scale at 1.
    void buttonWithoutActionIsDisabledButLooksTheSame() {
        QWidget window;
        window.resize(1000, 700);
        auto* button = new EditorToolbarButton(nullptr, QStringLiteral("add"), QStringLiteral("Delete"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!button->isEnabled());
        const QImage before = button->grab().toImage();
        int runs = 0;
        button->setOnPressed([&runs] { ++runs; });
        QVERIFY(button->isEnabled());
        QCOMPARE(button->grab().toImage(), before);
        button->setOnPressed({});
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 0);
        QCOMPARE(button->pressScale(), 1.0);
    }

    // An 800 × 400 window still counts as a phone, so the class does not depend on width alone.
    void buttonSizesFollowTheWindowsSizeClass_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << QSize(400, 800) << 48;
        QTest::newRow("phone landscape") << QSize(800, 400) << 48;
        QTest::newRow("tablet") << QSize(1280, 800) << 60;
    }
    void buttonSizesFollowTheWindowsSizeClass() {
        QFETCH(QSize, window);
        QFETCH(int, height);
        QWidget host;
        host.resize(window);
        auto* button = new EditorToolbarButton(nullptr, QStringLiteral("add"), QStringLiteral("PDF/Print"), &host);
        auto* icon = new ToolbarIconButton(nullptr, QStringLiteral("undo"), &host);
        // The icon button is a square whose side is the labelled button's height.
        QCOMPARE(button->sizeHint().height(), height);
        QCOMPARE(icon->sizeHint(), QSize(height, height));
        // As wide as its margins, icon, gap and text.
        const auto m = EditorToolbarButton::metricsFor(height == 48);
        // Only a lower bound, since the text's width depends on the font.
        QVERIFY(button->sizeHint().width() > 2 * m.padding + m.iconSize + m.gap);
    }

    void disabledIconButtonIsFadedAndIgnoresTaps() {
        QWidget window;
        window.resize(1000, 700);
        auto* button = new ToolbarIconButton(nullptr, QStringLiteral("undo"), &window);
        int runs = 0;
        button->setAction(false, [&runs] { ++runs; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Checked at once, since the disabled state was set before the window was shown.
        QCOMPARE(button->opacity(), ToolbarIconButton::disabledOpacity);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 0);
        button->setAction(true, [&runs] { ++runs; });
        // Polled: becoming enabled brings the opacity up to 1 over time.
        QTRY_COMPARE(button->opacity(), 1.0);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
    }

    // The scroller is 400 wide, so 200 of content fits and 900 overflows. In right-to-left the
    // start is the right end, so content hidden after the start lies on the left.
    void scrollerShadesTheSidesWhereButtonsAreHidden_data() {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<QString>("where");  // start, middle, end
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::newRow("fits") << 200 << "start" << Qt::LeftToRight << false << false;
        QTest::newRow("ltr at the start") << 900 << "start" << Qt::LeftToRight << false << true;
        QTest::newRow("ltr in the middle") << 900 << "middle" << Qt::LeftToRight << true << true;
        QTest::newRow("ltr at the end") << 900 << "end" << Qt::LeftToRight << true << false;
        QTest::newRow("rtl at the start") << 900 << "start" << Qt::RightToLeft << true << false;
        QTest::newRow("rtl at the end") << 900 << "end" << Qt::RightToLeft << false << true;
    }
    void scrollerShadesTheSidesWhereButtonsAreHidden() {
        QFETCH(int, contentWidth);
        QFETCH(QString, where);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, left);
        QFETCH(bool, right);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(500, 100);
        auto* scroller = new HorizontalOverflowScroller(makeRow(contentWidth), 32, &window);
        scroller->setGeometry(0, 0, 400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = scroller->scrollArea()->horizontalScrollBar();
        // Half the maximum scroll value puts the view in the middle.
        if (where == QLatin1String("middle")) bar->setValue(bar->maximum() / 2);
        if (where == QLatin1String("end")) bar->setValue(bar->maximum());
        QCOMPARE(scroller->leftShaded(), left);
        QCOMPARE(scroller->rightShaded(), right);
        // tint(true) is the left tint and tint(false) the right one, matching the left and right
        // columns.
        QCOMPARE(scroller->tint(true)->isVisible(), left);
        QCOMPARE(scroller->tint(false)->isVisible(), right);
        // The content fades only while a side is shaded.
        QCOMPARE(scroller->scrollArea()->graphicsEffect()->isEnabled(), left || right);
    }

    // A wheel turned over the row (over one of its buttons) scrolls it sideways: a turn towards the user goes on
    // towards the end of the row in either reading direction (the left end in a right-to-left layout), as a
    // board's own sideways scrolling does. The buttons do not run.
    void wheelOverTheRowScrollsItSideways_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("towardsEnd");
        QTest::newRow("left to right") << Qt::LeftToRight << -120;
        QTest::newRow("right to left") << Qt::RightToLeft << -120;
    }
    void wheelOverTheRowScrollsItSideways() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, towardsEnd);
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(500, 100);
        int runs = 0;
        auto* scroller = new HorizontalOverflowScroller(makeButtonRow(900, runs), 32, &window);
        scroller->setGeometry(0, 0, 400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint over = test::centreInWindow(*scroller);
        // Confirms the wheel lands on a button, so the check that nothing runs means something.
        QVERIFY(qobject_cast<EditorToolbarButton*>(window.childAt(over)));
        QVERIFY(!scroller->hiddenBefore() && scroller->hiddenAfter());

        // One notch leaves the start without reaching the end, so content is hidden on both sides.
        test::wheel(window, over, towardsEnd);
        QVERIFY(scroller->hiddenBefore());
        QVERIFY(scroller->hiddenAfter());
        // Twenty further notches reach the end, and twenty the other way return to the start.
        for (int notch = 0; notch < 20; ++notch) test::wheel(window, over, towardsEnd);
        QVERIFY(scroller->hiddenBefore());
        QVERIFY(!scroller->hiddenAfter());
        for (int notch = 0; notch < 20; ++notch) test::wheel(window, over, -towardsEnd);
        QVERIFY(!scroller->hiddenBefore());
        QVERIFY(scroller->hiddenAfter());
        QCOMPARE(runs, 0);
    }

    // A finger drawn across the row scrolls it, also when it lands on a button, and that button does not run.
    void aTouchDragAcrossTheRowScrollsItAndRunsNoButton() {
        QWidget window;
        window.resize(500, 100);
        int runs = 0;
        auto* scroller = new HorizontalOverflowScroller(makeButtonRow(900, runs), 32, &window);
        scroller->setGeometry(0, 0, 400, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 150 pixels right of the scroller's centre lands on a button; the finger then moves 300
        // pixels left.
        const QPoint from = test::centreInWindow(*scroller) + QPoint(150, 0);
        auto* landed = qobject_cast<EditorToolbarButton*>(window.childAt(from));
        QVERIFY(landed);
        test::TouchFinger finger(window);
        finger.press(from);
        finger.glide(from, from - QPoint(300, 0));
        finger.release(from - QPoint(300, 0));
        QTRY_VERIFY(scroller->hiddenBefore());
        QCOMPARE(runs, 0);
        // The button it landed on is drawn at its full size again.
        QTRY_COMPARE(landed->pressScale(), 1.0);
    }

    // Half a pixel or less counts as nothing hidden: an offset of 0.5 from the start hides nothing
    // and 0.6 does; with a maximum of 100, 99.5 hides nothing after and 99.4 does.
    void scrollerCountsHalfAPixelAsNothingHidden() {
        QVERIFY(!HorizontalOverflowScroller::isHiddenBefore(0.5, 0));
        QVERIFY(HorizontalOverflowScroller::isHiddenBefore(0.6, 0));
        QVERIFY(!HorizontalOverflowScroller::isHiddenAfter(99.5, 100));
        QVERIFY(HorizontalOverflowScroller::isHiddenAfter(99.4, 100));
    }

    void scrollerFadeIsAtMostFourTenthsOfItsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("fraction");
        // A 60-pixel scroller is held to the 0.4 cap, while a 400-pixel one stays below it at
        // 0.08.
        QTest::newRow("narrow") << 60 << 0.4;
        QTest::newRow("wide") << 400 << 0.08;
    }
    void scrollerFadeIsAtMostFourTenthsOfItsWidth() {
        QFETCH(int, width);
        QFETCH(double, fraction);
        // Never shown; only the size set by resize matters to fadeFraction.
        HorizontalOverflowScroller scroller(makeRow(900), 32);
        scroller.resize(width, 60);
        QCOMPARE(scroller.fadeFraction(), fraction);
    }

    void selectionToolbarDisablesBatchEditAndDeleteWithoutASelection() {
        QWidget window;
        // An English locale lets the labels be compared as English text.
        window.setLocale(QLocale(QLocale::English));
        window.resize(1200, 200);
        int cancels = 0, toggles = 0, batches = 0, deletes = 0;
        auto* bar = new SelectionToolbar(nullptr,
                                         SelectionToolbar::Actions{.onCancel = [&] { ++cancels; },
                                                                   .onToggleSelectAll = [&] { ++toggles; },
                                                                   .onBatchEdit = [&] { ++batches; },
                                                                   .onDelete = [&] { ++deletes; }},
                                         &window);
        bar->setGeometry(0, 0, 1200, 80);
        // With nothing selected, batch edit and delete are disabled and ignore clicks, while close
        // and the select-all toggle still run.
        bar->setState(0, false, Qt::black);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!bar->batchEditButton()->isEnabled());
        QVERIFY(!bar->deleteButton()->isEnabled());
        QTest::mouseClick(bar->batchEditButton(), Qt::LeftButton);
        QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QTest::mouseClick(bar->toggleButton(), Qt::LeftButton);
        QCOMPARE(batches + deletes, 0);
        QCOMPARE(cancels, 1);
        QCOMPARE(toggles, 1);

        bar->setState(1, false, Qt::black);
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 selected"));
        // With 1 selected and false as the second argument, the toggle offers to select all; with
        // true it offers to deselect.
        QCOMPARE(bar->toggleButton()->label(), QStringLiteral("Select all"));
        QTest::mouseClick(bar->batchEditButton(), Qt::LeftButton);
        QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
        QCOMPARE(batches, 1);
        QCOMPARE(deletes, 1);

        bar->setState(3, true, Qt::black);
        QCOMPARE(bar->toggleButton()->label(), QStringLiteral("Deselect all"));
        // At 1200 pixels wide the bar fits on one line.
        QVERIFY(bar->isOneLine());
    }

    void selectionToolbarPutsItsGroupsBelowEachOtherWhenNarrow() {
        QWidget window;
        window.setLocale(QLocale(QLocale::English));
        // Built with empty actions, since only its layout is checked.
        auto* bar = new SelectionToolbar(nullptr, {}, &window);
        bar->setState(2, false, Qt::black);
        const int oneLine = bar->heightForWidth(2000);
        // The bar needs more height at 200 pixels wide than at 2000, because its groups wrap.
        const int narrow = bar->heightForWidth(200);
        QVERIFY(narrow > oneLine);
        bar->resize(200, narrow);
        QVERIFY(!bar->isOneLine());
        // Each button's parent is its group, so the batch-edit group sits below the toggle's
        // group.
        QVERIFY(bar->batchEditButton()->parentWidget()->y() > bar->toggleButton()->parentWidget()->y());
    }
};

// Creates the application object for this test class's slots.
QTEST_MAIN(TestEditToolbarControls)
#include "test_edit_toolbar_controls.moc"
