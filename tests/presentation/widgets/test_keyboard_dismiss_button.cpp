/*
 * Tests KeyboardDismissOverlay, which lays the field it is given over its whole rect and shows a
 * "Hide keyboard" button only while a nonzero keyboard inset is set. One test checks the button's
 * visibility, text and place in both layout directions; the other checks that a tap on it takes
 * focus away from the field.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "presentation/widgets/keyboard_dismiss_button.h"

using namespace tovaka;

class TestKeyboardDismissButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhileAKeyboardTakesSpace_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void showsWhileAKeyboardTakesSpace() {
        QFETCH(Qt::LayoutDirection, direction);
        auto* field = new QLineEdit;
        KeyboardDismissOverlay overlay(field);
        // The English locale makes the button text match the English string compared below.
        overlay.setLocale(QLocale(QLocale::English));
        overlay.setLayoutDirection(direction);
        overlay.resize(500, 400);
        overlay.show();
        QCOMPARE(field->geometry(), overlay.rect());

        QPushButton* button = overlay.findChild<QPushButton*>("hideKeyboardButton");
        QVERIFY(button);
        QVERIFY(!button->isVisible());

        // Any nonzero inset means a keyboard takes space, so the button appears 8 from the top and
        // 16 from the row's end: with width 500 and right edge 483, 500 - 483 - 1 = 16 in left to
        // right, and left edge 16 in right to left.
        overlay.setKeyboardInset(280);
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Hide keyboard"));
        QCOMPARE(button->geometry().top(), 8);
        if (direction == Qt::LeftToRight)
            QCOMPARE(overlay.width() - button->geometry().right() - 1, 16);
        else
            QCOMPARE(button->geometry().left(), 16);

        // An inset of 0 hides the button again.
        overlay.setKeyboardInset(0);
        QVERIFY(!button->isVisible());
    }

    void tapClearsTheFocus() {
        auto* field = new QLineEdit;
        KeyboardDismissOverlay overlay(field);
        overlay.resize(500, 400);
        overlay.show();
        // The window has to be active before the field can really hold focus, so the later focus
        // checks mean something.
        QApplication::setActiveWindow(&overlay);
        QVERIFY(QTest::qWaitForWindowActive(&overlay));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        overlay.setKeyboardInset(250);
        QTest::mouseClick(overlay.hideButton(), Qt::LeftButton);
        // Checked right after the click, so the focus must be cleared while the click is handled,
        // not later.
        QVERIFY(!field->hasFocus());
    }
};

QTEST_MAIN(TestKeyboardDismissButton)
#include "test_keyboard_dismiss_button.moc"
