// The backend stand-in as a program: serves the backend's endpoints on 127.0.0.1, so the program can be signed
// into and used on a machine without the real backend. Its state stays in memory, or with --db in a SQLite file
// that the next start opens again. Every account made here starts with the starter templates of each language
// among its own boards. Prints the port it listens on as the first line of standard output.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "support/fake_backend.h"
#include "support/fake_backend_admin.h"
#include "support/fake_backend_ai.h"
#include "support/fake_backend_sync.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("backend_standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in for the tovaka backend on 127.0.0.1; state is kept in memory unless --db names a file."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 = any free port)."), QStringLiteral("n"),
                                        QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption dbOption(QStringLiteral("db"),
                                      QStringLiteral("SQLite file that keeps accounts, boards, media and controllers."),
                                      QStringLiteral("file"));
    parser.addOption(dbOption);
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Adds demo accounts (a therapist with two patients, an administrator; password demo1234)."));
    parser.addOption(demoOption);
    const QCommandLineOption wordIntervalOption(
        QStringLiteral("word-interval-ms"),
        QStringLiteral("Pause between the two halves of each streamed AI line, so a run lasts long enough to watch."),
        QStringLiteral("ms"), QStringLiteral("5"));
    parser.addOption(wordIntervalOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "Not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    tovaka::FakeBackend backend(parser.value(dbOption));
    if (!backend.databaseError().isEmpty()) {
        std::fprintf(stderr, "Cannot use the database %s: %s\n", qPrintable(parser.value(dbOption)),
                     qPrintable(backend.databaseError()));
        return 1;
    }
    backend.sync().setGivesStarterTemplates(true);
    if (parser.isSet(demoOption)) backend.admin().seedDemo();
    const int wordIntervalMs = parser.value(wordIntervalOption).toInt(&ok);
    if (!ok || wordIntervalMs < 0 || wordIntervalMs > 60000) {
        std::fprintf(stderr, "Not a pause in milliseconds: %s\n", qPrintable(parser.value(wordIntervalOption)));
        return 2;
    }
    backend.ai().setWordIntervalMs(wordIntervalMs);
    if (!backend.listenOn(static_cast<quint16>(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%u\n", static_cast<unsigned>(backend.port()));
    std::fflush(stdout);
    std::fprintf(stderr, "Backend stand-in serving %s/api\n", qPrintable(backend.origin()));
    return app.exec();
}
