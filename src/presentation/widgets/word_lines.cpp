/*
 * Lays out each "\n"-separated part of a word as its own unwrapped QTextLayout of one line, stacks
 * the lines top to bottom, and reports the widest line's natural width and the summed line heights
 * as the natural size.
 */
#include "presentation/widgets/word_lines.h"

#include <QTextOption>
#include <algorithm>

namespace tovaka {

WordLines layOutWordLines(const QString& text, const QFont& font, Qt::LayoutDirection direction, qreal layoutSize) {
    WordLines result;
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    qreal y = 0;
    qreal width = 0;
    // Empty parts are kept, so lines always holds one layout per newline plus one.
    for (const QString& lineText : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(lineText, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(layoutSize * 64);
            line.setPosition(QPointF(0, y));
            y += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout->endLayout();
        result.lines.push_back(std::move(layout));
    }
    result.natural = QSizeF(width, y);
    return result;
}

}  // namespace tovaka
