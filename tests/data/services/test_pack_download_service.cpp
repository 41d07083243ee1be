/*
 * Tests the service that finds installed image packs under an app data folder, which a callback
 * supplies at each call. Every test builds a fresh Fixture: a temporary folder whose data folder
 * holds the packs, plus a sibling outside folder holding a decoy image and a valid manifest.
 * installedVersions must map each well-formed manifest's pack_id to its integer version. imagePath
 * must prefer the manifest's images entry, then 7.png, then images/7.png. Any pack id, entry or
 * link that leads out of the pack must give nothing, and an exception from the callback must reach
 * the caller.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "data/services/pack_download_service.h"

using namespace tovaka;

namespace {

// An app data folder with a packs folder to fill, and a secret file beside it that no call may reach.
struct Fixture {
    // Members are built in declaration order, so tmp must come first: appData and the service both
    // read its path while being built.
    QTemporaryDir tmp;
    QString appData = tmp.path() + QStringLiteral("/data");
    // The lambda reads appData through this when the service calls it, not when the service is
    // built.
    PackDownloadService service{[this] { return appData; }};

    Fixture() {
        QDir().mkpath(appData);
        // These files sit outside the data folder, so any path that resolves to them, or a pack id
        // of outside turning up, shows that a lookup escaped.
        write(tmp.path() + QStringLiteral("/outside/7.png"), "secret");
        write(tmp.path() + QStringLiteral("/outside/pack.json"), R"({"pack_id":"outside","version":1})");
    }

    // QVERIFY can only return early from a void function, which is why this helper returns
    // nothing.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file under the packs folder.
    void writePack(const QString& relative, const QByteArray& bytes) { write(packs() + u'/' + relative, bytes); }
    // This only builds the path; nothing here creates the folder, which the first test relies on.
    QString packs() const { return appData + QStringLiteral("/packs"); }
};

}  // namespace

class TestPackDownloadService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noPacksFolderMeansNoPacks() {
        Fixture f;
        QCOMPARE(f.service.packsDirectory(), f.packs());
        QVERIFY(f.service.installedVersions().isEmpty());
        // Reading the packs folder must not create it.
        QVERIFY(!QFileInfo::exists(f.packs()));  // not created by asking
        QCOMPARE(f.service.imagePath("arasaac", 7), std::optional<QString>());
    }

    // Only three of these manifests qualify: versions given as text or as 1.0, missing or numeric
    // ids, ids that climb, broken or non-object JSON, hidden folders, loose files, a folder named
    // pack.json and a linked folder are all left out.
    void installedVersionsReadsEveryValidManifest() {
        Fixture f;
        f.writePack("arasaac/pack.json", R"({"pack_id":"arasaac","version":3,"images":{}})");
        f.writePack("mulberry-v2/pack.json", R"({"pack_id":"mulberry","version":1})");  // keyed by pack_id
        f.writePack("plain/pack.json", R"({"pack_id":"plain","version":0,"other":true})");
        f.writePack("text-version/pack.json", R"({"pack_id":"text-version","version":"3"})");
        f.writePack("real-version/pack.json", R"({"pack_id":"real-version","version":1.0})");
        f.writePack("no-id/pack.json", R"({"version":1})");
        f.writePack("numeric-id/pack.json", R"({"pack_id":5,"version":1})");
        f.writePack("hostile-id/pack.json", R"({"pack_id":"../outside","version":1})");
        f.writePack("bad-json/pack.json", R"({"pack_id":"bad-json",)");
        f.writePack("list/pack.json", R"([{"pack_id":"list","version":1}])");
        f.writePack("no-manifest/7.png", "png");
        f.writePack(".hidden/pack.json", R"({"pack_id":"hidden","version":1})");
        f.writePack("with space/pack.json", R"({"pack_id":"spaced","version":1})");
        f.writePack("loose-file.json", R"({"pack_id":"loose","version":1})");
        f.writePack("manifest-folder/pack.json/x", "folder named like the manifest");
        // The link target holds a valid manifest for outside, so leaving it out of the result
        // shows that linked pack folders are skipped.
        QVERIFY(QFile::link(f.tmp.path() + QStringLiteral("/outside"), f.packs() + QStringLiteral("/linked")));

        const QMap<QString, int> expected{{"arasaac", 3}, {"mulberry", 1}, {"plain", 0}};
        QCOMPARE(f.service.installedVersions(), expected);
    }

    void imagePath_data() {
        // The entry is raw JSON, spliced into the manifest by the arg call below, so "7" gives a
        // number and null gives a JSON null.
        QTest::addColumn<QString>("entry");      // JSON value of images["7"]; empty: no manifest at all
        QTest::addColumn<QStringList>("files");  // relative to the pack folder
        QTest::addColumn<QString>("expected");   // relative to the pack folder; empty: nothing
        QTest::newRow("manifest entry") << R"("art/seven.png")" << QStringList{"art/seven.png", "7.png"}
                                        << "art/seven.png";
        // Normalising resolves ./other//../art/./seven.png to art/seven.png, which is still inside
        // the pack, so the entry is used.
        QTest::newRow("entry normalised inside the pack")
            << R"("./other//../art/./seven.png")" << QStringList{"art/seven.png", "7.png"} << "art/seven.png";
        QTest::newRow("entry climbing out is ignored") << R"("../../outside/7.png")" << QStringList{"7.png"} << "7.png";
        // The entry leaves the pack before coming back into a folder named arasaac, and it is
        // refused even so; the last fixed name is used instead.
        QTest::newRow("entry climbing out after a folder is ignored")
            << R"("art/../../arasaac/7.png")" << QStringList{"images/7.png"} << "images/7.png";
        QTest::newRow("absolute entry is ignored")
            << R"("/etc/hostname")" << QStringList{"images/7.png"} << "images/7.png";
        QTest::newRow("backslashes climbing out are ignored")
            << R"("..\\..\\outside\\7.png")" << QStringList{"images/7.png"} << "images/7.png";
        QTest::newRow("entry naming a missing file") << R"("art/gone.png")" << QStringList{"7.png"} << "7.png";
        // art/.. resolves to the pack folder itself, which is a folder, not an image.
        QTest::newRow("entry naming the pack folder") << R"("art/..")" << QStringList{"7.png"} << "7.png";
        QTest::newRow("entry not a text") << "7" << QStringList{"images/7.png"} << "images/7.png";
        // With no manifest and both fixed names present, 7.png wins over images/7.png.
        QTest::newRow("no manifest") << "" << QStringList{"7.png", "images/7.png"} << "7.png";
        QTest::newRow("second fixed name") << R"(null)" << QStringList{"images/7.png"} << "images/7.png";
        // Names are matched whole: 8.png and 70.png do not count for id 7.
        QTest::newRow("nothing") << R"("art/seven.png")" << QStringList{"8.png", "images/70.png"} << "";
        // A folder named 7.png does not count as the image.
        QTest::newRow("folder named like the image") << "" << QStringList{"7.png/x"} << "";
    }
    void imagePath() {
        QFETCH(QString, entry);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        Fixture f;
        if (!entry.isEmpty()) {
            f.writePack("arasaac/pack.json",
                        QStringLiteral(R"({"pack_id":"arasaac","version":1,"images":{"7":%1}})").arg(entry).toUtf8());
        }
        for (const QString& file : files) f.writePack("arasaac/" + file, "png");
        // The art folder exists in every row, so entries such as art/.. and art/gone.png pass
        // through a real folder.
        f.writePack("arasaac/art/.keep", "");

        const std::optional<QString> path = f.service.imagePath("arasaac", 7);

        if (expected.isEmpty()) {
            QCOMPARE(path, std::optional<QString>());
        } else {
            QCOMPARE(path, std::optional<QString>(f.packs() + QStringLiteral("/arasaac/") + expected));
        }
    }

    // Three links lead out of the data folder: the manifest's file, the images folder and a whole
    // pack folder. Every target holds a real 7.png, yet each lookup must give nothing.
    void linkLeadingOutOfThePackIsRefused() {
        Fixture f;
        f.writePack("arasaac/pack.json", R"({"pack_id":"arasaac","version":1,"images":{"7":"art/seven.png"}})");
        QDir().mkpath(f.packs() + QStringLiteral("/arasaac/art"));
        QVERIFY(QFile::link(f.tmp.path() + QStringLiteral("/outside/7.png"),
                            f.packs() + QStringLiteral("/arasaac/art/seven.png")));
        QVERIFY(QFile::link(f.tmp.path() + QStringLiteral("/outside"), f.packs() + QStringLiteral("/arasaac/images")));
        QVERIFY(QFile::link(f.tmp.path() + QStringLiteral("/outside"), f.packs() + QStringLiteral("/linked")));

        QCOMPARE(f.service.imagePath("arasaac", 7), std::optional<QString>());
        QCOMPARE(f.service.imagePath("linked", 7), std::optional<QString>());
    }

    void hostilePackIdsAreRefused_data() {
        QTest::addColumn<QString>("packId");
        QTest::newRow("parent") << "..";
        QTest::newRow("climbing") << "../outside";
        QTest::newRow("nested climb") << "arasaac/../../outside";
        // An absolute pack id, here the system temporary folder.
        QTest::newRow("absolute") << QDir::tempPath();
        QTest::newRow("dot") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("backslash") << "..\\outside";
        // A pack id made of non-ASCII letters is refused as well.
        QTest::newRow("not ASCII") << "ארסאק";
    }
    void hostilePackIdsAreRefused() {
        QFETCH(QString, packId);
        Fixture f;
        f.writePack("arasaac/7.png", "png");
        // A file right in the packs folder, so that a pack id of "." would have something to find.
        f.writePack("7.png", "png");  // what "." would find
        QCOMPARE(f.service.imagePath(packId, 7), std::optional<QString>());
    }

    // The callback throws, and both methods must pass the exception on rather than return an empty
    // result.
    void appDataFailureReachesTheCaller() {
        PackDownloadService service([]() -> QString { throw std::runtime_error("no documents folder"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, service.installedVersions());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, service.imagePath("arasaac", 7));
    }
};

QTEST_GUILESS_MAIN(TestPackDownloadService)
#include "test_pack_download_service.moc"
