/*
 * Tests MediaPathResolver, which maps stored media references to paths under a root and back. The
 * static normalize gives the stored form of a reference, or nothing plus a reason. normalizeInside
 * does the same and also requires the result to lie below one of a list of folders. An instance
 * built from a root, and optionally those folders, applies the same rules in resolve, follows
 * existing links along the path and refuses any that lead outside, while relativePath maps a full
 * path back to its stored form. isSafeId checks single ids before they become file or folder
 * names.
 */
#include <QtTest>

#include "data/services/media_path_resolver.h"

using namespace tovaka;

class TestMediaPathResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Backslashes become slashes, and dot, empty and trailing segments are dropped; percent
    // escapes are not decoded, and dots inside a name are kept.
    void normalizesAcceptedReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "media/images/a.png"
                               << "media/images/a.png";
        QTest::newRow("backslashes") << "media\\images\\a.png"
                                     << "media/images/a.png";
        QTest::newRow("dot and empty segments") << "./media//images/./a.png/"
                                                << "media/images/a.png";
        QTest::newRow("encoded dots stay literal") << "%2e%2e/x"
                                                   << "%2e%2e/x";
        QTest::newRow("dots inside a name") << "media/a..b.png"
                                            << "media/a..b.png";
        // The empty segments after pixabay: are dropped, and a colon after more than one letter is
        // not read as a drive, so the reference stays relative.
        QTest::newRow("colon after the first letter") << "pixabay://"
                                                      << "pixabay:";
    }
    void normalizesAcceptedReferences() {
        QFETCH(QString, reference);
        QFETCH(QString, stored);
        QCOMPARE(MediaPathResolver::normalize(reference), std::optional<QString>(stored));
        // The stored form is final: normalising it again changes nothing.
        QCOMPARE(MediaPathResolver::normalize(stored), std::optional<QString>(stored));
    }

    // The rows cover references that are absolute on either platform, climb with a parent segment,
    // use odd dot segments, hold control characters or name a Qt resource.
    void refusesUnsafeReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("only dots") << "./.";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("absolute with backslash") << "\\etc\\passwd";
        QTest::newRow("drive letter") << "C:/Windows/win.ini";
        // c:secret has no slash after the colon, yet it still names a drive, so it is refused like
        // a full drive path.
        QTest::newRow("drive relative") << "c:secret";
        QTest::newRow("UNC") << "\\\\server\\share\\x";
        QTest::newRow("UNC with slashes") << "//server/share/x";
        QTest::newRow("parent") << "../x";
        QTest::newRow("parent in the middle") << "media/../../x";
        QTest::newRow("parent with backslashes") << "media\\..\\..\\x";
        // A blank after the two dots does not hide the parent segment.
        QTest::newRow("parent with trailing blank") << "media/.. /x";
        // A segment of three dots is refused as well as one of two.
        QTest::newRow("three dots") << "media/.../x";
        QTest::newRow("line break") << "media/a\nb";
        // The NUL is appended as a QChar, since inside a string literal it would end the literal.
        QTest::newRow("NUL") << QString("media/a") + QChar(0) + "b";
        // A leading colon-slash is how Qt's file classes name a resource path, so it cannot be a
        // relative reference.
        QTest::newRow("Qt resource") << ":/assets/x.png";
        // Judged after the dot and empty segments are gone: these would be stored as a drive or an absolute path.
        QTest::newRow("dot before a drive") << "./c:/x";
        QTest::newRow("dots before a drive, backslashes") << ".\\.\\C:\\Windows\\win.ini";
        QTest::newRow("dot before a drive-relative path") << "./c:secret";
        QTest::newRow("dot before a Qt resource") << "./:/assets/x.png";
    }
    void refusesUnsafeReferences() {
        QFETCH(QString, reference);
        QString reason;
        // Each refusal fills the reason, and resolve refuses the same reference under a real root,
        // so the instance keeps the static rules.
        QCOMPARE(MediaPathResolver::normalize(reference, &reason), std::nullopt);
        QVERIFY(!reason.isEmpty());
        QTemporaryDir dir;
        QCOMPARE(MediaPathResolver(dir.path()).resolve(reference), std::nullopt);
    }

    void resolvesUnderTheRoot() {
        QTemporaryDir dir;
        // The trailing slash on the root is dropped, as root() shows.
        const MediaPathResolver resolver(dir.path() + "/app/");
        QCOMPARE(resolver.root(), dir.path() + "/app");
        // Nothing exists yet: a missing root has nothing to follow.
        QCOMPARE(resolver.resolve("media\\images\\a.png"),
                 std::optional<QString>(dir.path() + "/app/media/images/a.png"));
        // Once media exists, a subfolder that does not exist yet, here new, still resolves, so
        // missing parts below an existing folder are allowed.
        QVERIFY(QDir().mkpath(dir.path() + "/app/media"));
        QCOMPARE(resolver.resolve("media/new/b.png"), std::optional<QString>(dir.path() + "/app/media/new/b.png"));
    }

    // Each row makes a link at app/media/link that points somewhere under the temporary folder but
    // outside app.
    void refusesLinksLeadingOut_data() {
        QTest::addColumn<QString>("linkTarget");  // relative to the temporary folder
        QTest::addColumn<QString>("reference");
        QTest::newRow("folder link out") << "outside"
                                         << "media/link/secret.txt";
        QTest::newRow("file link out") << "outside/secret.txt"
                                       << "media/link";
        // A link whose target does not exist is still judged by where it points.
        QTest::newRow("link to a missing place") << "outside/missing"
                                                 << "media/link";
        // A path through the link to a folder not yet created is refused too, so the link is
        // judged even when the rest of the path is missing.
        QTest::newRow("file below a folder link that does not exist yet") << "outside"
                                                                          << "media/link/new/deeper.txt";
    }
    void refusesLinksLeadingOut() {
        QFETCH(QString, linkTarget);
        QFETCH(QString, reference);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/app/media"));
        QVERIFY(QDir().mkpath(dir.path() + "/outside"));
        QFile secret(dir.path() + "/outside/secret.txt");
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        QVERIFY(QFile::link(dir.path() + "/" + linkTarget, dir.path() + "/app/media/link"));

        QString reason;
        QCOMPARE(MediaPathResolver(dir.path() + "/app").resolve(reference, &reason), std::nullopt);
        // The reason names the escape with the word outside, which is what this test looks for.
        QVERIFY(reason.contains("outside"));
    }

    void followsLinksThatStayInside() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/real/media/images"));
        // The root itself may be reached through a link (as /tmp is on some systems).
        QVERIFY(QFile::link(dir.path() + "/real", dir.path() + "/app"));
        // The alias link reaches media/images through the app link, so its target lies inside the
        // root once the root link is followed as well.
        QVERIFY(QFile::link(dir.path() + "/app/media/images", dir.path() + "/real/media/alias"));
        const MediaPathResolver resolver(dir.path() + "/app");
        // The answer keeps the root as given and the reference's own segments; links are followed
        // for the check but are not written into the result.
        QCOMPARE(resolver.resolve("media/alias/a.png"), std::optional<QString>(dir.path() + "/app/media/alias/a.png"));
    }

    // A resolver given folders reaches nothing else of the root, whatever the reference looks like.
    void confinesReferencesToItsFolders_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::newRow("inside") << "media/images/a.png"
                                << "media/images/a.png";
        QTest::newRow("deeper inside") << "media/local_only/tile-1/a.jpg"
                                       << "media/local_only/tile-1/a.jpg";
        QTest::newRow("inside, backslashes") << "media\\audio\\b.wav"
                                             << "media/audio/b.wav";
        QTest::newRow("a file beside the folders") << "tovaka.sqlite"
                                                   << "";
        QTest::newRow("another folder of the root") << "secure_storage/secure_storage.json"
                                                    << "";
        // A reference must lie strictly below a listed folder, matched segment by segment: the
        // folder itself, its parent and a name that merely starts the same way are refused.
        QTest::newRow("the folder itself") << "media/images"
                                           << "";
        QTest::newRow("a parent of the folders") << "media/x.png"
                                                 << "";
        QTest::newRow("a name that starts like a folder") << "media/images-old/a.png"
                                                          << "";
        QTest::newRow("climbing out of a folder") << "media/images/../../tovaka.sqlite"
                                                  << "";
        // A web address is refused because it does not lie below any listed folder.
        QTest::newRow("web address") << "http://example.org/a.png"
                                     << "";
        // The reference climbs with parent segments, so a first word that looks like a scheme
        // changes nothing.
        QTest::newRow("word that starts like a web address") << "http/../../outside/secret.wav"
                                                             << "";
    }
    // For refused rows, normalizeInside, resolve and relativePath of the joined path all give
    // nothing; for accepted rows, all three agree on the same stored form and full path.
    void confinesReferencesToItsFolders() {
        QFETCH(QString, reference);
        QFETCH(QString, stored);
        const QStringList folders{"media/images", "media/audio", "media/local_only"};
        QTemporaryDir dir;
        // The temporary folder itself is the root here, and the listed folders are only names;
        // none of them is created.
        const MediaPathResolver resolver(dir.path(), folders);
        QString reason;
        if (stored.isEmpty()) {
            QCOMPARE(MediaPathResolver::normalizeInside(reference, folders, &reason), std::nullopt);
            QVERIFY(!reason.isEmpty());
            QCOMPARE(resolver.resolve(reference), std::nullopt);
            QCOMPARE(resolver.relativePath(dir.path() + "/" + reference), std::nullopt);
        } else {
            QCOMPARE(MediaPathResolver::normalizeInside(reference, folders), std::optional<QString>(stored));
            QCOMPARE(resolver.resolve(reference), std::optional<QString>(dir.path() + "/" + stored));
            QCOMPARE(resolver.relativePath(dir.path() + "/" + stored), std::optional<QString>(stored));
        }
    }

    // A link inside a media folder is followed only as far as the media folders reach.
    void confinesLinksToItsFolders_data() {
        QTest::addColumn<QString>("linkTarget");  // relative to the root
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("file beside the folders") << "tovaka.sqlite"
                                                 << "media/images/link" << false;
        QTest::newRow("folder beside the folders") << "secure_storage"
                                                   << "media/images/link/secure_storage.json" << false;
        QTest::newRow("the root, a new file below it") << "."
                                                       << "media/images/link/new.png" << false;
        QTest::newRow("another media folder") << "media/audio"
                                              << "media/images/link/b.wav" << true;
    }
    void confinesLinksToItsFolders() {
        QFETCH(QString, linkTarget);
        QFETCH(QString, reference);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        const QString root = dir.path() + "/app";
        // The root holds two media folders and, beside them, secure_storage and the database file,
        // which a link from a media folder must not reach.
        for (const char* folder : {"/media/images", "/media/audio", "/secure_storage"})
            QVERIFY(QDir().mkpath(root + folder));
        for (const char* file : {"/tovaka.sqlite", "/secure_storage/secure_storage.json", "/media/audio/b.wav"}) {
            QFile f(root + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // cleanPath turns the . target into the root itself, so that row links media/images/link
        // to the whole root.
        QVERIFY(QFile::link(QDir::cleanPath(root + "/" + linkTarget), root + "/media/images/link"));

        // secure_storage is not listed, while a link from media/images into media/audio lands in a
        // listed folder and is allowed.
        const MediaPathResolver resolver(root, {"media/images", "media/audio"});
        QString reason;
        const std::optional<QString> resolved = resolver.resolve(reference, &reason);
        QCOMPARE(resolved.has_value(), allowed);
        if (!allowed) QVERIFY(reason.contains("outside"));
    }

    void givesTheStoredFormOfPathsUnderTheRoot() {
        // relativePath cleans parent segments first, so media/../media/x.wav gives media/x.wav; it
        // then needs a whole-segment match of the root with something below it, so app-other, a
        // climb out and the root itself give nothing.
        const MediaPathResolver resolver("/data/app");
        QCOMPARE(resolver.relativePath("/data/app/media/audio/x.wav"), std::optional<QString>("media/audio/x.wav"));
        QCOMPARE(resolver.relativePath("/data/app/media/../media/x.wav"), std::optional<QString>("media/x.wav"));
        QCOMPARE(resolver.relativePath("/data/app-other/x.wav"), std::nullopt);
        QCOMPARE(resolver.relativePath("/data/app/../x.wav"), std::nullopt);
        QCOMPARE(resolver.relativePath("/data/app"), std::nullopt);
    }

    // Accepted ids use only ASCII letters, digits, hyphen and underscore, and are 1 to 128
    // characters long, as the longest and too long rows pin down.
    void checksIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("safe");
        QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e" << true;
        QTest::newRow("number") << "12345" << true;
        QTest::newRow("underscore") << "a_B-9" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << "../../x" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("percent") << "%2e%2e" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("\xd7\x90") << false;
        QTest::newRow("too long") << QString(129, 'a') << false;
        QTest::newRow("longest") << QString(128, 'a') << true;
    }
    void checksIds() {
        QFETCH(QString, id);
        QFETCH(bool, safe);
        QCOMPARE(MediaPathResolver::isSafeId(id), safe);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMediaPathResolver)
#include "test_media_path_resolver.moc"
