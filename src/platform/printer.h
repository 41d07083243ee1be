#pragma once

#include <QCoro/QCoroTask>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>

namespace tovaka {

// Prints pages that the caller paints, after the user confirmed the print dialog.
class Printer {
public:
    // pageRect is the printable area in the painter's coordinates, starting at (0, 0).
    using PaintPage = std::function<void(QPainter& painter, int pageIndex, QRectF pageRect)>;

    virtual ~Printer() = default;

    // A4 pages. False when the user cancelled or printing failed.
    virtual QCoro::Task<bool> printPages(QString jobName, int pageCount, PaintPage paintPage) = 0;
};

}  // namespace tovaka
