#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "domain/repositories/tile_repository.h"
#include "presentation/widgets/window_overlay.h"

namespace tovaka {

class AppIcons;

// The recordings other tiles use, in a sheet rising from the bottom of the window: a row per recording with its
// words and a play button. Playing leaves the sheet open; tapping a row chooses it and closes the sheet. Rows have
// the object names "recording-bank-row-<n>" and "recording-bank-play-<n>".
class RecordingBankSheet : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr qreal kTopCornerRadius = 20;
    static constexpr int kMaxWidth = 640;

    // `currentPath`: the tile's recording, whose row is framed. Covers `host`'s window; deletes itself once closed.
    RecordingBankSheet(QWidget* host, const std::vector<RecordedSoundItem>& items,
                       const std::optional<QString>& currentPath, const AppIcons* icons,
                       std::function<void(const QString& path)> onPlay,
                       std::function<void(const QString& path)> onChosen);

    QWidget* panel() const override { return panel_; }
    void dismiss() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void place() override;

private:
    void choose(const QString& path);

    QWidget* panel_ = nullptr;
    QWidget* list_ = nullptr;
    std::function<void(const QString&)> onChosen_;
};

}  // namespace tovaka
