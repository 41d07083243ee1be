#pragma once

#include <QProxyStyle>

namespace tovaka {

// The application style under the theme's style sheet: Fusion, plus check boxes with variant="switch" drawn as a
// switch (track and thumb) in the colours of the palette in effect (style sheets cannot draw a thumb), wrapped
// texts that stay inside their box in right-to-left lines too, password dots of the text's own size, and dialogs
// whose content keeps off their edges.
class AppStyle : public QProxyStyle {
public:
    static constexpr int switchWidth = 52;
    static constexpr int switchHeight = 32;
    // How far the keyboard focus frame stands outside its control: its 2 px line and a pixel of air.
    static constexpr int focusFrameMargin = 3;
    // Around a dialog's layout, where the dialog's code sets none of its own.
    static constexpr int dialogMargin = 24;

    AppStyle();

    static bool isSwitch(const QWidget* widget);
    // Whether the widget shows keyboard focus in a frame outside itself (buttons, cards, sliders) rather than in
    // its own outline (text fields, switches) or its rows (areas that scroll).
    static bool takesFocusFrame(const QWidget* widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The text as drawItemText draws it with Qt::TextWordWrap in a box `width` wide: broken into lines with '\n',
    // without the spaces at the breaks.
    static QString brokenIntoLines(const QString& text, const QFont& font, int width, Qt::LayoutDirection direction);
};

}  // namespace tovaka
