#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/providers/board_sync_providers.h"
#include "domain/repositories/board_repository.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/collection_actions.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

class QLabel;
class QTimer;
class QVariantAnimation;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardSyncBadge;
class Clock;
class DefaultBoardService;
class HomeLockState;
class HomeUiState;
class PatientPropagation;
class ShareService;
class TileRepository;
class UserSettingsState;

// What the board cards and their menus use. The composition root fills it once; every referenced object must
// outlive the cards and the actions they start.
struct BoardCardServices {
    HomeLockState& lock;
    // Multi-select, the selection, developer mode and the board whose settings drawer is open.
    HomeUiState& ui;
    // The opening board.
    const UserSettingsState& settings;
    BoardRepository& boards;
    TileRepository& tiles;
    DefaultBoardService& defaultBoard;
    ShareService& share;
    const Clock& clock;
    BoardPreviewServices previews;
    const AppIcons& icons;
    // "/board/<id>" (the player) and "/board/<id>/edit" (the editor).
    std::function<void(QString route)> navigate;
    // Asks sync to upload the board; not awaited.
    std::function<void(QString boardId)> pushBoard;
    // The signed-in therapist's patients as loaded; empty while the list is not loaded.
    std::function<QList<Patient>()> patients;
    // Sending to patients; null: not offered.
    PatientPropagation* propagation = nullptr;
    AnalyticsService* analytics = nullptr;
    // The board's Local / Cloud badge; none: no badge.
    std::optional<LocalOnlyControlServices> syncBadge{};
    // Where exports are written before they are shared; empty: the system's temporary folder.
    QString temporaryFolder{};
    // Phone layout; unset: by the window's size.
    std::function<bool()> isPhone{};
};

struct BoardCardOptions {
    bool isTemplate = false;
    bool isPack = false;
    // The enclosing grid owns press-and-hold (it drags the card).
    bool reorderable = false;
    std::optional<CollectionBoardActions> collectionActions{};
};

