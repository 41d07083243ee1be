/*
 * Drives the board translation service with in-memory fakes: a translator that records each batch
 * and answers "<text>!", a vowel-point lookup, an image provider keyed by own id, and an id map
 * read from an asset. The tests cover skipping same-language work, batching and deduplication,
 * isolating a failed batch, dropping blank answers, preferring catalogue words and choosing the
 * source language. They also cover how a tile's effective own id is worked out from its own id,
 * its ARASAAC id or its image path.
 */
#include <QTest>

#include "data/repositories/tovaka_id_map.h"
#include "data/services/api_exception.h"
#include "data/services/board_translation_service.h"
#include "domain/repositories/aac_image_provider.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// One recorded request: the texts of one batch and the language pair it was sent with.
struct TranslateCall {
    QStringList texts;
    QString source;
    QString target;
};

// Answers "<text>!" for every text; fails the batch that starts with `failBatchStartingWith`.
struct FakeTranslator {
    QList<TranslateCall> calls;
    QString failBatchStartingWith;
    // Keyed by the exact text in the batch; any text without a key gets the default answer.
    QHash<QString, QString> fixed;  // text -> answer instead of "<text>!"
};

// Records the call before anything else, so a failing batch still shows in calls. The thrown
// OfflineException reaches the service when it awaits this task. Answers come back in the same
// order as the texts.
QCoro::Task<std::vector<std::optional<QString>>> fakeTranslate(FakeTranslator* translator, QStringList texts,
                                                               QString source, QString target) {
    translator->calls.append({texts, source, target});
    if (!translator->failBatchStartingWith.isEmpty() && texts.first() == translator->failBatchStartingWith) {
        throw OfflineException(QStringLiteral("down"));
    }
    std::vector<std::optional<QString>> answers;
    for (const QString& text : texts) {
        answers.push_back(translator->fixed.value(text, text + QLatin1Char('!')));
    }
    co_return answers;
}

// Gives vowel points for one word only; every other word gets none, and the second argument is
// ignored.
QCoro::Task<std::optional<QString>> fakeNikud(QString word, QString) {
    if (word == QStringLiteral("כלב")) co_return QStringLiteral("כֶּלֶב");
    co_return std::nullopt;
}

class FakePictures : public AacImageProvider {
public:
    QHash<int, QList<ImageSuggestion>> words;  // by own id, for the target language asked
    QCoro::Task<QString> getImagePath(QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString) override { co_return {}; }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString, std::optional<QSet<int>>) override { co_return {}; }
    // Ignores the language and answers from words; an id with no entry gives an empty list.
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString) override {
        co_return words.value(tovakaId);
    }
};

ImageSuggestion suggestion(const QString& word, const QString& category) {
    ImageSuggestion result;
    result.word = word;
    result.wordCategory = category;
    return result;
}

// Every test tile is a noun, which matters when the catalogue offers words of several categories.
TileTranslationInput tile(const QString& id, const QString& word, const QString& imagePath = QString()) {
    TileTranslationInput input;
    input.id = id;
    input.word = word;
    input.category = QStringLiteral("noun");
    input.imagePath = imagePath;
    return input;
}

}  // namespace

class TestBoardTranslationService : public QObject {
    Q_OBJECT

private:
    MemoryAssetBundle assets_;
    std::unique_ptr<TovakaIdMap> idMap_;
    FakePictures pictures_;
    FakeTranslator translator_;
    std::unique_ptr<BoardTranslationService> service_;

private slots:
    // QtTest runs init before every test, so each test starts with a fresh id map, no catalogue
    // words and an empty translator log. The id map asset maps ARASAAC id 2349 to own id 12.
    void init() {
        assets_.insert(TovakaIdMap::assetKey(), R"({"2349": 12})");
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        pictures_.words.clear();
        translator_ = FakeTranslator{};
        // The translate callback captures this and hands the fake the member translator_, so the
        // calls a test reads are exactly the ones the service made.
        service_ = std::make_unique<BoardTranslationService>(
            pictures_, *idMap_,
            [this](QStringList texts, QString source, QString target) {
                return fakeTranslate(&translator_, std::move(texts), std::move(source), std::move(target));
            },
            &fakeNikud);
    }

