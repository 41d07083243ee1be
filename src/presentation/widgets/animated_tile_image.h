#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

#include "domain/entities/tile_entity.h"
#include "presentation/widgets/tile_animation_playback.h"
#include "presentation/widgets/tile_picture_services.h"
#include "presentation/widgets/tile_picture_view.h"
#include "presentation/widgets/tile_play_trigger.h"

class QMovie;
class QBuffer;

namespace tovaka {

// An animated pictogram of the built-in set: looping, playing once on each trigger, or as its still poster.
// A missing animation falls back to the poster, a missing poster to the tile's catalog picture, and that to
// the placeholder icon; a tile without a pictogram id shows the placeholder icon and ignores triggers.
class AnimatedTileImage : public TilePictureView {
    Q_OBJECT
public:
    enum class Mode {
        placeholder,  // no pictogram id
        looping,      // the animation runs continuously
        poster,       // the still (or its fallbacks)
        playing,      // a single playback shows its frames
    };

    // The trigger, when given, must outlive the view or be replaced first.
    AnimatedTileImage(TilePictureServices services, const TileEntity& tile, TileAnimationPlayback playback,
                      TilePlayTrigger* playTrigger = nullptr, QWidget* parent = nullptr);
    ~AnimatedTileImage() override;

    // New inputs. A running single playback goes on only when the pictogram is the same and the playback is
    // unchanged or becomes playOnce.
    void setInputs(const TileEntity& tile, TileAnimationPlayback playback, TilePlayTrigger* playTrigger);
    void setTile(const TileEntity& tile);
    void setPlayback(TileAnimationPlayback playback);
    void setPlayTrigger(TilePlayTrigger* playTrigger);

    const TileEntity& tile() const { return tile_; }
    TileAnimationPlayback playback() const { return playback_; }
    // `still` while the platform asks to reduce animations, else the input playback.
    TileAnimationPlayback effectivePlayback() const { return effective_; }
    std::optional<int> clipId() const { return clipId_; }
    TilePlayTrigger* playTrigger() const { return trigger_; }

    Mode mode() const;
    // During a single playback the index of the frame on show, else -1.
    int currentFrameNumber() const { return frameNumber_; }
    quint64 playbackGeneration() const { return generation_; }
    // The looping animation, when one runs.
    QMovie* movie() const { return movie_; }
    // The view under the poster when the poster is missing (the catalog picture).
    QWidget* posterFallback() const { return fallbackView(); }
    // The icon shown for a tile without a pictogram id.
    QWidget* placeholderIcon() const { return placeholderIcon_; }

    // Plays once from the first frame when shown and the effective playback is playOnce.
    void playOnce();

signals:
    // A single playback started (restart included) or ended.
    void playbackStateChanged(bool playing);
    // A single playback put that frame on show.
    void frameShown(int number);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Decoder;

    void rebuild();
    bool startLoop();
    void stopLoop();
    void showPoster();
    void stopPlayback();
    void endPlayback();
    void setFrame(const QImage& frame, int number);
    void onTrigger();
    static QCoro::Task<void> runPlayOnce(QPointer<AnimatedTileImage> self, int clipId, quint64 generation);

    TilePictureServices services_;
    TileEntity tile_;
    TileAnimationPlayback playback_;
    TileAnimationPlayback effective_ = TileAnimationPlayback::still;
    QPointer<TilePlayTrigger> trigger_;
    QMetaObject::Connection triggerConnection_;
    std::optional<int> clipId_;
    bool placeholder_ = false;
    QWidget* placeholderIcon_ = nullptr;

    QMovie* movie_ = nullptr;
    QBuffer* movieDevice_ = nullptr;

    std::unique_ptr<Decoder> decoder_;
    int frameNumber_ = -1;
    quint64 generation_ = 0;
};

}  // namespace tovaka