// What the two kinds of cards share: the card surface with the board's miniature, its name and grid size laid out
// for the height there is, the overlays, and the press feedback (the card shrinks to 0.95 over 100 ms and an
// orange ring surrounds it while pressed). A release over the card is a tap; the card leaves some room around its
// surface for the badges and the ring.
class BoardCardBase : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 16;
    static constexpr int padding = 16;
    // Room around the surface: the badges reach this far beyond its edges.
    static constexpr int outerRoom = 8;
    // The surface's extra margin while it is raised (locked).
    static constexpr int raisedMargin = 4;
    static constexpr qreal pressedScale = 0.95;
    static constexpr int scaleMs = 100;
    static constexpr int pressedResetMs = 200;
    static constexpr qreal pressRingWidth = 5;
    static constexpr qreal pressRingRadius = 12;
    static constexpr qreal dashLength = 6;
    static constexpr qreal dashGap = 4;
    static constexpr qreal dashWidth = 2;
    static constexpr int nameMinHeight = 88;
    static constexpr int sizeMinHeight = 116;
    static constexpr int longPressMs = 500;

    ~BoardCardBase() override;

    const BoardPtr& board() const { return board_; }
    // The card's row changed: shows the new entity (same id) in place. Only what the card shows is redrawn: a
    // change of nothing it shows (a sync stamp, a new order) redraws nothing, and open menus and dialogs stay.
    void setBoard(BoardPtr board);
    // Whether the card of `a` and of `b` look alike: the same name, grid size, frame, kind and sync mode.
    static bool showsAlike(const BoardEntity& a, const BoardEntity& b);

    bool isLocked() const;
    bool isPressed() const { return pressed_; }
    qreal scale() const { return scale_; }
    // Off: the scale changes at once (reduced motion, tests).
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    // How long a press must be held.
    void setLongPressDelay(int milliseconds);

    // The surface at full size and as drawn now (scaled while pressed), in card coordinates.
    QRectF surfaceRect() const;
    QRectF drawnSurfaceRect() const;
    bool showsName() const;
    bool showsGridSize() const;
    bool showsDashedOutline() const;
    bool isPhone() const;

    BoardPreview* preview() const { return preview_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* sizeLabel() const { return size_; }

    // The grid size as shown: columns, "×", rows.
    static QString gridSizeText(const BoardEntity& board);
    // The name cut with an ellipsis to at most `maxLines` lines of `width`.
    static QString elidedName(const QString& name, const QFont& font, int width, int maxLines);

    // What a release over the card does.
    virtual void tap() = 0;

protected:
    BoardCardBase(const BoardCardServices& services, BoardPtr board, bool withSyncBadge, QWidget* parent);

    // Whether a held press opens something on this card; runs it.
    virtual bool longPressActive() const = 0;
    virtual void longPress() = 0;
    // The overlays of the kind of card, over the drawn surface.
    virtual void paintOverlays(QPainter& painter, const QRectF& surface) const;
    // After any input the card follows changed; the derived card updates its badges here.
    virtual void refresh();

    const BoardCardServices& services() const { return services_; }
    void endPress();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Lays the surface and its content out for the current size and scale. The content keeps its place and size
    // whether the card is raised or flat: the raised card's margin comes out of its padding, so a lock toggle
    // moves no preview and draws none of them again.
    void relayout();
    // Positions a 36 × 36 badge at a top corner of the drawn surface, 8 beyond its edges.
    QRect badgeRect(bool startCorner) const;

    QWidget* surface_ = nullptr;
    BoardSyncBadge* syncBadge_ = nullptr;

private:
    class Overlay;
    friend class Overlay;

    void animateScale(qreal target);
    // The application-wide watch lasts only while a press runs.
    void stopWatchingReleases();
    void setScale(qreal scale);
    void restyle();

    BoardCardServices services_;
    BoardPtr board_;
    // What the name label was last cut for: the name, the width and the line count.
    // The dashed outline as drawn last, for its size and colour.
    mutable QRectF dashedFor_;
    mutable QColor dashColor_;
    mutable QPixmap dashes_;
    // The size class the type sizes were chosen for, and the window whose size tells it.
    bool styledForPhone_ = false;
    QPointer<QWidget> watchedWindow_;
    QString nameCutFor_;
    int nameCutWidth_ = -1;
    int nameCutLines_ = 0;
    BoardPreview* preview_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* size_ = nullptr;
    Overlay* overlay_ = nullptr;
    QVariantAnimation* scaleAnimation_ = nullptr;
    QTimer* longPressTimer_ = nullptr;
    qreal scale_ = 1.0;
    bool pressed_ = false;
    bool pressActive_ = false;
    bool watchingReleases_ = false;
    bool animationsEnabled_ = true;
};

// The card of an own board, a template, a built-in pack board or a special (locked) board. While the home is
// locked a tap opens the board in the player; while unlocked it selects (in multi-select mode), or opens the menu
// of the board's kind; a held press opens an editable board in the editor, unless the grid drags the card.
class BoardCard : public BoardCardBase {
    Q_OBJECT
public:
    static constexpr int badgeSize = 36;

    BoardCard(const BoardCardServices& services, BoardPtr board, BoardCardOptions options, QWidget* parent = nullptr);

    const BoardCardOptions& options() const { return options_; }
    // The grid or the collection's actions changed: the same card follows.
    void setOptions(BoardCardOptions options);

    // Derived each time from the shared state; never stored.
    bool isPackBoard() const;
    bool isReadOnly() const;
    bool isEditable() const;
    bool isSelectable() const;
    bool isSelected() const;
    bool showsDeleteBadge() const;
    bool showsOpeningBadge() const;

    // The delete badge (object name "board-card-delete-" + id); shown only when it applies.
    QWidget* deleteBadge() const { return deleteBadge_; }

    void tap() override;

protected:
    bool longPressActive() const override;
    void longPress() override;
    void paintOverlays(QPainter& painter, const QRectF& surface) const override;
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void toggleSelected();

    BoardCardOptions options_;
    QWidget* deleteBadge_ = nullptr;
};

// The card of a board received from a remote controller: a tap opens the player while locked; while unlocked a
// tap or a held press opens its actions.
class ReceivedBoardCard : public BoardCardBase {
    Q_OBJECT
public:
    ReceivedBoardCard(const BoardCardServices& services, BoardPtr board, QWidget* parent = nullptr);

    void tap() override;

protected:
    bool longPressActive() const override;
    void longPress() override;
};

}  // namespace tovaka