    // A Hebrew name and Hebrew words with a Hebrew target give an empty result, nothing counted as
    // untranslated and no translator call. The blank second tile does not change that.
    void sameLanguageGivesEmptyResultWithoutBackend() {
        const BoardTranslationResult result =
            awaitTask(service_->translateBoard(QStringLiteral("לוח"), QStringLiteral("he"),
                                               {tile("1", QStringLiteral("שלום")), tile("2", QStringLiteral("  "))}));
        QVERIFY(result.isEmpty());
        QCOMPARE(result.untranslatedCount, 0);
        QVERIFY(translator_.calls.isEmpty());
    }

    // There are 450 distinct words plus " word3 ", which after trimming repeats word3, so 450
    // texts are sent. The board name goes last, making 451 texts, cut into batches of 200, 200 and
    // 51. All 451 tiles still get an update, with the duplicate sharing word3's answer.
    void batchesOf200AndDuplicatesSentOnce() {
        QList<TileTranslationInput> tiles;
        for (int i = 0; i < 450; ++i) tiles.append(tile(QString::number(i), QStringLiteral("word%1").arg(i)));
        tiles.append(tile(QStringLiteral("dup"), QStringLiteral(" word3 ")));
        const BoardTranslationResult result =
            awaitTask(service_->translateBoard(QStringLiteral("Board"), QStringLiteral("ar"), tiles));
        QCOMPARE(translator_.calls.size(), 3);
        QCOMPARE(translator_.calls[0].texts.size(), 200);
        QCOMPARE(translator_.calls[1].texts.size(), 200);
        QCOMPARE(translator_.calls[2].texts.size(), 51);  // 50 words and the name
        QCOMPARE(translator_.calls[2].texts.last(), QStringLiteral("Board"));
        // For these Latin-letter words and the name, the source comes out as English.
        QCOMPARE(translator_.calls[0].source, QStringLiteral("en"));
        QCOMPARE(translator_.calls[0].target, QStringLiteral("ar"));
        QCOMPARE(result.updates.size(), 451);
        QCOMPARE(result.updates[3],
                 (TileTranslationUpdate{QStringLiteral("3"), QStringLiteral("word3!"), std::nullopt}));
        QCOMPARE(result.updates.last(),
                 (TileTranslationUpdate{QStringLiteral("dup"), QStringLiteral("word3!"), std::nullopt}));
        QCOMPARE(result.newName, std::optional<QString>(QStringLiteral("Board!")));
        QCOMPARE(result.untranslatedCount, 0);
    }

    // With no name, the batches are word0–word199, word200–word399 and word400–word449, and the
    // middle one throws. Its 200 tiles count as untranslated and the other 250 still get updates,
    // so the update ids jump from 199 straight to 400.
    void failedBatchIsIsolated() {
        QList<TileTranslationInput> tiles;
        for (int i = 0; i < 450; ++i) tiles.append(tile(QString::number(i), QStringLiteral("word%1").arg(i)));
        translator_.failBatchStartingWith = QStringLiteral("word200");
        const BoardTranslationResult result =
            awaitTask(service_->translateBoard(QString(), QStringLiteral("ar"), tiles));
        QCOMPARE(translator_.calls.size(), 3);
        QCOMPARE(result.untranslatedCount, 200);
        QCOMPARE(result.updates.size(), 250);
        QCOMPARE(result.updates[199].id, QStringLiteral("199"));
        QCOMPARE(result.updates[200].id, QStringLiteral("400"));
    }

    // An answer made only of spaces is treated like no answer. Tile 1 counts as untranslated and
    // gets no update, while tile 2 gets "ok!".
    void blankAndMissingAnswersAreUntranslated() {
        translator_.fixed.insert(QStringLiteral("blank"), QStringLiteral("   "));
        const BoardTranslationResult result = awaitTask(service_->translateBoard(
            QString(), QStringLiteral("ar"), {tile("1", QStringLiteral("blank")), tile("2", QStringLiteral("ok"))}));
        QCOMPARE(result.untranslatedCount, 1);
        QCOMPARE(result.updates.size(), 1);
        QCOMPARE(result.updates[0].word, QStringLiteral("ok!"));
    }

