#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/services/animated_pictogram_set.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedLayout;

namespace tovaka {

class AssetBundle;
class NeutralTextLanguage;
class SegmentedChoice;

struct AnimationPanelServices {
    // The built-in clips, read once for the program.
    AnimatedPictogramSet& clips;
    // Where the clips' posters are read from.
    const AssetBundle& assets;
    // Direction of texts without letters.
    const NeutralTextLanguage& neutral;
};

struct AnimationPanelCallbacks {
    std::function<void(const AnimatedPictogram&)> onClipSelected{};
    std::function<void(const QString&)> onPlayModeChanged{};
    std::function<void(const QString&)> onLineModeChanged{};
};

// The tile's clip and how it plays, as its host gives them.
struct AnimationValues {
    std::optional<int> selectedClipId{};  // none unless the tile's picture is a clip
    std::optional<QString> animationPlayMode{};
    std::optional<QString> animationLineMode{};
};

// The stored playback modes.
namespace animation_modes {
inline const QString onTap = QStringLiteral("onTap");
inline const QString loop = QStringLiteral("loop");
inline const QString onActivate = QStringLiteral("onActivate");
inline const QString still = QStringLiteral("static");
}  // namespace animation_modes

// The clips whose word holds the trimmed search text exactly (case and vowel points count), in list order; all of
// them for a blank search.
QList<AnimatedPictogram> filterClips(const QList<AnimatedPictogram>& clips, const QString& search);

// One clip of the grid: its poster with a play badge and its word.
class AnimationClipCell : public QAbstractButton {
    Q_OBJECT
public:
    AnimationClipCell(AnimatedPictogram clip, QImage poster, Qt::LayoutDirection wordDirection,
                      QWidget* parent = nullptr);
    const AnimatedPictogram& clip() const { return clip_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedPictogram clip_;
    QImage poster_;
    Qt::LayoutDirection wordDirection_;
    bool selected_ = false;
};

// Finds a built-in animated clip by its word, picks it for the tile and chooses how it plays on the board and in
// the reading line. It writes nothing: its host applies what it reports. The search text lives as long as the
// panel.
class AnimationPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kSpacing = 8;
    static constexpr double kCellAspect = 0.82;  // width over height
    static constexpr int kGridHeight = 220;

    AnimationPanel(AnimationPanelServices services, AnimationPanelCallbacks callbacks, QWidget* parent = nullptr);
    ~AnimationPanel() override;

    void setValues(const AnimationValues& values);
    const AnimationValues& values() const { return values_; }

    bool isLoaded() const { return loaded_; }
    QLineEdit* searchField() const { return search_; }
    // The clips the grid shows now, in order.
    QList<AnimatedPictogram> shownClips() const;
    AnimationClipCell* clipCell(int id) const;
    QLabel* emptyLabel() const { return empty_; }
    // The two playback choices with their captions; hidden unless the tile's clip is in the list.
    QWidget* playbackBlock() const { return playback_; }
    SegmentedChoice* playChoice() const { return playChoice_; }
    SegmentedChoice* lineChoice() const { return lineChoice_; }

signals:
    void clipsLoaded();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<void> load(QPointer<AnimationPanel> self, AnimatedPictogramSet* set);
    void setClips(QList<AnimatedPictogram> clips);
    void rebuildGrid();
    void layoutGrid();
    void refreshSelection();
    void retranslate();
    // The playback choices side by side where the column has their room, else one under the other.
    void stackChoicesToFit();
    void followSearchScript();
    QImage poster(int id);

    AnimationPanelServices services_;
    AnimationPanelCallbacks callbacks_;
    AnimationValues values_;
    bool loaded_ = false;
    QList<AnimatedPictogram> clips_;
    QHash<int, QImage> posters_;

    QStackedLayout* stack_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* gridScroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<AnimationClipCell*> cells_;
    QWidget* playback_ = nullptr;
    QLabel* playCaption_ = nullptr;
    QLabel* lineCaption_ = nullptr;
    SegmentedChoice* playChoice_ = nullptr;
    SegmentedChoice* lineChoice_ = nullptr;
};

}  // namespace tovaka
