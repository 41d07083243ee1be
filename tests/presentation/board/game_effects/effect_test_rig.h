#pragma once

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "presentation/board/game_effects/effect_haptics.h"
#include "presentation/board/game_effects/frame_ticker.h"
#include "presentation/board/game_effects/game_effect_services.h"
#include "support/fake_audio_player.h"

namespace tovaka::test {

// Frames only when a test asks, at the time it sets.
class ManualFrameTicker : public FrameTicker {
public:
    qint64 nowMs() const override { return now_; }
    // One frame `ms` later.
    void advance(qint64 ms) {
        now_ += ms;
        emit frame();
    }
    // Frames every `step` ms for `ms` ms.
    void run(qint64 ms, qint64 step = 16) {
        for (qint64 done = 0; done < ms;) {
            const qint64 next = std::min(step, ms - done);
            advance(next);
            done += next;
        }
    }

private:
    qint64 now_ = 1000;
};

class RecordingHaptics : public EffectHaptics {
public:
    void request(HapticFeedback feedback) override { requests.push_back(feedback); }
    int count(HapticFeedback feedback) const {
        return static_cast<int>(std::count(requests.begin(), requests.end(), feedback));
    }
    std::vector<HapticFeedback> requests;
};

// A tile picture: a plain square of one colour.
class SolidPicture : public QWidget {
public:
    explicit SolidPicture(QColor color) : color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// The services of a test: a hand-driven ticker, a fixed seed, recorded haptics, fake players and plain pictures.
struct EffectTestRig {
    ManualFrameTicker ticker;
    RecordingHaptics haptics;
    std::vector<QPointer<FakeAudioPlayer>> players;
    QStringList pictureTileIds;
    QColor pictureColor = QColor(255, 0, 0);
    bool soundsAvailable = true;
    std::uint32_t seed = 7;

    GameEffectServices services() {
        GameEffectServices s;
        s.ticker = &ticker;
        s.seeds = [this] { return seed++; };
        s.haptics = &haptics;
        s.createSoundPlayer = [this]() -> std::unique_ptr<AudioPlayer> {
            auto player = std::make_unique<FakeAudioPlayer>();
            players.push_back(player.get());
            return player;
        };
        s.soundFile = [this](const QString& key) -> std::optional<QString> {
            if (!soundsAvailable) return std::nullopt;
            return QStringLiteral("/sounds/") + key;
        };
        s.tilePicture = [this](const TileEntity& tile) -> QWidget* {
            pictureTileIds << tile.id;
            return new SolidPicture(pictureColor);
        };
        return s;
    }
};

// The widgets that are windows of their own now (offscreen pictures included).
inline int topLevelCount() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(QApplication::topLevelWidgets().size());
}

}  // namespace tovaka::test
