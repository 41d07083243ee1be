#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"

class QScrollArea;
class QVBoxLayout;

namespace tovaka {

class ChoiceChip;
class ColorSwatch;
class StepRow;
class TileEditSection;

// What the appearance panel shows: a tile's own look (none = the tile's default) and the board's size factors,
// which the size rows show while the tile has none of its own. Colours are "#RRGGBB" texts as tiles store them.
struct AppearanceValues {
    TileShape shape = TileShape::rounded;
    std::optional<QString> backgroundColor{};
    std::optional<QString> textColor{};
    std::optional<QString> borderColor{};
    std::optional<double> borderWidth{};
    // A gradient background is stored as one of the five gradient categories.
    WordCategory category = WordCategory::noun;
    std::optional<TileDisplayMode> displayMode{};  // none: the board's setting
    std::optional<double> textScale{};
    std::optional<double> imageScale{};
    double boardTextScale = 1.0;
    double boardImageScale = 1.0;
};

// The host's side: every tap is reported here, and the host shows the panel again with its new values.
struct AppearanceCallbacks {
    std::function<void(std::optional<TileDisplayMode>)> onDisplayModeChanged{};
    std::function<void(TileShape)> onShapeChanged{};
    std::function<void(std::optional<QString>)> onBackgroundColorChanged{};
    std::function<void(WordCategory)> onGradientSelected{};
    std::function<void()> onBackgroundDefault{};
    std::function<void(std::optional<QString>)> onTextColorChanged{};
    std::function<void(std::optional<QString>)> onBorderColorChanged{};
    std::function<void(std::optional<double>)> onBorderWidthChanged{};
    std::function<void(std::optional<double>)> onTextScaleChanged{};
    std::function<void(std::optional<double>)> onImageScaleChanged{};
};

// The steps of the size and border rows.
namespace appearance_steps {

inline constexpr double kMinScale = 0.3;
inline constexpr double kMaxScale = 5.0;
inline constexpr double kDefaultBorderWidth = 2.0;
inline constexpr double kMaxBorderWidth = 6.0;

// The next size factor from the shown one, one tenth up (+1) or down (-1): always on the grid of tenths (halves
// away from zero) and within 0.3..5.0.
double stepScale(double shown, int direction);
// One pixel up or down within 0..6; a fraction is kept.
double stepBorderWidth(double shown, int direction);
// One decimal, halves away from zero ("1.3" for 1.25).
QString oneDecimal(double value);

}  // namespace appearance_steps

// How a tile looks: shape, text and picture size, what it shows, background (a colour or a gradient), text colour,
// border colour and width, in eight titled sections that scroll. It holds no tile: it shows the values of its
// host and reports each tap through the host's callbacks; the panel never writes anything.
// The tile editor hosts it for one tile, the board editor for a batch of selected tiles.
class AppearancePanel : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePanel(AppearanceCallbacks callbacks, QWidget* parent = nullptr);
    ~AppearancePanel() override;

    void setValues(const AppearanceValues& values);
    const AppearanceValues& values() const { return values_; }

    // The scrolling column; the host may keep or restore its position.
    QScrollArea* scrollArea() const { return scroll_; }

    // The controls, for hosts and tests. Keys: shapes and display modes by their stored names ("default" for the
    // display's Default), colour swatches by palette key, gradients by category name.
    ChoiceChip* shapeChip(TileShape shape) const;
    ChoiceChip* displayChip(std::optional<TileDisplayMode> mode) const;
    ColorSwatch* backgroundDefault() const { return backgroundDefault_; }
    ColorSwatch* backgroundSwatch(const QString& key) const { return backgroundSwatches_.value(key); }
    ColorSwatch* gradientSwatch(WordCategory category) const;
    ColorSwatch* textDefault() const { return textDefault_; }
    ColorSwatch* textSwatch(const QString& key) const { return textSwatches_.value(key); }
    ColorSwatch* borderDefault() const { return borderDefault_; }
    ColorSwatch* borderSwatch(const QString& key) const { return borderSwatches_.value(key); }
    StepRow* textSizeRow() const { return textSize_; }
    StepRow* imageSizeRow() const { return imageSize_; }
    StepRow* borderWidthRow() const { return borderWidth_; }
    // The eight sections, by index.
    QList<TileEditSection*> sections() const { return sections_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QWidget* wrapRow(const QList<QWidget*>& items, int spacing);
    void retranslate();
    void refresh();
    double shownTextScale() const { return values_.textScale.value_or(values_.boardTextScale); }
    double shownImageScale() const { return values_.imageScale.value_or(values_.boardImageScale); }
    double shownBorderWidth() const { return values_.borderWidth.value_or(appearance_steps::kDefaultBorderWidth); }

    AppearanceCallbacks callbacks_;
    AppearanceValues values_;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<TileEditSection*> sections_;
    QList<ChoiceChip*> shapeChips_;    // by the shape's declared position
    QList<ChoiceChip*> displayChips_;  // Default, then the modes in declared order
    ColorSwatch* backgroundDefault_ = nullptr;
    QHash<QString, ColorSwatch*> backgroundSwatches_;
    QList<ColorSwatch*> gradientSwatches_;  // in palette order
    ColorSwatch* textDefault_ = nullptr;
    QHash<QString, ColorSwatch*> textSwatches_;
    ColorSwatch* borderDefault_ = nullptr;
    QHash<QString, ColorSwatch*> borderSwatches_;
    StepRow* textSize_ = nullptr;
    StepRow* imageSize_ = nullptr;
    StepRow* borderWidth_ = nullptr;
};

}  // namespace tovaka
