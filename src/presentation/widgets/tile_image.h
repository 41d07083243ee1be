#pragma once

#include <QPointer>
#include <QWidget>

#include "domain/entities/tile_entity.h"
#include "presentation/widgets/animated_tile_image.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/tile_animation_playback.h"
#include "presentation/widgets/tile_picture_services.h"
#include "presentation/widgets/tile_picture_view.h"
#include "presentation/widgets/tile_placeholder_icon.h"
#include "presentation/widgets/tile_play_trigger.h"

namespace tovaka {

// The picture of a tile, chosen by its imageSource: an animated pictogram, a saved web image, a picture file
// of the user's under the media root, or a catalog picture; placeholder icons where there is none. The chosen
// view fills this one; it is rebuilt only when the kind of source changes.
class TileImage : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        animated,     // AnimatedTileImage
        webImage,     // PixabayImage of a "pixabay://<id>" reference
        file,         // TilePictureView of a custom or generated picture
        catalog,      // CatalogTileImage
        placeholder,  // TilePlaceholderIcon: a picture that cannot be had
        empty,        // TilePlaceholderIcon: no picture at all (folder icon for folder tiles)
    };

    // The trigger, when given, must outlive the view or be replaced first.
    TileImage(TilePictureServices services, const TileEntity& tile,
              TileAnimationContext animationContext = TileAnimationContext::still,
              TilePlayTrigger* playTrigger = nullptr, QWidget* parent = nullptr);

    void setTile(const TileEntity& tile);
    // Shows `tile` as a new view for it would: false, changing nothing, when its kind of source differs from the
    // one shown or keeps state of its own (animations, web images); else the shown picture is dropped and the
    // placeholder follows the new tile.
    bool reuseFor(const TileEntity& tile);
    void setAnimationContext(TileAnimationContext context);
    void setPlayTrigger(TilePlayTrigger* playTrigger);

    const TileEntity& tile() const { return tile_; }
    TileAnimationContext animationContext() const { return context_; }
    Kind kind() const { return kind_; }
    // The view that shows the picture (one of the types named by kind()).
    QWidget* content() const { return content_; }

    // The absolute file of a custom or generated picture under the media root; nothing for a path that is
    // empty, absolute, climbs with "..", or leaves the root in any other way (such a path is never read).
    static std::optional<QString> mediaFileFor(const MediaStorageService& media, const QString& imagePath);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    Kind kindFor(const TileEntity& tile, QString* detail) const;
    void setContent(QWidget* content, Kind kind);
    TilePictureView::FallbackBuilder placeholderBuilder() const;

    TilePictureServices services_;
    TileEntity tile_;
    TileAnimationContext context_;
    QPointer<TilePlayTrigger> trigger_;
    QWidget* content_ = nullptr;
    Kind kind_ = Kind::empty;
    QString detail_;  // the web image id or the file the content shows
};

}  // namespace tovaka
