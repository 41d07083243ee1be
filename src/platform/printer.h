#pragma once

#include <QCoro/QCoroTask>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>

namespace tovaka {

// What came of a print job, for the user to be told.
struct PrintResult {
    enum class Outcome {
        cancelled,    // the user closed the dialog: nothing to say
        printed,      // sent to a printer
        savedToFile,  // written to `file` (the dialog's "print to file")
        failed,       // nothing usable came out
    };
    Outcome outcome = Outcome::cancelled;
    QString file;
};

// Prints pages that the caller paints, after the user confirmed the print dialog.
class Printer {
public:
    // pageRect is the printable area in the painter's coordinates, starting at (0, 0).
    using PaintPage = std::function<void(QPainter& painter, int pageIndex, QRectF pageRect)>;

    virtual ~Printer() = default;

    // The dialog opens on A4 landscape sheets; the user may choose others, and the pages are fitted to them.
    virtual QCoro::Task<PrintResult> printPages(QString jobName, int pageCount, PaintPage paintPage) = 0;
};

}  // namespace tovaka
