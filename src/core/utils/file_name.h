#pragma once

#include <QString>

namespace tovaka {

// A text made safe to stand inside a file name on every system: the characters that some system refuses
// (\ / : * ? " < > | and control characters) become spaces, every run of white space becomes one underscore,
// dots and underscores at either end go, an empty result becomes "board", and the result keeps at most its first
// 60 UTF-16 code units (a surrogate pair is never split). Every other character, Hebrew and Arabic letters
// included, stays as it is.
QString sanitizeFilename(const QString& name);

}  // namespace tovaka
