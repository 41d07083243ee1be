#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "presentation/board_edit/panels/content_panel_services.h"

class QWidget;

namespace tovaka {

class AnalyticsService;
class Clock;
class UuidGenerator;
struct WordTileStyle;

// The values the appearance panel shows, named as the editor holds them.
struct TileAppearanceValues {
    TileShape shape = TileShape::rounded;
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    WordCategory category = WordCategory::noun;
    std::optional<TileDisplayMode> displayMode{};
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    double boardTextScale = 1.0;
    double boardImageScale = 1.0;
};

// The appearance panel's ten changes.
struct TileAppearanceCallbacks {
    std::function<void(std::optional<TileDisplayMode>)> onDisplayModeChanged{};
    std::function<void(TileShape)> onShapeChanged{};
    std::function<void(QString)> onBackgroundColorChanged{};
    std::function<void(WordCategory)> onGradientSelected{};
    std::function<void()> onBackgroundDefault{};
    std::function<void(std::optional<QString>)> onTextColorChanged{};
    std::function<void(std::optional<QString>)> onBorderColorChanged{};
    std::function<void(std::optional<double>)> onBorderWidthChanged{};
    std::function<void(std::optional<double>)> onTextScaleChanged{};
    std::function<void(std::optional<double>)> onImageScaleChanged{};
};

using AppearancePanelFactory = std::function<PanelSeat<TileAppearanceValues>(const TileAppearanceValues&,
                                                                             TileAppearanceCallbacks, QWidget* parent)>;

// What a tap on the tile does, as the editor holds it.
struct TileFunctionValues {
    TileAction tileAction = TileAction::addWord;
    bool returnAfterTap = false;
    std::optional<QString> navigationBoardId{};
    std::optional<QString> navigationBoardName{};
    bool speakOnNavigate = false;
    std::optional<QString> actionTarget{};
    std::optional<QString> actionTargetLabel{};
    QString url{};
    QString word{};
};

struct TileFunctionContext {
    QString boardId{};
    std::optional<QString> workspace{};
    // 268.8 on a tablet; 0 lets the section take the free width.
    double width = 0;
};

// The function section reports every change with the whole set of values.
using TileFunctionSectionFactory = std::function<PanelSeat<TileFunctionValues>(
    const TileFunctionValues&, const TileFunctionContext&, std::function<void(const TileFunctionValues&)> onChanged,
    QWidget* parent)>;

// Opens the report-a-problem dialog for the board and the tile as it was given.
using ReportProblemDialog = std::function<void(QWidget* parent, QString boardId, std::optional<TileEntity> tile)>;

// What the tile editor works with. Every referenced object must outlive the screen.
struct TileEditServices {
    ContentPanelServices content;
    const Clock& clock;
    UuidGenerator& uuids;
    // The tiles' look for the preview (its pictures included); the editor sets the board's scales on a copy.
    std::function<std::shared_ptr<const WordTileStyle>()> previewStyle{};
    // The highest sort order among the board's live tiles, -1 without any.
    std::function<QCoro::Task<int>(QString boardId)> maxSortOrder{};
    // The board's creation method as currently loaded, "unknown" while it is not.
    std::function<QString(QString boardId)> boardCreationMethod{};
    AnalyticsService* analytics = nullptr;
    // The allowed orientations while the editor is open on a phone-sized device (true: portrait only).
    std::function<void(bool portraitOnly)> restrictOrientation{};

    // Parts built elsewhere; without them their place stays empty.
    AppearancePanelFactory appearancePanel{};
    TileFunctionSectionFactory functionSection{};
    ReportProblemDialog reportProblem{};
    // Whether the platform asks apps to reduce animations (then the page opens and closes without its
    // transition); unset means never.
    std::function<bool()> reduceMotion{};
};

}  // namespace tovaka
