/*
 * Tests SystemMotionPreference. Its static animationsEnabledFrom() turns gsettings output into an
 * optional bool, empty when the output holds no bare boolean. On Linux the object is built with
 * the path of a program to run. Until that program's answer arrives and `answered` is emitted,
 * reduceMotion() stays false, and it also stays false when the program is missing, fails or is
 * killed. The test writes small shell scripts into a temporary folder and passes their paths in
 * place of gsettings.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/system_motion_preference.h"

using namespace tovaka;

// Declaring the metatype lets std::optional<bool> be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<bool>)

// The desktop's setting is read through a stand-in for `gsettings`: a script that answers only the question the
// program must ask.
class TestSystemMotionPreference : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // Writes a /bin/sh script that is executable by its owner and returns its path, or an empty
    // string if the file cannot be opened.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The script prints the value only when its arguments are exactly "get
    // org.gnome.desktop.interface enable-animations"; any other question prints an error and exits
    // 1, so asking the wrong question yields no answer.
    static QByteArray answering(const QByteArray& value) {
        return "if [ \"$*\" = 'get org.gnome.desktop.interface enable-animations' ]; then echo " + value +
               "; else echo 'unexpected question'; exit 1; fi\n";
    }

private Q_SLOTS:
    void theValueIsReadFromWhatGsettingsPrints_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("true") << QByteArray("true\n") << std::optional<bool>(true);
        QTest::newRow("false") << QByteArray("false\n") << std::optional<bool>(false);
        // Surrounding whitespace is trimmed before parsing.
        QTest::newRow("spaces around") << QByteArray("  false  \n") << std::optional<bool>(false);
        QTest::newRow("empty") << QByteArray() << std::optional<bool>();
        // A quoted 'false' is rejected, so only a bare true or false counts.
        QTest::newRow("no boolean") << QByteArray("'false'\n") << std::optional<bool>();
        // An error message in the output gives no value rather than a guess.
        QTest::newRow("schema missing") << QByteArray("No such schema \"org.gnome.desktop.interface\"\n")
                                        << std::optional<bool>();
    }
    void theValueIsReadFromWhatGsettingsPrints() {
        QFETCH(QByteArray, output);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(SystemMotionPreference::animationsEnabledFrom(output), expected);
    }

#ifdef Q_OS_LINUX
    void theDesktopsAnswerArrivesWithoutHoldingTheProgram_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("animations off") << QByteArray("false") << true;
        QTest::newRow("animations on") << QByteArray("true") << false;
    }
    void theDesktopsAnswerArrivesWithoutHoldingTheProgram() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reduce);
        // Each row gets its own script, for example "gsettings-false".
        SystemMotionPreference motion(script(QStringLiteral("gsettings-") + answer, answering(answer)));
        QSignalSpy answered(&motion, &SystemMotionPreference::answered);
        // Nothing waited for the answer: until it comes, animations play.
        QVERIFY(!motion.reduceMotion());
        // The answer may take up to 10 seconds to arrive through the event loop.
        QVERIFY(answered.wait(10000));
        // When the desktop has animations off, motion is reduced.
        QCOMPARE(motion.reduceMotion(), reduce);
    }

    void withoutAnAnswerAnimationsPlay_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("no such program") << QStringLiteral("/nonexistent/gsettings");
        QTest::newRow("schema missing") << QStringLiteral("schema-missing");
        QTest::newRow("crash") << QStringLiteral("crash");
    }
    void withoutAnAnswerAnimationsPlay() {
        QFETCH(QString, program);
        // The schema-missing script prints "false" but exits 1, and the crash script prints
        // "false" and then kills itself with signal 9; in both cases the printed value must not
        // count.
        const QString path =
            program == QLatin1String("schema-missing")
                ? script(program, "echo 'No such schema \"org.gnome.desktop.interface\"' >&2; echo false; exit 1\n")
            : program == QLatin1String("crash") ? script(program, "echo false; kill -9 $$\n")
                                                : program;
        SystemMotionPreference motion(path);
        QSignalSpy answered(&motion, &SystemMotionPreference::answered);
        // No signal arrives within one second, and the default of playing animations stays.
        QVERIFY(!answered.wait(1000));
        QVERIFY(!motion.reduceMotion());
    }
#endif
};

QTEST_GUILESS_MAIN(TestSystemMotionPreference)
#include "test_system_motion_preference.moc"
