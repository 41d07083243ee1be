/*
 * Turns any text into a file-name part: each run of refused or white-space characters becomes one
 * underscore, dots and underscores are trimmed from both ends, an empty result falls back to
 * "board", and a long result is cut to kMaxLength UTF-16 code units.
 */
#include "core/utils/file_name.h"

namespace tovaka {

namespace {

constexpr qsizetype kMaxLength = 60;

bool isRefused(QChar c) {
    switch (c.unicode()) {
        case u'\\':
        case u'/':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return true;
        default:
            return c.unicode() < 0x20;
    }
}

bool isWhiteSpace(QChar c) {
    switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'\n':
        case 0x0B:
        case 0x0C:
        case u'\r':
        case 0x2028:
        case 0x2029:
        case 0xFEFF:
            return true;
        default:
            // No-break space and the other space separators.
            return c.category() == QChar::Separator_Space;
    }
}

bool isEdgeTrimmed(QChar c) { return c == u'.' || c == u'_'; }

}  // namespace

QString sanitizeFilename(const QString& name) {
    QString result;
    result.reserve(name.size());
    bool inSpace = false;
    for (QChar c : name) {
        // A refused character and the blanks around it share one underscore: "a / b" becomes
        // "a_b", not "a___b".
        if (isRefused(c) || isWhiteSpace(c)) {
            if (!inSpace) result.append(u'_');
            inSpace = true;
            continue;
        }
        inSpace = false;
        result.append(c);
    }
    // Trimming runs after the collapse, so it also removes an underscore made from leading or
    // trailing blanks: " x " gives "x".
    qsizetype start = 0;
    qsizetype end = result.size();
    while (start < end && isEdgeTrimmed(result.at(start))) ++start;
    while (end > start && isEdgeTrimmed(result.at(end - 1))) --end;
    result = result.mid(start, end - start);
    if (result.isEmpty()) return QStringLiteral("board");
    // A cut that would leave a high surrogate as the last unit stops one unit earlier, at 59.
    if (result.size() > kMaxLength) {
        // Half a surrogate pair would not survive the file system's encoding.
        const qsizetype cut = result.at(kMaxLength - 1).isHighSurrogate() ? kMaxLength - 1 : kMaxLength;
        result.truncate(cut);
    }
    return result;
}

}  // namespace tovaka
