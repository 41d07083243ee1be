#pragma once

#include <QProxyStyle>

namespace tovaka {

// The application style under the theme's style sheet: Fusion, plus check boxes with variant="switch" drawn as a
// switch (track and thumb) in the colours of the palette in effect. Style sheets cannot draw a thumb.
class AppStyle : public QProxyStyle {
public:
    static constexpr int switchWidth = 52;
    static constexpr int switchHeight = 32;

    AppStyle();

    static bool isSwitch(const QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace tovaka
