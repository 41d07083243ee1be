#pragma once

#include <functional>

#include "presentation/widgets/pixabay_image.h"

namespace tovaka {

class AnimatedPictogramSet;
class AppIcons;
class AssetBundle;
class AuthenticatedImageLoader;
class CatalogResolverState;
class CategoryColors;
class ImageSearchService;
class MediaStorageService;
class TilePictureCache;
class TovakaIdMap;
class UserSettingsState;

// Everything the tile pictures need. The composition root fills it once; the word tile, the reading line and
// the other picture hosts pass it down by value. Every referenced object must outlive the views.
struct TilePictureServices {
    CatalogResolverState& catalogResolver;
    const AssetBundle& assets;
    // Its media root is where custom and generated pictures live; stored paths go through its resolver.
    MediaStorageService& mediaStorage;
    AnimatedPictogramSet& animatedPictograms;
    TovakaIdMap& idMap;
    const CategoryColors& categoryColors;
    const AppIcons& icons;
    ImageSearchService& imageSearch;
    ThumbHints& thumbHints;
    AuthenticatedImageLoader& imageLoader;
    TilePictureCache& pictures;
    // Watched so catalog pictures follow the user's image preferences; may be null.
    const UserSettingsState* settings = nullptr;
    // Answers whether the platform asks apps to reduce animations; unset means never.
    std::function<bool()> reduceAnimations{};

    PixabayImage::Services pixabay() const { return {imageSearch, mediaStorage, thumbHints, imageLoader}; }
    bool animationsReduced() const { return reduceAnimations && reduceAnimations(); }
};

}  // namespace tovaka
