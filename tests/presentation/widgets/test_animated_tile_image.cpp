/*
 * Checks AnimatedTileImage, the widget that shows an animated tile's picture. First it checks how
 * a tile's play-mode strings and the place it is shown resolve to a playback. Then it follows how
 * the widget moves between placeholder, poster, looping and playing modes. Each Setup builds a
 * TilePictureFixture with two clips, reached from pictogram ids, each with a poster in one colour
 * and frames in distinct colours, so a test knows what is on screen by sampling the centre pixel.
 * Tests fire a TilePlayTrigger, swap inputs or delete the view, and follow frameShown and
 * playbackStateChanged to check frame order, state changes and that a stale run leaves a deleted
 * view alone.
 */
#include <QMovie>
#include <QtTest>

#include "presentation/widgets/animated_tile_image.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/tile_placeholder_icon.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using tovaka::test::TilePictureFixture;
using Mode = AnimatedTileImage::Mode;
using Playback = TileAnimationPlayback;
using Context = TileAnimationContext;

// Registers both enums with the meta-type system so data rows can carry them through QFETCH.
Q_DECLARE_METATYPE(tovaka::TileAnimationPlayback)
Q_DECLARE_METATYPE(tovaka::TileAnimationContext)

namespace {

// Pictogram ids and the clip ids Setup maps them to; the tests only need the pairs to match that
// mapping.
constexpr int kClip = 100013;
constexpr int kArasaac = 2349;
constexpr int kOtherClip = 100036;
constexpr int kOtherArasaac = 2380;

// Compares red, green and blue only, each strictly within the tolerance, and ignores alpha. With
// the default 24, (255,0,0) is near (240,10,0) but not near (230,0,0).
bool near(QColor a, QColor b, int tolerance = 24) {
    return qAbs(a.red() - b.red()) < tolerance && qAbs(a.green() - b.green()) < tolerance &&
           qAbs(a.blue() - b.blue()) < tolerance;
}

// Renders the widget and samples its middle pixel, where the tile's picture is drawn.
QColor centre(QWidget* view) {
    const QImage image = view->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Frame colours of the first clip's animation in play order; tests match the shown frame i against
// entry i.
const QList<QColor> kFrames{Qt::red, Qt::green, Qt::yellow};

}  // namespace

class TestAnimatedTileImage : public QObject {
    Q_OBJECT
private:
    // A fresh fixture per test: each pictogram id is mapped to its clip, the clips get blue and
    // magenta posters, and they get animations of three and two frames.
    struct Setup {
        Setup() {
            f.mapArasaac(kArasaac, kClip);
            f.mapArasaac(kOtherArasaac, kOtherClip);
            f.addPoster(kClip, Qt::blue);
            f.addPoster(kOtherClip, Qt::magenta);
            f.addAnimation(kClip, kFrames, 20);
            f.addAnimation(kOtherClip, {Qt::cyan, Qt::darkRed}, 20);
        }

        // Replaces any earlier view and shows the new one at 40x40; the unique_ptr deletes it when
        // the Setup goes out of scope.
        AnimatedTileImage* make(const TileEntity& tile, Playback playback, TilePlayTrigger* trigger = nullptr) {
            view = std::make_unique<AnimatedTileImage>(f.services(), tile, playback, trigger);
            view->resize(40, 40);
            view->show();
            return view.get();
        }

        TilePictureFixture f;
        std::unique_ptr<AnimatedTileImage> view;
    };

