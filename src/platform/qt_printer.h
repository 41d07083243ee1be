#pragma once

#include "platform/printer.h"

class QPrinter;

namespace tovaka {

class QtPrinter : public Printer {
public:
    QCoro::Task<bool> printPages(QString jobName, int pageCount, PaintPage paintPage) override;

    // Paints every page onto a printer or PDF writer already set up. False when painting failed.
    static bool paintPages(QPrinter& printer, int pageCount, const PaintPage& paintPage);
};

}  // namespace tovaka
