#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/theme/app_palette.h"
#include "domain/entities/enums.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;
class TilePlayTrigger;
struct TilePictureServices;
class ReadingLineChipRow;
class ReadingLineCircleButton;
class ReadingLineEditButton;

// What the board screen hands to the reading line. The handlers are ReadingLine's signals; the optional ones are
// "given" when connected, except the edit tap, whose presence decides whether the edit button shows.
struct ReadingLineConfig {
    TileList tiles;
    std::optional<int> selectedIndex;
    ReadingLineDisplayMode displayMode = ReadingLineDisplayMode::pictureAndWord;
    // The board screen's background (black in high contrast).
    QColor backgroundColor = AppPalette::light().surface;
    // The user's readingLineButtonScale.
    double buttonScale = 1;
    bool canGoBack = false;
    // An edit-tap handler is given (false in inspection).
    bool editTapOffered = false;
    bool editLocked = false;
    bool editable = true;
    // The keyboard board: backspace removes letters.
    bool isKeyboard = false;
    bool showSpaceIndicator = false;
    bool atTop = false;
    bool magnifierOn = false;
    // The user's high-contrast setting; the bar and the home-or-back button follow it, everything else the palette.
    bool highContrastMode = false;
    // The system's bottom safe area; used on phones when the bar is at the bottom.
    double bottomSafeInset = 0;
};

// The sentence strip of the board screen: a coloured bar with the line's words as chips and its circular buttons.
// It owns no reading-line state: it draws what it is given and reports presses through its signals.
// One row everywhere except phones in portrait, which stack chips and buttons in two rows.
class ReadingLine : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        double actionButton;
        double editButton;
        double chipPicture;
        double chipPictureOnly;
        double barHeight;
        double barHeightWordOnly;

        static Metrics of(bool phone);
    };

    static constexpr double twoRowChipsHeight = 90;
    static constexpr double twoRowChipsHeightWordOnly = 74;
    static constexpr int scrollToEndMs = 250;

    // Builds the picture of a chip; `replay` is the chip's replay counter. A TileImage (see tileImagePictures)
    // follows later changes of its tile; any other view is built anew when the tile's picture changes.
    using PictureFactory = std::function<QWidget*(const TileEntity& tile, TilePlayTrigger& replay, QWidget* parent)>;

    // Tile pictures in the reading-line animation context.
    static PictureFactory tileImagePictures(const TilePictureServices& services);

    ReadingLine(const AppIcons& icons, const NeutralTextLanguage& neutral, PictureFactory pictures,
                QWidget* parent = nullptr);
    ~ReadingLine() override;

    // Everything at once; chips whose tile is unchanged are kept as they are.
    void setConfig(const ReadingLineConfig& config);
    const ReadingLineConfig& config() const { return config_; }
    // The line's items and selection alone (the common change while the user builds a sentence).
    void setTiles(const TileList& tiles, std::optional<int> selectedIndex);
    // Progress 0 … 1 of the press that unlocks editing; repaints the edit button only.
    void setLockProgress(double progress);
    double lockProgress() const { return lockProgress_; }
    // Off: presses, scrolling and widening take effect at once and the space mark does not pulse (tests).
    void setAnimationsEnabled(bool enabled);

    // The edit button while it is shown, else null; anchors the help bubble.
    QWidget* editButton() const;
    bool isTwoRowLayout() const;
    // The chip row's direction: that of the sentence, whatever the interface's direction.
    Qt::LayoutDirection sentenceDirection() const;
    // Horizontal scroll of the chips from the line's start, and its largest value.
    double chipScrollOffset() const;
    double chipMaxScrollOffset() const;
    void setChipScrollOffset(double offset);

    // Black with the high-contrast setting; else the background 8 % towards white when its relative luminance is
    // at most 0.4, else 5 % towards black.
    static QColor barColorFor(const QColor& background, bool highContrastMode);
    // actionButton × scale, held between 44 and 64 on phones.
    static double actionSizeFor(bool phone, double buttonScale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void speakRequested();
    void clearRequested();
    // Backspace with no chip selected.
    void deleteLastRequested();
    // A chip was tapped, or backspace with that chip selected.
    void chipTapped(int index);
    void homeOrBackRequested();
    void editTapped();
    void editPressStarted();
    void editPressCancelled();
    // Backspace on the keyboard board.
    void backspaceLetterRequested();
    void magnifierToggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isPhone() const;
    bool themeHighContrast() const;
    bool editShown() const;
    double bottomInset() const;
    double barHeightFor(double width) const;
    void updateButtons();
    void relayout();
    void onBackspace();

    const AppIcons& icons_;
    const NeutralTextLanguage& neutral_;
    ReadingLineConfig config_;
    double lockProgress_ = 0;
    bool animationsEnabled_ = true;
    bool lastPhone_ = false;
    QPointer<QWidget> watchedWindow_;
    ReadingLineCircleButton* homeButton_;
    ReadingLineCircleButton* clearButton_;
    ReadingLineCircleButton* backspaceButton_;
    ReadingLineCircleButton* speakButton_;
    ReadingLineCircleButton* magnifierButton_;
    ReadingLineEditButton* editButton_;
    ReadingLineChipRow* chips_;
};

}  // namespace tovaka
