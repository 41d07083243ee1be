#pragma once

#include <QString>

namespace tovaka {

// Pack ids name folders under the packs folder, so only 1 to 128 of [A-Za-z0-9_-] are accepted, whatever
// a manifest or the backend sends.
inline bool isValidPackId(const QString& id) {
    if (id.isEmpty() || id.size() > 128) return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace tovaka
