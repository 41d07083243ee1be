#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include "presentation/widgets/help_popup.h"
#include "support/fake_help_bubble.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace std::chrono_literals;
using tovaka::test::Finger;

namespace {

struct Window {
    Window() {
        window.resize(600, 400);
        button = new QPushButton(QStringLiteral("edit"), &window);
        button->setGeometry(500, 300, 60, 60);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(10, 10, 60, 40);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        window.show();
    }

    HelpPopup* popup() { return window.findChild<HelpPopup*>(QStringLiteral("helpPopup")); }

    QWidget window;
    QPushButton* button;
    QPushButton* other;
    int otherClicks = 0;
};

}  // namespace

class TestHelpPopup : public QObject {
    Q_OBJECT

private slots:
    void placement_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<bool>("downward");
        QTest::addColumn<double>("edgeY");
        QTest::addColumn<bool>("fromRight");
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("maxWidth");
        // Less than 220 below and less below than above: upwards, bottom edge 10 above the anchor's bottom.
        QTest::newRow("at the bottom opens upwards")
            << QSizeF(800, 600) << QRectF(100, 500, 40, 40) << false << 530.0 << false << 80.0 << 704.0;
        QTest::newRow("room below opens downwards")
            << QSizeF(800, 600) << QRectF(100, 100, 40, 40) << true << 90.0 << false << 80.0 << 704.0;
        QTest::newRow("as much below as above opens downwards")
            << QSizeF(800, 400) << QRectF(100, 180, 40, 40) << true << 170.0 << false << 80.0 << 704.0;
        QTest::newRow("left edge keeps 16")
            << QSizeF(800, 600) << QRectF(0, 100, 20, 20) << true << 90.0 << false << 16.0 << 720.0;
        // Right half; its inset would be 100, leaving 184, less than 240: the inset becomes 44.
        QTest::newRow("narrow window, right half")
            << QSizeF(300, 600) << QRectF(160, 100, 20, 20) << true << 90.0 << true << 44.0 << 240.0;
        QTest::newRow("wide window caps at 720")
            << QSizeF(1200, 600) << QRectF(40, 100, 20, 20) << true << 90.0 << false << 20.0 << 720.0;
        QTest::newRow("right side") << QSizeF(1200, 600) << QRectF(1100, 100, 40, 40) << true << 90.0 << true << 40.0
                                    << 720.0;
    }
    void placement() {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, anchor);
        QFETCH(bool, downward);
        QFETCH(double, edgeY);
        QFETCH(bool, fromRight);
        QFETCH(double, inset);
        QFETCH(double, maxWidth);
        const HelpPopupPlacement p = HelpPopupPlacement::compute(window, anchor);
        QCOMPARE(p.downward, downward);
        QCOMPARE(p.edgeY, edgeY);
        QCOMPARE(p.fromRight, fromRight);
        QCOMPARE(p.inset, inset);
        QCOMPARE(p.maxWidth, maxWidth);
    }

    void popupStartsOverItsAnchorInsideItsRoom() {
        Window w;
        PopupHelpBubble help(1h);
        help.show(w.button, QStringLiteral("A longer help text that has to wrap over more than one line of the popup"));
        HelpPopup* popup = w.popup();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        // The anchor sits low in the window: the popup grows upwards from 10 above the anchor's bottom edge, and
        // hangs from the right side, 20 beyond the anchor, inside the room it has.
        QCOMPARE(popup->geometry().bottom() + 1, w.button->geometry().bottom() + 1 - 10);
        QVERIFY(popup->geometry().right() + 1 <= 600 - 16);
        QVERIFY(popup->width() <= popup->placement().maxWidth);
        QVERIFY(popup->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // A hint at one control of a bar (the edit-mode lock in the home's top bar) stands beside the bar, not over
    // it: under a bar at the top, above a bar at the bottom; the bar's other controls stay in view.
    void aPopupKeepsOffTheBarOfItsAnchor_data() {
        QTest::addColumn<int>("barTop");
        QTest::addColumn<bool>("downward");
        QTest::newRow("top bar") << 0 << true;
        QTest::newRow("bottom bar") << 400 - 72 << false;
    }

    void aPopupKeepsOffTheBarOfItsAnchor() {
        QFETCH(int, barTop);
        QFETCH(bool, downward);
        QWidget window;
        window.resize(600, 400);
        auto* bar = new QWidget(&window);
        bar->setGeometry(0, barTop, 600, 72);
        auto* lock = new QPushButton(QStringLiteral("lock"), bar);
        lock->setGeometry(20, 16, 120, 40);
        auto* title = new QPushButton(QStringLiteral("title"), bar);
        title->setGeometry(160, 4, 300, 64);
        window.show();
        PopupHelpBubble help(1h);
        help.show(lock, QStringLiteral("The home screen is locked. To unlock, press and hold the button."));
        HelpPopup* popup = window.findChild<HelpPopup*>(QStringLiteral("helpPopup"));
        QVERIFY(popup);
        QCOMPARE(popup->placement().downward, downward);
        QVERIFY2(!popup->geometry().intersects(bar->geometry()),
                 qPrintable(QStringLiteral("popup at y %1 to %2").arg(popup->y()).arg(popup->geometry().bottom())));
        if (downward)
            QCOMPARE(popup->geometry().top(), bar->geometry().bottom() + 1 + int(HelpPopupPlacement::kBarGap));
        else
            QCOMPARE(popup->geometry().bottom() + 1, bar->geometry().top() - int(HelpPopupPlacement::kBarGap));
        // Hung from the lock's side, as beside any anchor.
        QVERIFY(!popup->placement().fromRight);
    }

    void dismissingTwiceOrAfterItClosedDoesNothing() {
        Window w;
        PopupHelpBubble help(1h);
        const auto dismiss = help.show(w.button, QStringLiteral("help"));
        dismiss();
        QTRY_VERIFY(!w.popup());
        dismiss();

        PopupHelpBubble quick(1ms);
        const auto late = quick.show(w.button, QStringLiteral("help"));
        QTRY_VERIFY(!w.popup());
        late();
    }

    void aTapAnywhereClosesItAndStillActs() {
        Window w;
        PopupHelpBubble help(1h);
        help.show(w.button, QStringLiteral("help"));
        QTRY_VERIFY(w.popup() && w.popup()->watchesPointers());
        Finger finger(w.window);
        finger.click(test::centreInWindow(*w.other));
        QCOMPARE(w.otherClicks, 1);
        QTRY_VERIFY(!w.popup());
    }

    void severalPopupsMayBeOpenAtOnce() {
        Window w;
        PopupHelpBubble help(1h);
        help.show(w.button, QStringLiteral("one"));
        help.show(w.other, QStringLiteral("two"));
        QCOMPARE(w.window.findChildren<HelpPopup*>().size(), 2);
    }

    void noAnchorShowsNothing() {
        Window w;
        PopupHelpBubble help(1h);
        const auto dismiss = help.show(nullptr, QStringLiteral("help"));
        QVERIFY(!w.popup());
        dismiss();
    }

    void helpButtonOpensAndClosesItsText() {
        QWidget window;
        window.resize(600, 400);
        FakeHelpBubble bubble;
        auto* button = new HelpButton(bubble, nullptr, QStringLiteral("the help"), QColor(Qt::blue), 26, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->size(), QSize(34, 34));
        Finger finger(window);
        const QPoint onButton = test::centreInWindow(*button);
        finger.click(onButton);
        QCOMPARE(bubble.shownTexts, QStringList{QStringLiteral("the help")});
        QCOMPARE(bubble.showing, 1);
        // A tap on the button while its text shows only closes it.
        finger.click(onButton);
        QCOMPARE(bubble.showing, 0);
        QCOMPARE(bubble.shownTexts.size(), 1);
        finger.click(onButton);
        QCOMPARE(bubble.showing, 1);
        // The text never outlives its button.
        delete button;
        QCOMPARE(bubble.showing, 0);
    }

    // Each popup keeps its own 8 seconds: one opened, closed and opened again 5.6 s after the first stays open past
    // the first one's time, and goes by itself at the end of its own, after which the next tap opens it again.
    void aReopenedPopupKeepsItsOwnTime() {
        QWidget window;
        window.resize(600, 400);
        PopupHelpBubble bubble;
        auto* button = new HelpButton(bubble, nullptr, QStringLiteral("the help"), QColor(Qt::blue), 26, &window);
        button->move(280, 180);
        const auto popup = [&window] { return window.findChild<HelpPopup*>(QStringLiteral("helpPopup")); };
        Finger finger(window);
        const QPoint onButton = test::centreInWindow(*button);

        QElapsedTimer sinceFirst;
        sinceFirst.start();
        finger.click(onButton);
        QVERIFY(popup());
        QTRY_VERIFY(popup()->watchesPointers());
        finger.click(onButton);
        QTRY_VERIFY(!popup());
        QVERIFY(!button->isShowingPopup());

        QTest::qWait(int(5600 - sinceFirst.elapsed()));
        finger.click(onButton);
        QVERIFY(popup());
        QVERIFY(button->isShowingPopup());
        // Past the first popup's 8 seconds, the second one is still there.
        QTest::qWait(int(8400 - sinceFirst.elapsed()));
        QVERIFY(popup());
        QVERIFY(button->isShowingPopup());
        // At the end of its own it goes by itself, and the button knows.
        QTRY_VERIFY_WITH_TIMEOUT(!popup(), 8000);
        QVERIFY(!button->isShowingPopup());
        finger.click(onButton);
        QVERIFY(popup());
    }

    void helpButtonTakesThePalettesInfoColourByDefault() {
        FakeHelpBubble bubble;
        HelpButton plain(bubble, nullptr, QStringLiteral("x"));
        HelpButton blue(bubble, nullptr, QStringLiteral("x"), QColor(Qt::blue));
        QCOMPARE(plain.sizeHint(), QSize(28, 28));
        QVERIFY(plain.color().isValid());
        QCOMPARE(blue.color(), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestHelpPopup)
#include "test_help_popup.moc"
