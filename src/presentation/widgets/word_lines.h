#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace tovaka {

// A tile word laid out once, one line per "\n"-separated part, unwrapped, at a fixed layout size; painters scale
// the result into their box.
struct WordLines {
    std::vector<std::unique_ptr<QTextLayout>> lines;
    QSizeF natural;
};

WordLines layOutWordLines(const QString& text, const QFont& font, Qt::LayoutDirection direction, qreal layoutSize);

}  // namespace tovaka
