/*
 * Serves a fixed, function-local table of known image packs, listing them all and looking one up
 * by id.
 */
#include "domain/models/image_pack_registry.h"

#include <array>

namespace tovaka {

namespace {
const std::array<ImagePack, 3>& packs() {
    // The static table is built once, on the first call; C++ makes that initialization safe when
    // threads race to it.
    static const std::array<ImagePack, 3> list{{
        {QStringLiteral("tovaka"), ImagePackTier::official, QStringLiteral("Tovaka artwork"),
         QStringLiteral("https://tovaka.app")},
        {QStringLiteral("arasaac"), ImagePackTier::communityFree, QStringLiteral("CC BY-NC-SA 4.0"),
         QStringLiteral("https://creativecommons.org/licenses/by-nc-sa/4.0/")},
        {QStringLiteral("mulberry"), ImagePackTier::communityFree, QStringLiteral("CC BY-SA 2.0 UK"),
         QStringLiteral("https://creativecommons.org/licenses/by-sa/2.0/uk/")},
    }};
    return list;
}
}  // namespace

std::span<const ImagePack> ImagePackRegistry::all() { return packs(); }

const ImagePack& ImagePackRegistry::byId(const QString& id) {
    for (const ImagePack& pack : packs())
        if (pack.id == id) return pack;
    // An id that matches nothing, for example "Arasaac" with a capital letter, falls back to the
    // first entry, "tovaka".
    return packs().front();
}

}  // namespace tovaka
