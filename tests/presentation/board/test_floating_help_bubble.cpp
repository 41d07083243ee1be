/*
 * Tests the floating help bubble. Showing it for an anchor widget adds a QLabel named helpBubble
 * to the anchor's window, and show returns a function that dismisses it. The Window fixture places
 * the anchor in the bottom-right corner and a second button at the top-left for pressing
 * elsewhere. The constructor's duration is how long the bubble stays up by itself; most tests pass
 * an hour so that only the path under test removes it.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "presentation/board/floating_help_bubble.h"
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
        window.show();
    }

    // Looked up by name on each call, so it returns null once the bubble has gone.
    QLabel* bubble() { return window.findChild<QLabel*>(QStringLiteral("helpBubble")); }

    QWidget window;
    QPushButton* button;
    QPushButton* other;
};

}  // namespace

class TestFloatingHelpBubble : public QObject {
    Q_OBJECT

private slots:
    // The markup stays visible as typed because the label uses plain text. With the anchor near
    // the bottom right, the bubble must sit above it and still fit inside the window.
    void showsThePlainTextAboveTheAnchorInsideTheWindow() {
        Window w;
        FloatingHelpBubble help(1h);
        help.show(w.button, QStringLiteral("<b>line one</b>\nline two"));
        QLabel* bubble = w.bubble();
        QVERIFY(bubble);
        QVERIFY(bubble->isVisible());
        QCOMPARE(bubble->textFormat(), Qt::PlainText);
        QCOMPARE(bubble->text(), QStringLiteral("<b>line one</b>\nline two"));
        QVERIFY(bubble->geometry().bottom() < w.button->geometry().top());
        QVERIFY(w.window.rect().contains(bubble->geometry()));
    }

    // Calling dismiss again after the bubble is gone must be harmless.
    void dismissingRemovesItAndMayBeRepeated() {
        Window w;
        FloatingHelpBubble help(1h);
        const auto dismiss = help.show(w.button, QStringLiteral("help"));
        dismiss();
        QTRY_VERIFY(!w.bubble());
        dismiss();
    }

    void anyPointerDownHidesIt() {
        Window w;
        FloatingHelpBubble help(1h);
        help.show(w.button, QStringLiteral("help"));
        QVERIFY(w.bubble());
        Finger finger(w.window);
        finger.press(test::centreInWindow(*w.other));
        QTRY_VERIFY(!w.bubble());
        finger.release(test::centreInWindow(*w.other));
    }

    void itHidesByItself() {
        Window w;
        FloatingHelpBubble help(1ms);
        help.show(w.button, QStringLiteral("help"));
        QTRY_VERIFY(!w.bubble());
    }

    // A null anchor shows nothing, yet the returned dismiss is still callable.
    void noAnchorShowsNothing() {
        Window w;
        FloatingHelpBubble help(1h);
        const auto dismiss = help.show(nullptr, QStringLiteral("help"));
        QVERIFY(!w.bubble());
        dismiss();
    }
};

QTEST_MAIN(TestFloatingHelpBubble)
#include "test_floating_help_bubble.moc"
