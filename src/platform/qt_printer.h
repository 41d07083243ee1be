#pragma once

#include <functional>

#include "platform/printer.h"

class QPrinter;

namespace tovaka {

class QtPrinter : public Printer {
public:
    // Asks the user about `printer` (the print dialog, which may change its sheet, destination and file); true
    // when they confirmed. It must not keep the printer beyond its task.
    using Confirm = std::function<QCoro::Task<bool>(QPrinter& printer)>;

    // The platform's print dialog.
    QtPrinter();
    // Another way of asking, for tests that stand in for the person at the dialog.
    explicit QtPrinter(Confirm confirm);

    QCoro::Task<PrintResult> printPages(QString jobName, int pageCount, PaintPage paintPage) override;

    // Sets a printer up as the dialog first shows it: A4 landscape, without margins of our own (a printer keeps
    // the ones it cannot print into), the job named.
    static void prepare(QPrinter& printer, const QString& jobName);
    // Paints every page onto a printer or PDF writer already set up. False when painting failed.
    static bool paintPages(QPrinter& printer, int pageCount, const PaintPage& paintPage);
    // The platform's modal print dialog over `printer`.
    static QCoro::Task<bool> askWithDialog(QPrinter& printer);

private:
    Confirm confirm_;
};

}  // namespace tovaka
