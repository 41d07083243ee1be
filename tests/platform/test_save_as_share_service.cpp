#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "platform/save_as_share_service.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::awaitTask;

namespace {

struct Outcome {
    std::optional<bool> saved;
    QString error;
    bool done = false;
};

// Lets a share run while the test answers its dialog.
QCoro::Task<> runShare(QCoro::Task<bool> task, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->saved = co_await task;
    } catch (const std::exception& e) {
        outcome->error = QString::fromStdString(e.what());
    }
    outcome->done = true;
}

// The user's answer to the save dialog. It notes what the dialog proposed in `asked` when there is one; all it
// uses are parameters, so nothing it reads can go before it finishes.
QCoro::Task<std::optional<QString>> answerWith(std::optional<QString> target, QStringList* asked, QString proposed) {
    if (asked) asked->append(proposed);
    co_return target;
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QFileDialog* openSaveDialog() {
    QFileDialog* found = nullptr;
    const bool shown = QTest::qWaitFor([&found] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("shareSaveDialog") && w->isVisible())
                found = qobject_cast<QFileDialog*>(w);
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

}  // namespace

class TestSaveAsShareService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        QVERIFY(tmp_.isValid());
        QVERIFY(QDir(tmp_.path()).mkpath("temp"));
        QVERIFY(QDir(tmp_.path()).mkpath("documents"));
        source_ = tmp_.filePath("temp/tovaka_Lunch_1705314600000.json");
        write(source_, "{\"exportVersion\": 1}");
    }
    void cleanup() { QDir(tmp_.path()).removeRecursively(); }

    // The chooser is asked with the documents folder and the file's name; the copy lands where it answers.
    void savesACopyWhereTheUserChooses_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replaces a file of that name") << true;
    }
    void savesACopyWhereTheUserChooses() {
        QFETCH(bool, existing);
        const QString target = tmp_.filePath("documents/lunch.json");
        if (existing) write(target, "older and longer content");
        QStringList asked;
        SaveAsShareService service(tmp_.filePath("documents"), [&asked, target](QString proposed) {
            return answerWith(target, &asked, std::move(proposed));
        });
        QVERIFY(awaitTask(service.shareFiles({source_}, "Lunch")));
        QCOMPARE(asked, QStringList{tmp_.filePath("documents/tovaka_Lunch_1705314600000.json")});
        QCOMPARE(read(target), QByteArray("{\"exportVersion\": 1}"));
        QCOMPARE(read(source_), QByteArray("{\"exportVersion\": 1}"));
    }

    void cancellingSavesNothing() {
        SaveAsShareService service(tmp_.filePath("documents"),
                                   [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        QVERIFY(!awaitTask(service.shareFiles({source_}, {})));
        QVERIFY(QDir(tmp_.filePath("documents")).isEmpty());
    }

    // A copy that cannot be written is an error for the caller to show, never a quiet "not shared".
    void aFailedCopyThrows_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("no such folder") << "temp/tovaka_Lunch_1705314600000.json"
                                        << "missing/lunch.json";
        QTest::newRow("source gone") << "temp/gone.json"
                                     << "documents/lunch.json";
    }
    void aFailedCopyThrows() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        const QString destination = tmp_.filePath(target);
        SaveAsShareService service(tmp_.filePath("documents"), [destination](QString proposed) {
            return answerWith(destination, nullptr, std::move(proposed));
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(service.shareFiles({tmp_.filePath(source)}, {})));
        QVERIFY(!QFile::exists(destination));
    }

    // The real dialog: it proposes the documents folder and the file's name, and the window goes on running while
    // it is open.
    void theSaveDialogProposesDocumentsAndTheName_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void theSaveDialogProposesDocumentsAndTheName() {
        QFETCH(bool, accept);
        SaveAsShareService service(tmp_.filePath("documents"));
        auto outcome = std::make_shared<Outcome>();
        auto running = runShare(service.shareFiles({source_}, {}), outcome);

        QFileDialog* dialog = openSaveDialog();
        QVERIFY(dialog);
        QVERIFY(!outcome->done);
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()), QFileInfo(tmp_.filePath("documents")));
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                 QStringLiteral("tovaka_Lunch_1705314600000.json"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // As the dialog's own buttons do.
        QDialog* asDialog = dialog;
        if (accept)
            asDialog->accept();
        else
            asDialog->reject();

        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        QCOMPARE(outcome->saved, std::optional<bool>(accept));
        QCOMPARE(QFile::exists(tmp_.filePath("documents/tovaka_Lunch_1705314600000.json")), accept);
    }

private:
    QTemporaryDir tmp_;
    QString source_;
};

QTEST_MAIN(TestSaveAsShareService)
#include "test_save_as_share_service.moc"