    // Tile t2's image path names ARASAAC picture 2349, which the map turns into own id 12. Of the
    // two catalogue words for 12, the noun matches the tile's category and wins over the verb
    // listed first; it is trimmed and gets its vowel points from the lookup. Catalogue-filled
    // tiles come before translated ones in updates, and only "cat" goes to the translator.
    void catalogueWordPrefersOwnCategoryAndComesFirst() {
        pictures_.words.insert(12, {suggestion(QStringLiteral("כלבלב"), QStringLiteral("verb")),
                                    suggestion(QStringLiteral(" כלב "), QStringLiteral("noun"))});
        translator_.fixed.insert(QStringLiteral("cat"), QStringLiteral("חתול"));
        const BoardTranslationResult result = awaitTask(service_->translateBoard(
            QString(), QStringLiteral("he"),
            {tile("t1", QStringLiteral("cat")),
             tile("t2", QStringLiteral("dog"), QStringLiteral("assets/images/arasaac/2349.png"))}));
        QCOMPARE(result.updates.size(), 2);
        QCOMPARE(result.updates[0],
                 (TileTranslationUpdate{QStringLiteral("t2"), QStringLiteral("כלב"), QStringLiteral("כֶּלֶב")}));
        QCOMPARE(result.updates[1],
                 (TileTranslationUpdate{QStringLiteral("t1"), QStringLiteral("חתול"), std::nullopt}));
        QCOMPARE(translator_.calls.size(), 1);
        QCOMPARE(translator_.calls[0].texts, QStringList{QStringLiteral("cat")});
    }

    // A word made only of digits is taken as English. With an English target nothing is sent; with
    // a Hebrew target it is sent with English as the source.
    void digitsCountAsEnglish() {
        auto result =
            awaitTask(service_->translateBoard(QString(), QStringLiteral("en"), {tile("1", QStringLiteral("42"))}));
        QVERIFY(result.isEmpty());
        QVERIFY(translator_.calls.isEmpty());
        result =
            awaitTask(service_->translateBoard(QString(), QStringLiteral("he"), {tile("1", QStringLiteral("42"))}));
        QCOMPARE(translator_.calls.size(), 1);
        QCOMPARE(translator_.calls[0].source, QStringLiteral("en"));
    }

    // Each row gives a tile's own id, ARASAAC id and image path, plus the effective id expected.
    // An invalid QVariant means the field is unset, or that no id is expected.
    void effectiveTovakaId_data() {
        QTest::addColumn<QVariant>("tovakaId");
        QTest::addColumn<QVariant>("arasaacId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("own id") << QVariant(5) << QVariant(2349) << QString() << QVariant(5);
        // Without an own id, the ARASAAC id is mapped through the asset, so 2349 gives 12.
        QTest::newRow("arasaac field") << QVariant() << QVariant(2349) << QString() << QVariant(12);
        QTest::newRow("arasaac path") << QVariant() << QVariant() << QStringLiteral("x/assets/images/arasaac/2349.png")
                                      << QVariant(12);
        // An ARASAAC id the map does not know gives no id, even though the image path would name
        // own id 7.
        QTest::newRow("unmapped arasaac")
            << QVariant() << QVariant(1) << QStringLiteral("assets/images/tovaka/7.png") << QVariant();
        QTest::newRow("own path") << QVariant() << QVariant() << QStringLiteral("assets/images/tovaka/7.png")
                                  << QVariant(7);
        // A number in the path that does not fit an int gives no id.
        QTest::newRow("too large") << QVariant() << QVariant() << QStringLiteral("assets/images/tovaka/99999999999.png")
                                   << QVariant();
        // The number must end the path, so a trailing ".bak" gives no id.
        QTest::newRow("not at end") << QVariant() << QVariant() << QStringLiteral("assets/images/tovaka/7.png.bak")
                                    << QVariant();
    }

    void effectiveTovakaId() {
        QFETCH(QVariant, tovakaId);
        QFETCH(QVariant, arasaacId);
        QFETCH(QString, imagePath);
        QFETCH(QVariant, expected);
        // Loading the map is a task, and it is awaited here before the synchronous lookup reads
        // the map.
        awaitTask(idMap_->ensureLoaded());
        TileTranslationInput input = tile("1", QStringLiteral("w"), imagePath);
        if (tovakaId.isValid()) input.tovakaId = tovakaId.toInt();
        if (arasaacId.isValid()) input.arasaacId = arasaacId.toInt();
        const std::optional<int> want = expected.isValid() ? std::optional<int>(expected.toInt()) : std::nullopt;
        QCOMPARE(input.effectiveTovakaId(*idMap_), want);
    }
};

QTEST_GUILESS_MAIN(TestBoardTranslationService)
#include "test_board_translation_service.moc"