    // An animation tile with pictogram id kArasaac unless told otherwise; passing nullopt gives a
    // tile with no id and so no clip.
    static TileEntity animatedTile(std::optional<int> arasaacId = kArasaac) {
        return TilePictureFixture::tile(ImageSource::animation, {}, arasaacId);
    }

private Q_SLOTS:
    // In a board cell, play mode loop loops, while onTap and no mode play once. In a reading line
    // the line mode decides: loop loops, static is still, and onActivate or no mode play once. The
    // still context is always still.
    void playbackFollowsWhereThePictureIsShown_data() {
        QTest::addColumn<Context>("context");
        QTest::addColumn<QString>("playMode");
        QTest::addColumn<QString>("lineMode");
        QTest::addColumn<Playback>("expected");
        QTest::newRow("cell, loop") << Context::boardCell << "loop"
                                    << "" << Playback::loop;
        QTest::newRow("cell, onTap") << Context::boardCell << "onTap"
                                     << "loop" << Playback::playOnce;
        QTest::newRow("cell, none") << Context::boardCell << ""
                                    << "static" << Playback::playOnce;
        QTest::newRow("line, loop") << Context::readingLine << "onTap"
                                    << "loop" << Playback::loop;
        QTest::newRow("line, static") << Context::readingLine << "loop"
                                      << "static" << Playback::still;
        QTest::newRow("line, onActivate") << Context::readingLine << "loop"
                                          << "onActivate" << Playback::playOnce;
        QTest::newRow("line, none") << Context::readingLine << "loop"
                                    << "" << Playback::playOnce;
        QTest::newRow("still") << Context::still << "loop"
                               << "loop" << Playback::still;
    }
    void playbackFollowsWhereThePictureIsShown() {
        QFETCH(Context, context);
        QFETCH(QString, playMode);
        QFETCH(QString, lineMode);
        QFETCH(Playback, expected);
        TileEntity tile = animatedTile();
        // An empty column leaves the field as TilePictureFixture::tile set it, which is how the
        // none rows test a missing mode.
        if (!playMode.isEmpty()) tile.animationPlayMode = playMode;
        if (!lineMode.isEmpty()) tile.animationLineMode = lineMode;
        QCOMPARE(resolveTileAnimationPlayback(tile, context), expected);
    }

    void withoutAnIdThePlaceholderShowsAndTriggersAreIgnored() {
        Setup s;
        TilePlayTrigger trigger;
        const TileEntity tile = animatedTile(std::nullopt);
        AnimatedTileImage* view = s.make(tile, Playback::playOnce, &trigger);
        QCOMPARE(view->mode(), Mode::placeholder);
        QVERIFY(view->placeholderIcon() && view->placeholderIcon()->isVisible());
        // The expected centre is the placeholder colour blended over the window colour by its
        // alpha; at alpha 0.5 over white each channel is c * 0.5 + 0.5.
        const QColor colour = s.f.placeholderColor(tile);
        const QColor window = view->palette().color(QPalette::Window);
        const double a = colour.alphaF();
        QVERIFY(near(centre(view),
                     QColor::fromRgbF(colour.redF() * a + window.redF() * (1 - a),
                                      colour.greenF() * a + window.greenF() * (1 - a),
                                      colour.blueF() * a + window.blueF() * (1 - a)),
                     12));
        // Firing must start nothing; a frame number of -1 means no frame is shown.
        trigger.fire();
        QCOMPARE(view->mode(), Mode::placeholder);
        QCOMPARE(view->currentFrameNumber(), -1);
    }

    void stillShowsThePoster() {
        Setup s;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::still);
        QCOMPARE(view->clipId(), std::optional<int>(kClip));
        // The poster arrives asynchronously, hence the wait before the colour check.
        QTRY_COMPARE(view->showing(), TilePictureView::Showing::picture);
        QCOMPARE(view->mode(), Mode::poster);
        QVERIFY(near(centre(view), Qt::blue));
    }

    void missingPosterFallsBackToTheCatalogPictureThenThePlaceholder() {
        // Two chains. With the poster removed, the view falls back to a CatalogTileImage that
        // shows the clip's dark green artwork.
        Setup s;
        s.f.addArtwork(kClip, Qt::darkGreen);
        s.f.assets.remove(animationPosterPath(kClip));
        AnimatedTileImage* view = s.make(animatedTile(), Playback::still);
        QTRY_COMPARE(view->showing(), TilePictureView::Showing::fallback);
        auto* catalog = qobject_cast<CatalogTileImage*>(view->posterFallback());
        QVERIFY(catalog);
        QTRY_COMPARE(catalog->showing(), TilePictureView::Showing::picture);
        QVERIFY(near(centre(view), Qt::darkGreen));

        // This setup adds no artwork, so the catalog image itself falls back to the placeholder
        // icon.
        Setup bare;
        bare.f.assets.remove(animationPosterPath(kClip));
        AnimatedTileImage* plain = bare.make(animatedTile(), Playback::still);
        QTRY_VERIFY(qobject_cast<CatalogTileImage*>(plain->posterFallback()));
        auto* plainCatalog = qobject_cast<CatalogTileImage*>(plain->posterFallback());
        QTRY_COMPARE(plainCatalog->showing(), TilePictureView::Showing::fallback);
        QVERIFY(qobject_cast<TilePlaceholderIcon*>(plainCatalog->fallbackView()));
    }

