#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace tovaka {

// The picture to show for a tile whose stored path may be a built-in ARASAAC picture
// ("...assets/images/arasaac/<digits>.png", case-sensitive, at the end): the own artwork of the first member
// of the own id's alias group that has artwork, else the ARASAAC path when falling back to it is on, else
// nothing. Any other path comes back unchanged. `tovakaId` is already canonical; `available` is
// TovakaPictogramSet::load().
std::optional<QString> resolveBundledImagePath(const QString& imagePath, std::optional<int> tovakaId,
                                               const QSet<int>& available, bool fallbackToArasaac);

}  // namespace tovaka
