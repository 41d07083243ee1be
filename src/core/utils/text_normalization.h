#pragma once

#include <QString>

namespace tovaka {

// Comparison forms of a word, one per catalog language. Only for matching: never shown or stored.

// Trimmed, without the marks U+0591 to U+05C7 (points, cantillation, and the maqaf, paseq and other signs of that
// block), lower-cased. Inner white space is kept as it is.
QString normalizeHebrew(const QString& text);

// Trimmed, without tashkeel (U+064B to U+0652, U+0670) and tatweel (U+0640), every hamza or madda alef and
// alef wasla as bare alef, alef maqsura as yeh. Neither lower-cased nor collapsed.
QString normalizeArabic(const QString& text);

// Trimmed, lower-cased, each run of white space one blank.
QString normalizeEnglish(const QString& text);

}  // namespace tovaka
