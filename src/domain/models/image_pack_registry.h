#pragma once

#include <QString>
#include <span>

namespace tovaka {

enum class ImagePackTier {
    official,       // the maker's own pack: always available
    communityFree,  // freely licensed: available only while the backend's pack list enables it
};

// One known image pack. `licence` and `referenceUrl` are fixed data of the entry; nothing reads them.
struct ImagePack {
    QString id;
    ImagePackTier tier;
    QString licence;
    QString referenceUrl;
};

// The fixed list of the packs this build knows, the own pack first.
class ImagePackRegistry {
public:
    // "tovaka", "arasaac", "mulberry", in this order; read-only.
    static std::span<const ImagePack> all();
    // The pack whose id equals `id` exactly (case-sensitive); the own pack for any other id. Never fails.
    static const ImagePack& byId(const QString& id);
};

}  // namespace tovaka
