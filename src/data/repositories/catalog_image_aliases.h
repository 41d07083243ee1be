#pragma once

#include <QList>

namespace tovaka {

// Own pictogram ids whose artworks are interchangeable.
class CatalogImageAliases {
public:
    // The id, then the other members of its alias group in group order; an id in no group gives itself alone.
    static QList<int> candidates(int tovakaId);
};

}  // namespace tovaka
