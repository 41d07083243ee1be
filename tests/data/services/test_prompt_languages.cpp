/*
 * Tests how a prompt's languages are found, when the board asks which language to use, and how the
 * last choice is stored. promptLanguagesOf gives each word the script of most of its letters. It
 * keeps each language that has at least a fifth of the words, in order of first appearance.
 * languageQuestionFor returns the languages to offer, or nothing when no question is due.
 * AiBoardLanguageStore keeps the chosen language under the ai_board_last_language preference, and
 * awaitTask runs its tasks to completion.
 */
#include <QtTest>

#include "data/services/prompt_languages.h"
#include "support/await_task.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using tovaka::test::awaitTask;

// QTest columns and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(std::vector<tovaka::AppLanguage>)
Q_DECLARE_METATYPE(std::optional<std::vector<tovaka::AppLanguage>>)
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace {

using Languages = std::vector<AppLanguage>;

// Joins count copies of word with single spaces; a count of zero gives an empty string.
QString repeat(const char* word, int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) words << QString::fromUtf8(word);
    return words.join(' ');
}

// Preferences that fail on every read and write.
class BrokenPreferences : public MemoryPreferences {
protected:
    // Both hooks throw, so any read or write that goes through them fails.
    QVariant readValue(const QString&) const override { throw std::runtime_error("disk gone"); }
    void writeValue(const QString&, const QVariant&) override { throw std::runtime_error("disk gone"); }
};

}  // namespace

class TestPromptLanguages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsThePromptsLanguages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Languages>("languages");
        QTest::newRow("Hebrew") << "ארוחת בוקר בגן" << Languages{AppLanguage::he};
        QTest::newRow("English") << "breakfast at school" << Languages{AppLanguage::en};
        QTest::newRow("Arabic") << "وجبة الإفطار في المدرسة" << Languages{AppLanguage::ar};
        // One English word in nine is about 11 percent, below the fifth needed.
        QTest::newRow("8 he + 1 en") << repeat("אוכל", 8) + " pizza" << Languages{AppLanguage::he};
        QTest::newRow("8 he + 2 en: exactly 20 %")
            << repeat("אוכל", 8) + " pizza pasta" << Languages{AppLanguage::he, AppLanguage::en};
        // Two English words in eleven is about 18 percent, so English is dropped; with eight
        // Hebrew words it is exactly 20 percent and is kept.
        QTest::newRow("9 he + 2 en: below 20 %") << repeat("אוכל", 9) + " pizza pasta" << Languages{AppLanguage::he};
        QTest::newRow("10 he + 3 en") << repeat("אוכל", 10) + " a b c" << Languages{AppLanguage::he, AppLanguage::en};
        QTest::newRow("3 en + 3 he, in order of appearance")
            << "pizza pasta soup " + repeat("אוכל", 3) << Languages{AppLanguage::en, AppLanguage::he};
        QTest::newRow("one word each: both top") << "pizza אוכל" << Languages{AppLanguage::en, AppLanguage::he};
        QTest::newRow("digits and punctuation") << "123 !? -- 4.5" << Languages{};
        QTest::newRow("empty") << "" << Languages{};
        // Four Latin letters against one Hebrew letter make this an English word.
        QTest::newRow("a mixed word counts for its main script") << "pizzaא" << Languages{AppLanguage::en};
        // Two letters of each script: on a tie, Hebrew wins over English.
        QTest::newRow("a tie goes to Hebrew") << "abאב" << Languages{AppLanguage::he};
        QTest::newRow("Arabic wins a tie with English") << "abعب" << Languages{AppLanguage::ar};
    }
    void findsThePromptsLanguages() {
        QFETCH(QString, text);
        QFETCH(Languages, languages);
        QCOMPARE(promptLanguagesOf(text), languages);
    }

    // When the run asks which language the board should be in, and what it offers.
    void asksOnlyWhenThePromptDisagrees_data() {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<AppLanguage>("effective");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<std::optional<Languages>>("offered");
        QTest::newRow("Hebrew prompt, Hebrew board")
            << "ארוחת בוקר" << AppLanguage::he << false << std::optional<Languages>();
        QTest::newRow("English prompt, Hebrew board") << "breakfast at home" << AppLanguage::he << false
                                                      << std::optional(Languages{AppLanguage::he, AppLanguage::en});
        // Three English words in eight are enough to ask, even though the board's Hebrew is in the
        // prompt too.
        QTest::newRow("mixed prompt") << "ארוחת בוקר בבית עם pizza pasta soup" << AppLanguage::he << false
                                      << std::optional(Languages{AppLanguage::he, AppLanguage::en});
        // The offer lists Arabic before English although the board is English, so the order does
        // not follow the board.
        QTest::newRow("Arabic prompt, English board, offered in fixed order")
            << "وجبة الإفطار" << AppLanguage::en << false << std::optional(Languages{AppLanguage::ar, AppLanguage::en});
        QTest::newRow("already chosen this visit")
            << "breakfast at home" << AppLanguage::he << true << std::optional<Languages>();
        // An empty prompt, as when only a photo is sent, never asks.
        QTest::newRow("photo alone") << "" << AppLanguage::he << false << std::optional<Languages>();
    }
    void asksOnlyWhenThePromptDisagrees() {
        QFETCH(QString, prompt);
        QFETCH(AppLanguage, effective);
        QFETCH(bool, chosen);
        QFETCH(std::optional<Languages>, offered);
        QCOMPARE(languageQuestionFor(prompt, effective, chosen), offered);
    }

    void remembersTheLastLanguage() {
        MemoryPreferences preferences;
        AiBoardLanguageStore store(preferences);
        // Nothing has been saved yet, so load gives nothing.
        QCOMPARE(awaitTask(store.load()), std::nullopt);
        awaitTask(store.save(AppLanguage::en));
        QCOMPARE(preferences.getString("ai_board_last_language"), std::optional<QString>("en"));
        QCOMPARE(awaitTask(store.load()), std::optional(AppLanguage::en));
        preferences.setString("ai_board_last_language", "fr");
        // A stored value that names no known language loads as Hebrew, not as nothing.
        QCOMPARE(awaitTask(store.load()), std::optional(AppLanguage::he));
    }

    // Neither call lets the preference exception escape: save completes, and load gives nothing.
    void preferenceFailuresAreSwallowed() {
        BrokenPreferences preferences;
        AiBoardLanguageStore store(preferences);
        awaitTask(store.save(AppLanguage::ar));
        QCOMPARE(awaitTask(store.load()), std::nullopt);
    }
};

// QTEST_MAIN creates the application object that the test runs under.
QTEST_MAIN(TestPromptLanguages)
#include "test_prompt_languages.moc"
