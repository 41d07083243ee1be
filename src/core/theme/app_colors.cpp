/*
 * Turns stored hex colour text into a QColor, checking its length and every digit before handing
 * it to toUInt.
 */
#include "core/theme/app_colors.h"

namespace tovaka {

namespace {

bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

QColor colorFromHex(const QString& text, QColor fallback) {
    QString digits = text.trimmed();
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0) digits.remove(hash, 1);
    // Six digits get an opaque "FF" in front, so "#7CB67C" is read as FF7CB67C; any length other
    // than 6 or 8 gives the fallback.
    if (digits.size() == 6)
        digits.prepend(QLatin1String("FF"));
    else if (digits.size() != 8)
        return fallback;
    // toUInt accepts a "0x" prefix and signs; only plain digits count.
    for (const QChar c : digits) {
        if (!isHexDigit(c)) return fallback;
    }
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : fallback;
}

}  // namespace tovaka
