#pragma once

#include <QImage>
#include <QList>

#include "platform/printer.h"

namespace tovaka {

// Stands in for the print dialog: accepted unless cancelled is set, then paints every page onto an
// image of an A4 page at kDotsPerInch, so tests can look at what would be printed.
class FakePrinter : public Printer {
public:
    static constexpr int kDotsPerInch = 36;

    QCoro::Task<bool> printPages(QString jobName, int pageCount, PaintPage paintPage) override {
        jobNames.append(jobName);
        pages.clear();
        if (cancelled || pageCount <= 0 || !paintPage) co_return false;
        const QSize size(qRound(210 / 25.4 * kDotsPerInch), qRound(297 / 25.4 * kDotsPerInch));
        for (int index = 0; index < pageCount; ++index) {
            QImage page(size, QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            paintPage(painter, index, QRectF(QPointF(0, 0), QSizeF(size)));
            painter.end();
            pages.append(page);
        }
        co_return true;
    }

    bool cancelled = false;
    QStringList jobNames;
    QList<QImage> pages;  // of the last job
};

}  // namespace tovaka
