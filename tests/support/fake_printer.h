#pragma once

#include <QImage>
#include <QList>

#include "platform/printer.h"

namespace tovaka {

// Stands in for the print dialog: accepted unless cancelled is set, then paints every page onto an
// image of an A4 page at kDotsPerInch (upright, as a user may choose), so tests can look at what would be
// printed. The answer is "printed", or "saved" to saveToFile when one is named, or "failed" with failPrinting.
class FakePrinter : public Printer {
public:
    static constexpr int kDotsPerInch = 36;

    QCoro::Task<PrintResult> printPages(QString jobName, int pageCount, PaintPage paintPage) override {
        jobNames.append(jobName);
        pages.clear();
        if (cancelled) co_return PrintResult{};
        if (pageCount <= 0 || !paintPage) co_return PrintResult{.outcome = PrintResult::Outcome::failed, .file = {}};
        const QSize size(qRound(210 / 25.4 * kDotsPerInch), qRound(297 / 25.4 * kDotsPerInch));
        for (int index = 0; index < pageCount; ++index) {
            QImage page(size, QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            paintPage(painter, index, QRectF(QPointF(0, 0), QSizeF(size)));
            painter.end();
            pages.append(page);
        }
        if (failPrinting) co_return PrintResult{.outcome = PrintResult::Outcome::failed, .file = {}};
        if (!saveToFile.isEmpty())
            co_return PrintResult{.outcome = PrintResult::Outcome::savedToFile, .file = saveToFile};
        co_return PrintResult{.outcome = PrintResult::Outcome::printed, .file = {}};
    }

    bool cancelled = false;
    bool failPrinting = false;
    QString saveToFile;
    QStringList jobNames;
    QList<QImage> pages;  // of the last job
};

}  // namespace tovaka
