/*
 * Looks the id up in a fixed table of alias groups, and returns the asked id first, then the other
 * members of its group in table order.
 */
#include "data/repositories/catalog_image_aliases.h"

#include <algorithm>
#include <array>

namespace tovaka {

namespace {

constexpr std::array<std::array<int, 3>, 1> kGroups{{{13372, 23, 12847}}};

}  // namespace

QList<int> CatalogImageAliases::candidates(int tovakaId) {
    for (const auto& group : kGroups) {
        // The first group that holds the id decides the result.
        if (std::find(group.begin(), group.end(), tovakaId) == group.end()) continue;
        QList<int> ids{tovakaId};
        for (const int member : group) {
            if (member != tovakaId) ids.append(member);
        }
        return ids;
    }
    return {tovakaId};
}

}  // namespace tovaka