    void loopPlaysTheAnimationContinuously() {
        Setup s;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::loop);
        QCOMPARE(view->mode(), Mode::looping);
        QVERIFY(view->movie());
        QCOMPARE(view->movie()->state(), QMovie::Running);
        QCOMPARE(view->showing(), TilePictureView::Showing::overlay);
        // Right after show, the first frame (red) is on screen.
        QVERIFY(near(centre(view), Qt::red));
        // It goes round: every frame shows, and the first again.
        QTRY_VERIFY(near(centre(view), Qt::yellow));
        QTRY_VERIFY(near(centre(view), Qt::red));
        QCOMPARE(view->mode(), Mode::looping);

        // Hiding pauses the movie and showing resumes it, so a hidden tile does not advance
        // frames.
        view->hide();
        QCOMPARE(view->movie()->state(), QMovie::Paused);
        view->show();
        QCOMPARE(view->movie()->state(), QMovie::Running);
    }

    void loopWithoutTheAnimationShowsThePoster() {
        Setup s;
        // Without the animation asset, loop cannot play and settles on the poster.
        s.f.assets.remove(animationAssetPath(kClip));
        AnimatedTileImage* view = s.make(animatedTile(), Playback::loop);
        QCOMPARE(view->mode(), Mode::poster);
        QTRY_VERIFY(near(centre(view), Qt::blue));
    }

    void aTriggerPlaysEveryFrameOnceThenThePosterReturns() {
        Setup s;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &trigger);
        // Waits for the poster before connecting, so only frames from the triggered run are
        // recorded.
        QTRY_VERIFY(near(centre(view), Qt::blue));
        QSignalSpy states(view, &AnimatedTileImage::playbackStateChanged);
        QList<int> frames;
        QList<QColor> colours;
        // Each colour is sampled inside the handler, while its frame is still on screen.
        connect(view, &AnimatedTileImage::frameShown, this, [&](int number) {
            frames << number;
            colours << centre(view);
        });

        trigger.fire();
        // The trigger starts playback synchronously: the mode and frame 0 are set before fire()
        // returns.
        QCOMPARE(view->mode(), Mode::playing);
        QCOMPARE(view->currentFrameNumber(), 0);
        QTRY_COMPARE(view->mode(), Mode::poster);
        QCOMPARE(frames, (QList<int>{0, 1, 2}));
        for (qsizetype i = 0; i < frames.size(); ++i) QVERIFY(near(colours[i], kFrames[i]));
        // There are exactly two state changes, true when the run starts and false when it ends;
        // afterwards no frame is set and the overlay is empty.
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).toBool(), true);
        QCOMPARE(states.at(1).at(0).toBool(), false);
        QCOMPARE(view->currentFrameNumber(), -1);
        QVERIFY(view->overlay().isNull());
        QVERIFY(near(centre(view), Qt::blue));
    }

    void aSecondTriggerRestartsFromTheFirstFrame() {
        Setup s;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &trigger);
        trigger.fire();
        // A second fire after frame 1 or later must raise the generation and restart at frame 0,
        // with the red first frame in the overlay.
        const quint64 first = view->playbackGeneration();
        QTRY_VERIFY(view->currentFrameNumber() >= 1);
        trigger.fire();
        QVERIFY(view->playbackGeneration() > first);
        QCOMPARE(view->currentFrameNumber(), 0);
        QVERIFY(near(view->overlay().pixelColor(8, 8), Qt::red));
        QTRY_COMPARE(view->mode(), Mode::poster);
    }

    void reducedAnimationsShowThePosterAndIgnoreTaps_data() {
        QTest::addColumn<Playback>("playback");
        QTest::newRow("loop") << Playback::loop;
        QTest::newRow("playOnce") << Playback::playOnce;
    }
    void reducedAnimationsShowThePosterAndIgnoreTaps() {
        QFETCH(Playback, playback);
        Setup s;
        // With animations reduced, both loop and playOnce resolve to still: no movie is made and
        // the trigger does nothing.
        s.f.reduceAnimations = true;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), playback, &trigger);
        QCOMPARE(view->effectivePlayback(), Playback::still);
        QCOMPARE(view->mode(), Mode::poster);
        QVERIFY(!view->movie());
        trigger.fire();
        QCOMPARE(view->mode(), Mode::poster);
        QTRY_VERIFY(near(centre(view), Qt::blue));
    }

    void changingThePictogramWhilePlayingShowsTheNewPoster() {
        Setup s;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &trigger);
        trigger.fire();
        QCOMPARE(view->mode(), Mode::playing);
        // Changing the tile mid-run drops the run and shows the other clip's magenta poster.
        view->setTile(animatedTile(kOtherArasaac));
        QCOMPARE(view->mode(), Mode::poster);
        QCOMPARE(view->clipId(), std::optional<int>(kOtherClip));
        QTRY_VERIFY(near(centre(view), Qt::magenta));
    }

    void switchingToLoopWhilePlayingStopsTheSinglePlayback() {
        Setup s;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &trigger);
        trigger.fire();
        QCOMPARE(view->mode(), Mode::playing);
        const quint64 generation = view->playbackGeneration();
        // Switching to loop ends the single run (a new generation and no frame number) and starts
        // the looping movie.
        view->setPlayback(Playback::loop);
        QVERIFY(view->playbackGeneration() > generation);
        QCOMPARE(view->currentFrameNumber(), -1);
        QCOMPARE(view->mode(), Mode::looping);
        QCOMPARE(view->movie()->state(), QMovie::Running);
    }

    void unchangedInputsKeepAPlaybackRunning() {
        Setup s;
        TilePlayTrigger trigger;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &trigger);
        trigger.fire();
        TileEntity relabelled = animatedTile();
        // Only the word changes; with the same picture, playback and trigger, setInputs leaves the
        // run going and it ends normally.
        relabelled.wordHebrew = QStringLiteral("other");
        view->setInputs(relabelled, Playback::playOnce, &trigger);
        QCOMPARE(view->mode(), Mode::playing);
        QTRY_COMPARE(view->mode(), Mode::poster);
    }

    void aReplacedTriggerIsNoLongerHeard() {
        Setup s;
        TilePlayTrigger first;
        TilePlayTrigger second;
        AnimatedTileImage* view = s.make(animatedTile(), Playback::playOnce, &first);
        // After setPlayTrigger the first trigger no longer reaches the view; only the second does.
        view->setPlayTrigger(&second);
        first.fire();
        QCOMPARE(view->mode(), Mode::poster);
        second.fire();
        QCOMPARE(view->mode(), Mode::playing);
    }

    void aViewGoingAwayMidPlaybackIsSafe() {
        Setup s;
        TilePlayTrigger trigger;
        s.make(animatedTile(), Playback::playOnce, &trigger);
        // A second view on the same trigger plays alongside and outlives the first: its run waits its frames
        // on the same clock, so once it has ended, the gone view's run has long woken from its first frame.
        AnimatedTileImage witness(s.f.services(), animatedTile(), Playback::playOnce, &trigger);
        witness.resize(40, 40);
        witness.show();
        // goneFrames watches the first view until it is deleted and should count only frame 0.
        QSignalSpy goneFrames(s.view.get(), &AnimatedTileImage::frameShown);
        QSignalSpy witnessFrames(&witness, &AnimatedTileImage::frameShown);
        QSignalSpy witnessState(&witness, &AnimatedTileImage::playbackStateChanged);

        trigger.fire();
        // It goes away mid-playback, not after it.
        QCOMPARE(s.view->mode(), Mode::playing);
        // One frame shown means the run is waiting for its next frame when the view is destroyed.
        QCOMPARE(goneFrames.count(), 1);
        QPointer<AnimatedTileImage> gone(s.view.get());
        s.view.reset();
        // The QPointer turns null once the view is destroyed, which confirms that reset() deleted
        // it.
        QVERIFY(!gone);

        // The stale run wakes after the view is gone and must leave it alone; the other view plays on to its end.
        QTRY_COMPARE_WITH_TIMEOUT(witnessState.count(), 2, 5000);
        QCOMPARE(witnessState.at(1).at(0).toBool(), false);
        // The witness shows every frame of its run, three in all.
        QCOMPARE(witnessFrames.count(), kFrames.size());
        QCOMPARE(witness.mode(), Mode::poster);

        // Firing again reaches only the view that is left, which plays as before.
        trigger.fire();
        QCOMPARE(witness.mode(), Mode::playing);
        QTRY_COMPARE_WITH_TIMEOUT(witnessState.count(), 4, 5000);
        // Two full runs of the witness make six frames.
        QCOMPARE(witnessFrames.count(), 2 * kFrames.size());
        // Any deferred deletion and late timer of the gone view's run passes without touching it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// QTEST_MAIN supplies main, which runs each private slot as a test, with each _data slot feeding
// rows to the slot of the same name.
QTEST_MAIN(TestAnimatedTileImage)
#include "test_animated_tile_image.moc"
