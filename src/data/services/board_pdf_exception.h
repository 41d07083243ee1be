#pragma once

#include <QString>
#include <stdexcept>

namespace tovaka {

// A board could not be turned into printed pages. The message is for logs; callers choose their own text by
// `reason`.
class BoardPdfException : public std::runtime_error {
public:
    enum class Reason {
        emptyGrid,          // no columns or no rows
        gridTooLarge,       // the cells would have no room on the page
        missingTextFont,    // the regular text font did not load
        missingArabicFont,  // the Arabic fallback font did not load
        writeFailed,        // the PDF writer refused to paint
    };

    BoardPdfException(Reason reason, const QString& message)
        : std::runtime_error(message.toStdString()), reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

}  // namespace tovaka
