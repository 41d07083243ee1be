#include "platform/qt_printer.h"

#include <QCoro/QCoroSignal>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QtDebug>
#include <memory>

#include "core/util/log_categories.h"

namespace tovaka {

QCoro::Task<bool> QtPrinter::printPages(QString jobName, int pageCount, PaintPage paintPage) {
    if (pageCount <= 0 || !paintPage) co_return false;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(jobName);
    // Owned here, not by a window, so nothing deletes it while we wait for the user.
    auto dialog = std::make_unique<QPrintDialog>(printer.get());
    dialog->setWindowModality(Qt::ApplicationModal);
    // Every page is printed: offering a page range would be a promise not kept.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
    auto finished = qCoro(dialog.get(), &QDialog::finished);
    dialog->open();
    if (co_await std::move(finished) != QDialog::Accepted) co_return false;
    co_return paintPages(*printer, pageCount, paintPage);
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
