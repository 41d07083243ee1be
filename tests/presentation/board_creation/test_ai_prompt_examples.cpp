/*
 * Checks the catalogue of AI prompt examples and the random pick drawn from it. The first test
 * walks the catalogue in order and checks ids, grouping, a fixed Hebrew opening, non-blank titles
 * in three languages and 100 distinct Hebrew titles. The second compares one entry's prompts with
 * exact text. The third samples the pick 300 times.
 */
#include <QSet>
#include <QtTest>

#include "presentation/board_creation/ai_prompt_examples.h"

using namespace tovaka;

class TestAiPromptExamples : public QObject {
    Q_OBJECT

private slots:
    void theCatalogueHoldsTenGroupsOfTenWrittenOutInEveryLanguage() {
        QSet<QString> hebrewTitles;
        for (std::size_t i = 0; i < aiPromptExamples.size(); ++i) {
            const AiPromptExample& e = aiPromptExamples[i];
            // Ids run from 1 with no gaps, and groups hold ten each. Index 57 has id 58 and group
            // 57 / 10 + 1 = 6.
            QCOMPARE(e.id, int(i) + 1);
            QCOMPARE(e.group, int(i) / 10 + 1);
            // The entry's id is the failure message, so a failing entry can be found without a
            // debugger.
            QVERIFY2(e.prompt(AppLanguage::he).startsWith(QString::fromUtf16(u"לוח תקשורת")),
                     qPrintable(QString::number(e.id)));
            for (AppLanguage language : {AppLanguage::he, AppLanguage::ar, AppLanguage::en})
                QVERIFY2(!e.title(language).trimmed().isEmpty(), qPrintable(QString::number(e.id)));
            hebrewTitles.insert(e.title(AppLanguage::he));
        }
        // A set only counts distinct values, so this needs at least 100 entries and no repeated
        // Hebrew title.
        QCOMPARE(hebrewTitles.size(), 100);
    }

    void promptsAreBuiltAroundTheTitle_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("en") << int(AppLanguage::en)
                            << "A communication board about Yes, no, something else, with useful vocabulary for "
                               "choices, actions, feelings and requests.";
        QTest::newRow("ar") << int(AppLanguage::ar)
                            << QString::fromUtf16(
                                   u"لوحة تواصل حول نعم، لا، شيء آخر، مع كلمات مفيدة للاختيار والأفعال "
                                   u"والمشاعر والطلبات.");
        QTest::newRow("he") << int(AppLanguage::he)
                            << QString::fromUtf16(u"לוח תקשורת פשוט לבחירה עם כן, לא, עוד, די ומשהו אחר");
    }
    void promptsAreBuiltAroundTheTitle() {
        QFETCH(int, language);
        QFETCH(QString, prompt);
        // Index 57 is the entry with id 58. Its en and ar prompts wrap the title in one sentence
        // frame, while the he prompt is compared as a whole.
        QCOMPARE(aiPromptExamples[57].prompt(AppLanguage(language)), prompt);
    }

    void threeExamplesFromThreeGroupsEveryGroupReachable() {
        QSet<int> groupsSeen;
        QSet<QList<int>> distinctPicks;
        // Each pick must hold three examples from three different groups. Over 300 rounds all ten
        // groups must show up, and more than 100 different ordered id lists must appear.
        for (int round = 0; round < 300; ++round) {
            const QList<const AiPromptExample*> picked = chooseAiPromptExamples();
            QCOMPARE(picked.size(), 3);
            QSet<int> groups;
            QList<int> ids;
            for (const AiPromptExample* e : picked) {
                groups.insert(e->group);
                groupsSeen.insert(e->group);
                ids.append(e->id);
            }
            QCOMPARE(groups.size(), 3);
            distinctPicks.insert(ids);
        }
        QCOMPARE(groupsSeen.size(), 10);
        QVERIFY(distinctPicks.size() > 100);
    }
};

QTEST_MAIN(TestAiPromptExamples)
#include "test_ai_prompt_examples.moc"
