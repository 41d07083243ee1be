/*
 * Tests FileAssetBundle, which maps slash-separated keys to files under a root folder. It can
 * answer whether a key exists, read raw bytes or UTF-8 text, and give the real file path. Any key
 * that is not in plain relative form is refused by the static isValidKey check and by every
 * accessor. writeFile builds the fixtures, creating parent folders as needed.
 */
#include <QtTest>

#include "platform/file_asset_bundle.h"

using namespace tovaka;

namespace {

// A failed QVERIFY or QCOMPARE here records the failure and returns from this helper only, so the
// calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestFileAssetBundle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAFileBelowTheRootByItsKey() {
        QTemporaryDir dir;
        const QByteArray json = QStringLiteral("{\"word\": \"שלום\"}").toUtf8();
        writeFile(dir.filePath("root/assets/data/words.json"), json);
        const FileAssetBundle assets(dir.filePath("root"));

        QVERIFY(assets.exists("assets/data/words.json"));
        QCOMPARE(assets.readBytes("assets/data/words.json"), std::optional<QByteArray>(json));
        // readText gives the decoded string, so the Hebrew bytes must come back equal to the
        // original literal.
        QCOMPARE(assets.readText("assets/data/words.json"), std::optional<QString>("{\"word\": \"שלום\"}"));
        QCOMPARE(assets.filePathFor("assets/data/words.json"),
                 std::optional<QString>(dir.filePath("root/assets/data/words.json")));
    }

    void aMissingAssetOrAFolderIsNothing() {
        QTemporaryDir dir;
        writeFile(dir.filePath("assets/data/words.json"), "[]");
        const FileAssetBundle assets(dir.path());

        QVERIFY(!assets.exists("assets/data/missing.json"));
        QCOMPARE(assets.readBytes("assets/data/missing.json"), std::nullopt);
        // The folder exists on disk but is not an asset, so exists is false and readBytes gives
        // nullopt for it.
        QVERIFY(!assets.exists("assets/data"));
        QCOMPARE(assets.readBytes("assets/data"), std::nullopt);
    }

    void anEmptyFileIsAnEmptyAsset() {
        QTemporaryDir dir;
        writeFile(dir.filePath("assets/empty.json"), "");
        const FileAssetBundle assets(dir.path());
        // An empty file gives a present but empty value, which is distinct from nullopt for a
        // missing asset.
        QCOMPARE(assets.readBytes("assets/empty.json"), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(assets.readText("assets/empty.json"), std::optional<QString>(QString()));
    }

    void textThatIsNotUtf8IsUnreadable() {
        QTemporaryDir dir;
        // The lone 0xE9 byte is not valid UTF-8 here. readBytes still succeeds on this file, but
        // readText yields nullopt.
        writeFile(dir.filePath("assets/latin1.txt"), QByteArray("caf\xe9", 4));
        const FileAssetBundle assets(dir.path());
        QVERIFY(assets.readBytes("assets/latin1.txt").has_value());
        QCOMPARE(assets.readText("assets/latin1.txt"), std::nullopt);
    }

    void keysThatCouldLeaveTheRootAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "";
        // The temporary path is unknown while rows are built, so "<tmp>" is replaced with it in
        // the test body.
        QTest::newRow("absolute") << "<tmp>/outside/secret.json";
        QTest::newRow("parent") << "../outside/secret.json";
        QTest::newRow("parent inside") << "assets/../../outside/secret.json";
        QTest::newRow("parent at end") << "assets/data/..";
        // The file root/assets/a..b.json does exist, yet the key is still refused because of the
        // ".." inside a segment.
        QTest::newRow("dots inside a name") << "assets/a..b.json";
        QTest::newRow("backslashes") << "..\\outside\\secret.json";
        QTest::newRow("backslash separator") << "assets\\data\\words.json";
        QTest::newRow("drive letter") << "C:/outside/secret.json";
        QTest::newRow("scheme") << "qrc:/assets/data/words.json";
        QTest::newRow("double slash") << "assets//data/words.json";
        QTest::newRow("trailing slash") << "assets/data/";
        QTest::newRow("current folder") << "./assets/data/words.json";
        QTest::newRow("current folder inside") << "assets/./data/words.json";
        QTest::newRow("nul") << QString("assets/data/words.json") + QChar(u'\0') + ".txt";
    }
    void keysThatCouldLeaveTheRootAreRefused() {
        QFETCH(QString, key);
        QTemporaryDir dir;
        key.replace("<tmp>", dir.path());
        // Every refused key that names a real file would reach one of these.
        writeFile(dir.filePath("outside/secret.json"), "secret");
        writeFile(dir.filePath("root/assets/data/words.json"), "[]");
        writeFile(dir.filePath("root/assets/a..b.json"), "[]");
        // Each key is tried against two roots one level apart. For example, from root,
        // "../outside/secret.json" and "assets/../../outside/secret.json" both name the real file
        // dir/outside/secret.json.
        const FileAssetBundle assets(dir.filePath("root/inner"));
        const FileAssetBundle rootAssets(dir.filePath("root"));

        // Refusal must come from the key's form alone, and then filePathFor, exists and readBytes
        // must all agree with it for both bundles.
        QVERIFY(!FileAssetBundle::isValidKey(key));
        for (const FileAssetBundle* bundle : {&assets, &rootAssets}) {
            QCOMPARE(bundle->filePathFor(key), std::nullopt);
            QVERIFY(!bundle->exists(key));
            QCOMPARE(bundle->readBytes(key), std::nullopt);
        }
    }

    void plainKeysAreAccepted_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("data") << "assets/data/tovaka_id_map.json";
        QTest::newRow("picture") << "assets/images/tovaka/2652.png";
        QTest::newRow("single segment") << "README";
        // A segment that only starts with a dot is accepted, unlike "." or ".." segments or a name
        // containing "..".
        QTest::newRow("dot in name") << "assets/.hidden";
    }
    void plainKeysAreAccepted() {
        QFETCH(QString, key);
        QVERIFY(FileAssetBundle::isValidKey(key));
    }
};

QTEST_GUILESS_MAIN(TestFileAssetBundle)
#include "test_file_asset_bundle.moc"
