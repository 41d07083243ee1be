#include "platform/qt_printer.h"

#include <QCoro/QCoroSignal>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QtDebug>
#include <memory>

#include "core/util/log_categories.h"

namespace tovaka {

QtPrinter::QtPrinter() : QtPrinter(&QtPrinter::askWithDialog) {}

QtPrinter::QtPrinter(Confirm confirm) : confirm_(std::move(confirm)) {}

void QtPrinter::prepare(QPrinter& printer, const QString& jobName) {
    printer.setDocName(jobName);
    // The dialog shows what the printer holds: without the orientation it offers an upright sheet, and a board
    // turned sideways comes out.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The board has its own margins. A printer that cannot print to the edge keeps its own (refusing these).
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QCoro::Task<bool> QtPrinter::askWithDialog(QPrinter& printer) {
    // Owned here, not by a window, so nothing deletes it while we wait for the user.
    auto dialog = std::make_unique<QPrintDialog>(&printer);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Every page is printed: offering a page range would be a promise not kept.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    co_return co_await std::move(finished) == QDialog::Accepted;
}

QCoro::Task<PrintResult> QtPrinter::printPages(QString jobName, int pageCount, PaintPage paintPage) {
    if (pageCount <= 0 || !paintPage) co_return PrintResult{.outcome = PrintResult::Outcome::failed, .file = {}};
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    prepare(*printer, jobName);
    auto asking = confirm_(*printer);
    if (!co_await asking) co_return PrintResult{};
    if (!paintPages(*printer, pageCount, paintPage))
        co_return PrintResult{.outcome = PrintResult::Outcome::failed, .file = {}};
    const QString file = printer->outputFileName();
    if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty())
        co_return PrintResult{.outcome = PrintResult::Outcome::savedToFile, .file = file};
    co_return PrintResult{.outcome = PrintResult::Outcome::printed, .file = {}};
}

bool QtPrinter::paintPages(QPrinter& printer, int pageCount, const PaintPage& paintPage) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcPrint).noquote() << "[Print] the printer could not be started";
        return false;
    }
    const QRectF pageRect(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0 && !printer.newPage()) {
            qCWarning(lcPrint).noquote() << "[Print] the printer refused a new page";
            painter.end();
            return false;
        }
        painter.save();
        paintPage(painter, page, pageRect);
        painter.restore();
    }
    return painter.end();
}

}  // namespace tovaka
