/*
 * Picks, from a tile's image source and path, the one child view that shows its picture, and keeps
 * that child sized to fill this widget. Every setter funnels into rebuild(), which classifies the
 * tile with kindFor(). When the kind is unchanged, rebuild() updates the existing child; otherwise
 * it builds a new child and swaps it in through setContent(). kind_ and detail_ record what the
 * current child shows, and reuseFor() relies on them. The play trigger is a guarded pointer that
 * only animated children receive.
 */
#include "presentation/widgets/tile_image.h"

#include <QResizeEvent>

#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"

namespace tovaka {

TileImage::TileImage(TilePictureServices services, const TileEntity& tile, TileAnimationContext animationContext,
                     TilePlayTrigger* playTrigger, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), tile_(tile), context_(animationContext), trigger_(playTrigger) {
    setObjectName(QStringLiteral("tileImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // content_ starts null, so the first rebuild always builds a child.
    rebuild();
}

void TileImage::setTile(const TileEntity& tile) {
    tile_ = tile;
    rebuild();
}

bool TileImage::reuseFor(const TileEntity& tile) {
    QString detail;
    const Kind kind = kindFor(tile, &detail);
    // Animated and web-image children keep state of their own and are never reused; a null
    // content_ means nothing has been built yet.
    if (!content_ || kind != kind_ || kind == Kind::animated || kind == Kind::webImage) return false;
    // Assigned before placeholderBuilder() below, which reads the placeholder colour from tile_.
    tile_ = tile;
    if (kind == Kind::catalog || kind == Kind::file) {
        auto* view = static_cast<TilePictureView*>(content_);
        // The old tile's picture is dropped so it cannot linger while the new one loads.
        view->dropPicture();
        view->replaceFallbackBuilder(placeholderBuilder());
    }
    // Finding the same kind, rebuild() updates the kept view in place, except an empty tile whose
    // icon name changed, which still gets a new icon.
    rebuild();
    return true;
}

TilePictureView::FallbackBuilder TileImage::placeholderBuilder() const {
    const AppIcons* icons = &services_.icons;
    const QColor color = TilePlaceholderIcon::colorFor(services_.categoryColors, tile_);
    // Captures the icons by address and the colour by value, so the builder must not outlive
    // services_; each call makes a fresh picture-icon placeholder under `parent`.
    return [icons, color](QWidget* parent) -> QWidget* {
        return new TilePlaceholderIcon(*icons, TilePlaceholderIcon::pictureIconName(), color, parent);
    };
}

void TileImage::setAnimationContext(TileAnimationContext context) {
    if (context == context_) return;
    context_ = context;
    rebuild();
}

void TileImage::setPlayTrigger(TilePlayTrigger* playTrigger) {
    if (playTrigger == trigger_) return;
    trigger_ = playTrigger;
    // Only an animated child uses a trigger; for other kinds it is just stored for a later
    // rebuild.
    if (kind_ == Kind::animated) static_cast<AnimatedTileImage*>(content_)->setPlayTrigger(playTrigger);
}

std::optional<QString> TileImage::mediaFileFor(const MediaStorageService& media, const QString& imagePath) {
    // An empty path or an uninitialised store gives nothing without asking the store, and any
    // exception the store throws for a rejected path also gives nothing.
    if (imagePath.isEmpty() || !media.isInitialized()) return std::nullopt;
    // Only a file of the media folders: a picture path that came from outside never names the database beside them.
    try {
        return media.mediaFilePath(imagePath);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `detail` receives the web image id or the resolved file for those kinds and is left empty
// otherwise. An animation source wins even with no path, and an empty path means no picture except
// for arasaac.
TileImage::Kind TileImage::kindFor(const TileEntity& tile, QString* detail) const {
    detail->clear();
    if (tile.imageSource == ImageSource::animation) return Kind::animated;
    if (tile.imagePath.isEmpty() && tile.imageSource != ImageSource::arasaac) return Kind::empty;
    switch (tile.imageSource) {
        case ImageSource::pixabay:
            // A pixabay path with no id shows the placeholder, not the empty icon.
            if (const std::optional<QString> id = pixabayIdFromPath(tile.imagePath)) {
                *detail = *id;
                return Kind::webImage;
            }
            return Kind::placeholder;
        case ImageSource::custom:
        case ImageSource::aiGenerated:
            // The stored path is confined to the media root; anything else is never read.
            if (const std::optional<QString> file = mediaFileFor(services_.mediaStorage, tile.imagePath)) {
                *detail = *file;
                return Kind::file;
            }
            return Kind::placeholder;
        case ImageSource::arasaac:
        case ImageSource::animation:
            break;
    }
    // arasaac and any source not matched above reach the catalog view, which is given the tile
    // itself.
    return Kind::catalog;
}

void TileImage::rebuild() {
    QString detail;
    const Kind kind = kindFor(tile_, &detail);
    const QColor placeholderColor = TilePlaceholderIcon::colorFor(services_.categoryColors, tile_);

    // The same kind of source keeps its view, so what is on screen stays while the new picture loads.
    if (content_ && kind == kind_) {
        switch (kind) {
            case Kind::animated:
                static_cast<AnimatedTileImage*>(content_)->setInputs(
                    tile_, resolveTileAnimationPlayback(tile_, context_), trigger_);
                return;
            case Kind::catalog:
                static_cast<CatalogTileImage*>(content_)->setTile(tile_);
                return;
            case Kind::webImage:
                static_cast<PixabayImage*>(content_)->setId(detail);
                detail_ = detail;
                return;
            case Kind::file:
                static_cast<TilePictureView*>(content_)->showPicture(PictureOrigin::file, detail);
                detail_ = detail;
                return;
            case Kind::placeholder:
                static_cast<TilePlaceholderIcon*>(content_)->setColor(placeholderColor);
                return;
            case Kind::empty:
                // An empty tile's icon depends on its shape, so the child is kept only while the
                // stored icon name still matches. A tile that became or stopped being a folder
                // falls through and gets a new icon.
                if (detail_ == (tile_.tileShape == TileShape::folder ? TilePlaceholderIcon::folderIconName()
                                                                     : TilePlaceholderIcon::pictureIconName())) {
                    static_cast<TilePlaceholderIcon*>(content_)->setColor(placeholderColor);
                    return;
                }
                break;
        }
    }

    const QColor color = placeholderColor;
    const TilePictureView::FallbackBuilder placeholderBuilder = this->placeholderBuilder();
    QWidget* content = nullptr;
    switch (kind) {
        case Kind::animated:
            content =
                new AnimatedTileImage(services_, tile_, resolveTileAnimationPlayback(tile_, context_), trigger_, this);
            break;
        case Kind::webImage:
            content = new PixabayImage(services_.pixabay(), detail, placeholderBuilder, this);
            break;
        case Kind::file: {
            auto* view = new TilePictureView(services_.pictures, this);
            view->setObjectName(QStringLiteral("tileFilePicture"));
            view->setFallbackBuilder(placeholderBuilder);
            view->showPicture(PictureOrigin::file, detail);
            content = view;
            break;
        }
        case Kind::catalog:
            content = new CatalogTileImage(services_, tile_, placeholderBuilder, this);
            break;
        case Kind::placeholder:
            content = placeholderBuilder(this);
            break;
        case Kind::empty:
            // `detail` holds the icon name here, which the same-kind check above compares on the
            // next rebuild.
            detail = tile_.tileShape == TileShape::folder ? TilePlaceholderIcon::folderIconName()
                                                          : TilePlaceholderIcon::pictureIconName();
            content = new TilePlaceholderIcon(services_.icons, detail, color, this);
            break;
    }
    detail_ = detail;
    setContent(content, kind);
}

void TileImage::setContent(QWidget* content, Kind kind) {
    QWidget* old = content_;
    content_ = content;
    kind_ = kind;
    // The new child is sized and shown before the old one is hidden, so no frame lacks a picture.
    // deleteLater() defers deleting the old child to the event loop.
    content_->setGeometry(rect());
    content_->show();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // The size hint follows the child, so the layout must ask again.
    updateGeometry();
}

// 48×48 until a child exists.
QSize TileImage::sizeHint() const { return content_ ? content_->sizeHint() : QSize(48, 48); }

void TileImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
}

}  // namespace tovaka
