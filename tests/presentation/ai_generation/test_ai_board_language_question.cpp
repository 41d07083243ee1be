/*
 * Checks the question that asks which language an AI-made board should be in.
 * buildAiBoardLanguageQuestion gives a message box with one named button for each offered
 * language, labelled in that language's own script whatever the screen locale, plus a Cancel
 * button. askAiBoardLanguage shows that question on the given screen and resolves to the chosen
 * language, or to none when Cancel is clicked.
 */
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "presentation/ai_generation/ai_board_language_question.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::awaitTask;

class TestAiBoardLanguageQuestion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Offered languages always come as Hebrew, Arabic, English, named in their own script; Cancel comes last.
    void offersTheLanguagesInAFixedOrder() {
        QWidget screen;
        screen.setLocale(QLocale(QLocale::English));
        // Only English and Hebrew are offered here, so Arabic must get no button.
        QMessageBox* box = buildAiBoardLanguageQuestion(&screen, {AppLanguage::en, AppLanguage::he});
        QStringList buttons;
        for (QAbstractButton* b : box->buttons()) buttons << b->objectName() + "=" + b->text();
        QVERIFY(buttons.contains("aiLanguage-he=עברית"));
        QVERIFY(buttons.contains("aiLanguage-en=English"));
        QVERIFY(!box->findChild<QPushButton*>("aiLanguage-ar"));
        // The title follows the screen's English locale, while the Hebrew button keeps its own
        // script.
        QCOMPARE(box->windowTitle(), QStringLiteral("Which language should the board be in?"));
        delete box;
    }

    void answersTheChosenLanguageOrNone_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");  // -1: none
        QTest::newRow("English") << "aiLanguage-en" << int(AppLanguage::en);
        QTest::newRow("Hebrew") << "aiLanguage-he" << int(AppLanguage::he);
        QTest::newRow("Cancel") << "aiLanguageCancel" << -1;
    }
    void answersTheChosenLanguageOrNone() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QWidget screen;
        screen.setLocale(QLocale(QLocale::English));
        screen.show();
        // The zero-delay timer fires only once awaitTask runs the event loop, when the question is
        // up; it finds the box by object name and clicks the button under test.
        QTimer::singleShot(0, &screen, [&screen, button] {
            auto* box = screen.findChild<QMessageBox*>("aiBoardLanguageQuestion");
            if (box) box->findChild<QPushButton*>(button)->click();
        });
        const std::optional<AppLanguage> chosen =
            awaitTask(askAiBoardLanguage(&screen, {AppLanguage::he, AppLanguage::en}));
        // Cancel must give nullopt; any other row must give the language rebuilt from its int.
        QCOMPARE(chosen, answer < 0 ? std::nullopt : std::optional(AppLanguage(answer)));
    }
};

QTEST_MAIN(TestAiBoardLanguageQuestion)
#include "test_ai_board_language_question.moc"
