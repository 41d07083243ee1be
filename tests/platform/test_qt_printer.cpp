/*
 * Tests QtPrinter, whose static paintPages() drives a QPrinter by calling a callback once per page
 * with the painter, the page index and the page rectangle. Its printPages() returns a QCoro task
 * that opens a QPrintDialog and, once the dialog is answered, reports a PrintResult with an
 * outcome and, when saved, the file path. The dialog tests wait for the dialog to appear as the
 * active modal widget and then operate its child widgets. They check the page count and page boxes
 * written into the resulting PDF.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "platform/qt_printer.h"

using namespace tovaka;

// The dialog needs a person; what follows it, painting the pages, is checked on a PDF printer.
class TestQtPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintsEveryPageInOrderOnA4() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        // The page size is fixed to A4 so that the aspect-ratio check below has a known target.
        printer.setPageSize(QPageSize(QPageSize::A4));

        QList<int> painted;
        QList<QRectF> rects;
        // paintPages runs to completion before it returns and reports success as a bool.
        const bool ok = QtPrinter::paintPages(printer, 3, [&](QPainter& painter, int index, QRectF rect) {
            painted.append(index);
            rects.append(rect);
            painter.drawText(rect, QString::number(index));
        });
        QVERIFY(ok);
        QCOMPARE(painted, (QList<int>{0, 1, 2}));
        // The rectangle starts at the origin, so callbacks draw in coordinates local to the page.
        QCOMPARE(rects.first().topLeft(), QPointF(0, 0));
        QVERIFY(rects.first().height() > rects.first().width());
        // 297/210 ≈ 1.414 is A4 portrait; the 0.05 tolerance allows for the printer's margins.
        QVERIFY(qAbs(rects.first().height() / rects.first().width() - 297.0 / 210.0) < 0.05);

        QFile pdf(dir.filePath("out.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The PDF page tree's "/Count 3" shows that one page was written for each callback call.
        QVERIFY(pdf.readAll().contains("/Count 3"));
    }

    void nothingToPrintIsRefused() {
        QtPrinter printer;
        // Nothing in this test answers a dialog, so both refusals have to finish on their own;
        // outcomes are cast to int so that QCOMPARE can print them.
        QCOMPARE(int(QCoro::waitFor(printer.printPages("job", 0, [](QPainter&, int, QRectF) {})).outcome),
                 int(PrintResult::Outcome::failed));
        // An empty callback is refused even when there are pages to print.
        QCOMPARE(int(QCoro::waitFor(printer.printPages("job", 2, {})).outcome), int(PrintResult::Outcome::failed));
    }

    // The print dialog itself, as a person uses it to save a PDF: it opens on A4 landscape, and the file it writes
    // holds landscape pages with the painting upright on them.
    void theDialogPrintsToALandscapeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("board.pdf"));
        QtPrinter printer;
        QList<QRectF> rects;
        // The task stays pending while the dialog is open, so it is kept in `job` and awaited only
        // after the dialog is answered.
        auto job = printer.printPages(QStringLiteral("Food"), 2, [&rects](QPainter& painter, int, QRectF rect) {
            rects.append(rect);
            painter.drawText(rect, Qt::AlignCenter, QStringLiteral("upright"));
        });
        // QTRY_VERIFY runs the event loop until the dialog is shown.
        QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        // This is the layout the dialog offers before anyone changes it.
        const QPageLayout offered = dialog->printer()->pageLayout();
        QCOMPARE(offered.pageSize().id(), QPageSize::A4);
        QCOMPARE(offered.orientation(), QPageLayout::Landscape);
        // The job name passed to printPages becomes the printer's document name.
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Food"));

        // The dialog's inner widgets are looked up by object name; if any is missing, the QVERIFY
        // below stops the test.
        auto* destinations = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(destinations && fileName && buttons && buttons->button(QDialogButtonBox::Ok));
        // "Print to file (PDF)" is the dialog's last destination.
        destinations->setCurrentIndex(destinations->count() - 1);
        fileName->setText(path);
        // Clicking OK the way a person would triggers the print.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(job.isReady());

        const PrintResult result = QCoro::waitFor(job);
        QCOMPARE(int(result.outcome), int(PrintResult::Outcome::savedToFile));
        QCOMPARE(result.file, path);
        QCOMPARE(rects.size(), 2);
        // The callback receives a rectangle wider than it is tall, so the painting is laid out for
        // landscape.
        QVERIFY2(rects.first().width() > rects.first().height(), qPrintable(QDebug::toString(rects.first())));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.contains("/Count 2"));
        // Every page's box: A4 landscape (841.89 × 595.28 points), not turned by a rotation entry either.
        const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        int boxes = 0;
        for (const QRegularExpressionMatch& match : mediaBox.globalMatch(QString::fromLatin1(bytes))) {
            ++boxes;
            // 297 mm ÷ 25.4 × 72 ≈ 841.89 points and 210 mm gives ≈ 595.28 points; a tolerance of
            // one point is allowed.
            QVERIFY2(std::abs(match.captured(1).toDouble() - 841.89) < 1 &&
                         std::abs(match.captured(2).toDouble() - 595.28) < 1,
                     qPrintable(match.captured(0)));
        }
        // There must be two matches, one for each painted page.
        QCOMPARE(boxes, 2);
        // A "/Rotate" entry would turn pages in the viewer instead; its absence shows landscape
        // comes from the box itself.
        QVERIFY(!bytes.contains("/Rotate"));
    }

    void aCancelledDialogPrintsNothing() {
        QtPrinter printer;
        int painted = 0;
        auto job = printer.printPages(QStringLiteral("Food"), 1, [&painted](QPainter&, int, QRectF) { ++painted; });
        QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
        // Rejecting the dialog stands for pressing Cancel: the outcome is cancelled and the
        // callback is never called.
        qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())->reject();
        QTRY_VERIFY(job.isReady());
        QCOMPARE(int(QCoro::waitFor(job).outcome), int(PrintResult::Outcome::cancelled));
        QCOMPARE(painted, 0);
    }
};

QTEST_MAIN(TestQtPrinter)
#include "test_qt_printer.moc"
