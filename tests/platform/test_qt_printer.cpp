#include <QPageSize>
#include <QPrinter>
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
        printer.setPageSize(QPageSize(QPageSize::A4));

        QList<int> painted;
        QList<QRectF> rects;
        const bool ok = QtPrinter::paintPages(printer, 3, [&](QPainter& painter, int index, QRectF rect) {
            painted.append(index);
            rects.append(rect);
            painter.drawText(rect, QString::number(index));
        });
        QVERIFY(ok);
        QCOMPARE(painted, (QList<int>{0, 1, 2}));
        QCOMPARE(rects.first().topLeft(), QPointF(0, 0));
        QVERIFY(rects.first().height() > rects.first().width());
        QVERIFY(qAbs(rects.first().height() / rects.first().width() - 297.0 / 210.0) < 0.05);

        QFile pdf(dir.filePath("out.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().contains("/Count 3"));
    }

    void nothingToPrintIsRefused() {
        QtPrinter printer;
        QVERIFY(!QCoro::waitFor(printer.printPages("job", 0, [](QPainter&, int, QRectF) {})));
        QVERIFY(!QCoro::waitFor(printer.printPages("job", 2, {})));
    }
};

QTEST_MAIN(TestQtPrinter)
#include "test_qt_printer.moc"
