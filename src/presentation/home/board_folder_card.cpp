/*
 * Builds the folder card and its private helper widgets. These are an invisible full-card button
 * that takes the tap and reports the expanded state to assistive technology, a round add button, a
 * turning chevron and a grid of member thumbnails. BoardFolderCard owns them in a header, previews
 * and footer column and paints its own tinted folder-tab surface, whose tint and bottom radius
 * follow openness_ as a QVariantAnimation moves it. setOpen passes the state to the toggle, starts
 * the chevron and surface animations, then calls restyle and retranslate. restyle sets sizes,
 * pixmaps, fonts and colours that depend on the phone layout and the palette, and caches phone_.
 * retranslate sets texts that are elided or shrunk to the labels' current widths and reads phone_,
 * so it must run after restyle and after each resize.
 */
#include "presentation/home/board_folder_card.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/board_preview_colors.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Sizes in pixels; in restyle each kPhone* value replaces its counterpart while ResponsiveContext
// reports a phone layout.
constexpr int kPhoneIcon = 24;
constexpr int kIcon = 32;
constexpr int kEmptyIcon = 64;
constexpr int kRowSpacing = 8;
constexpr int kPhoneAddGap = 4;
constexpr int kAddGap = 8;
constexpr int kAddButton = 40;
constexpr int kPhoneAddButton = 32;
constexpr int kMoreInset = 4;

// Names handed to AppIcons::pixmap, which draws them in the colour passed with them.
const QString kFolderIcon = QStringLiteral("folder");
const QString kOpenFolderIcon = QStringLiteral("folder_open");
const QString kNewFolderIcon = QStringLiteral("new_folder");
const QString kAddIcon = QStringLiteral("add");
const QString kChevronIcon = QStringLiteral("expand_more");

}  // namespace

// The card's one tap target, under everything else on the card; it draws nothing. For assistive technology it is a
// button that is marked expanded while its folder is open.
class FolderToggle : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

    bool isOpen() const { return open_; }
    // The event names both expanded and collapsed as changed, so assistive technology rereads both
    // flags from FolderToggleAccessible::state(); an unchanged value posts nothing.
    void setOpen(bool open) {
        if (open == open_) return;
        open_ = open;
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

protected:
    // Empty on purpose: the card paints the surface behind this button, and the button must leave
    // it visible.
    void paintEvent(QPaintEvent*) override {}

private:
    bool open_ = false;
};

namespace {

// Reports the toggle as an expandable button whose expanded and collapsed flags mirror
// FolderToggle::isOpen, with a single press action that clicks it.
class FolderToggleAccessible : public QAccessibleWidget {
public:
    explicit FolderToggleAccessible(FolderToggle* toggle) : QAccessibleWidget(toggle, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const bool open = static_cast<const FolderToggle*>(widget())->isOpen();
        state.expandable = true;
        state.expanded = open;
        state.collapsed = !open;
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<FolderToggle*>(widget())->click();
    }
};

// Installed once by BoardFolderCard's constructor; it answers only for FolderToggle objects, and
// returning nullptr lets Qt build the usual interface for every other object.
QAccessibleInterface* folderToggleAccessible(const QString&, QObject* object) {
    if (auto* toggle = dynamic_cast<FolderToggle*>(object)) return new FolderToggleAccessible(toggle);
    return nullptr;
}

}  // namespace

// A round outlined icon button: the add button.
class OutlinedIconButton : public QAbstractButton {
public:
    OutlinedIconButton(const AppIcons& icons, QString iconName, QWidget* parent)
        : QAbstractButton(parent), icons_(icons), iconName_(std::move(iconName)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The ellipse is inset half a pixel so the 1 px pen is not clipped at the edge, and the fill
    // turns to the divider colour while pressed. The icon takes 60% of the shorter side, at least
    // 1: a 40 px button gets a 24 px icon, a 32 px phone button 19 px.
    void paintEvent(QPaintEvent*) override {
        const AppPalette& palette = AppPaletteContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(isDown() ? palette.divider : palette.surface);
        painter.drawEllipse(box);
        const int side = std::max(1, int(std::min(width(), height()) * 0.6));
        const QPixmap icon = icons_.pixmap(iconName_, palette.textSecondary, side, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), icon);
    }

private:
    // Held by reference, so the AppIcons object must outlive the button.
    const AppIcons& icons_;
    QString iconName_;
};

// The downward chevron, turned half a turn (pointing up) while the folder is open.
class FolderChevron : public QWidget {
public:
    FolderChevron(const AppIcons& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
        // Taps pass through to the full-card toggle beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(BoardFolderCard::chevronAnimationMs);
        animation_->setEasingCurve(QEasingCurve::InOutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            turn_ = value.toReal();
            update();
        });
    }

    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    void setSide(int side) {
        setFixedSize(side, side);
        update();
    }
    // 0 pointing down, 1 pointing up.
    void turnTo(qreal turn, bool animate) {
        animation_->stop();
        if (!animate) {
            turn_ = turn;
            update();
            return;
        }
        animation_->setStartValue(turn_);
        animation_->setEndValue(turn);
        animation_->start();
    }
    qreal turn() const { return turn_; }

protected:
    // Rotates about the centre by 180 degrees times turn_; halfway, at 0.5, the chevron points
    // sideways.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(180 * turn_);
        const int side = std::min(width(), height());
        painter.drawPixmap(QPointF(-side / 2.0, -side / 2.0),
                           icons_.pixmap(kChevronIcon, color_, side, devicePixelRatioF()));
    }

private:
    const AppIcons& icons_;
    QColor color_;
    qreal turn_ = 0;
    QVariantAnimation* animation_ = nullptr;
};

// One member's thumbnail: a rounded surface with the board's tile shapes, and on the last one the number of
// members that are not shown.
class FolderPreviewCell : public QWidget {
public:
    // Transparent to the mouse like the grid, so taps reach the toggle; the object name carries
    // the board id.
    FolderPreviewCell(const BoardPreviewServices& services, const BoardPtr& board, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("folder-preview-") + board->id);
        preview_ = new BoardPreview(services, this);
        preview_->setShapesOnly(true);
        preview_->setBoard(board);
    }

    BoardPreview* preview() const { return preview_; }
    void setBoard(const BoardPtr& board) {
        setObjectName(QStringLiteral("folder-preview-") + board->id);
        preview_->setBoard(board);
    }
    // The "+N" label; 0 hides it.
    void setHiddenCount(int count) {
        // more_ is a QPointer and clears itself once the label is deleted, so a later positive
        // count builds a new label; deleting when there is no label does nothing.
        if (count <= 0) {
            delete more_.data();
            return;
        }
        if (!more_) {
            more_ = new QLabel(this);
            more_->setObjectName(QStringLiteral("folder-preview-more"));
            more_->setTextFormat(Qt::PlainText);
            more_->setContentsMargins(kMoreInset, kMoreInset, kMoreInset, kMoreInset);
            more_->setAutoFillBackground(true);
            more_->setAlignment(Qt::AlignCenter);
            // "+3" reads the same in every language; a right-to-left layout would move the sign after the number.
            more_->setLayoutDirection(Qt::LeftToRight);
        }
        // The font is applied through restyle before adjustSize, so the label is sized for the
        // text as it will be drawn; raise keeps it above the preview.
        more_->setText(QStringLiteral("+") + QString::number(count));
        restyle();
        more_->adjustSize();
        more_->show();
        more_->raise();
        placeMore();
    }
    QLabel* moreLabel() const { return more_; }
    // The label fills its background (autoFillBackground) with the palette's surface colour, so
    // the "+N" stays readable over the tile shapes.
    void restyle() {
        if (!more_) return;
        const AppPalette& palette = AppPaletteContext::colors(this);
        QPalette colors = more_->palette();
        colors.setColor(QPalette::Window, palette.surface);
        colors.setColor(QPalette::WindowText, palette.textPrimary);
        more_->setPalette(colors);
        more_->setFont(AppTheme::font(TextRole::bodySmall));
    }

protected:
    // Only the rounded background; the BoardPreview child draws the shapes on top.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPaletteContext::colors(this).surface);
        painter.drawRoundedRect(QRectF(rect()), BoardFolderCard::previewCornerRadius,
                                BoardFolderCard::previewCornerRadius);
    }
    // The preview always fills the cell, and the label is centred again for the new size.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        preview_->setGeometry(rect());
        placeMore();
    }

private:
    // Centres the label at its size hint: in a 60x40 cell a 30x20 hint lands at (15, 10).
    void placeMore() {
        if (!more_) return;
        const QSize hint = more_->sizeHint();
        more_->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }

    BoardPreview* preview_ = nullptr;
    QPointer<QLabel> more_;
};

// The previews of the first six members, laid out by BoardFolderCard::previewCells.
class FolderPreviewGrid : public QWidget {
public:
    FolderPreviewGrid(const BoardPreviewServices& services, QWidget* parent) : QWidget(parent), services_(services) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("folder-previews"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Existing cells are reused in order with their new boards, extra ones are deleted from the
    // end and missing ones are created. Only the last shown cell carries the hidden count: 9
    // members give 6 cells, the last showing "+3". An empty list deletes every cell.
    void setMembers(const BoardList& members) {
        const int shown = std::min<int>(int(members.size()), BoardFolderCard::maxPreviews);
        while (int(cells_.size()) > shown) {
            delete cells_.back();
            cells_.pop_back();
        }
        for (int i = 0; i < shown; ++i) {
            if (i < int(cells_.size())) {
                cells_[i]->setBoard(members[i]);
            } else {
                auto* cell = new FolderPreviewCell(services_, members[i], this);
                cells_.push_back(cell);
                cell->show();
            }
        }
        // Earlier cells get 0 so a cell that used to be last loses its old "+N".
        for (int i = 0; i < shown; ++i) {
            const bool last = i == shown - 1;
            cells_[i]->setHiddenCount(last ? int(members.size()) - shown : 0);
        }
        relayout();
    }
    const std::vector<FolderPreviewCell*>& cells() const { return cells_; }
    void restyle() {
        for (FolderPreviewCell* cell : cells_) cell->restyle();
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        relayout();
    }
    // previewCells mirrors the x positions for right-to-left, so a direction change needs new
    // geometry.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) relayout();
    }

private:
    // Cell i gets rect i of previewCells for the current size and cell count.
    void relayout() {
        const std::vector<QRectF> rects =
            BoardFolderCard::previewCells(QSizeF(size()), int(cells_.size()), layoutDirection());
        for (std::size_t i = 0; i < cells_.size() && i < rects.size(); ++i) cells_[i]->setGeometry(rects[i].toRect());
    }

    // Kept by value; each new cell is built from this copy.
    BoardPreviewServices services_;
    std::vector<FolderPreviewCell*> cells_;
};

BoardFolderCard::BoardFolderCard(const BoardPreviewServices& services, BoardEntity folder, BoardList members,
                                 QWidget* parent)
    : QWidget(parent), services_(services), folder_(std::move(folder)) {
    setObjectName(QStringLiteral("folder-card-") + folder_.id);
    setAttribute(Qt::WA_Hover);
    // The hex string is empty when the folder has no colour, and the light palette's primary is
    // passed as the fallback colour.
    color_ = colorFromHex(folder_.folderColor.value_or(QString()), AppPalette::light().primary);

    // A function-local static runs the installation once per process, on the first card, before
    // any FolderToggle exists, so each toggle's accessible interface comes from the factory.
    static const bool accessible = [] {
        QAccessible::installFactory(&folderToggleAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    // The toggle covers the whole card (resizeEvent sets its geometry) beneath the other children.
    // The labels, grid and chevron ignore the mouse so clicks reach it, while the add button keeps
    // its own clicks.
    toggle_ = new FolderToggle(this);
    toggle_->setObjectName(QStringLiteral("folder-toggle-") + folder_.id);
    toggle_->setCheckable(false);
    toggle_->setCursor(Qt::PointingHandCursor);
    connect(toggle_, &QAbstractButton::clicked, this, &BoardFolderCard::tapped);

    icon_ = new QLabel(this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("folder-name"));
    name_->setTextFormat(Qt::PlainText);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored horizontally so a long name cannot widen the card; retranslate elides the name to
    // whatever width the layout gives.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    previews_ = new FolderPreviewGrid(services_, this);
    emptyIcon_ = new QLabel(this);
    emptyIcon_->setObjectName(QStringLiteral("folder-empty-icon"));
    emptyIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyIcon_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("folder-count"));
    count_->setTextFormat(Qt::PlainText);
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
    count_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    add_ = new OutlinedIconButton(services_.pictures.icons, kAddIcon, this);
    add_->setObjectName(QStringLiteral("folder-add-") + folder_.id);
    add_->hide();
    connect(add_, &QAbstractButton::clicked, this, &BoardFolderCard::addRequested);
    chevron_ = new FolderChevron(services_.pictures.icons, this);
    chevron_->setObjectName(QStringLiteral("folder-chevron"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(kRowSpacing);
    header->addWidget(icon_);
    header->addWidget(name_, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    footer->addWidget(count_, 1);
    footer->addWidget(add_);
    // Its width is set in restyle and stays 0 while the add button is hidden.
    addGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    footer->addSpacerItem(addGap_);
    footer->addWidget(chevron_);
    footer_ = footer;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sideInset, topInset, sideInset, sideInset);
    column->setSpacing(kRowSpacing);
    column->addLayout(header);
    // The previews and the empty-folder icon share the stretching slot; setMembers shows exactly
    // one of them.
    column->addWidget(previews_, 1);
    column->addWidget(emptyIcon_, 1);
    column->addLayout(footer);

    surfaceAnimation_ = new QVariantAnimation(this);
    surfaceAnimation_->setDuration(surfaceAnimationMs);
    surfaceAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(surfaceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        openness_ = value.toReal();
        update();
    });

    toggle_->lower();
    // setMembers already retranslates; restyle then sets phone_ and the fonts that the final
    // retranslate measures with.
    setMembers(std::move(members));
    restyle();
    retranslate();
}

BoardFolderCard::~BoardFolderCard() = default;

// Only the name is shown from the folder, so only a changed name re-runs retranslate.
void BoardFolderCard::setFolder(BoardEntity folder) {
    const bool sameName = folder.name == folder_.name;
    folder_ = std::move(folder);
    if (!sameName) retranslate();
}

void BoardFolderCard::setMembers(BoardList members) {
    // The same entities: nothing to show anew.
    if (members == members_ && !members_.empty()) return;
    // An empty list never takes the early return, so the first call from the constructor always
    // sets the visibility of the previews and the empty icon.
    members_ = std::move(members);
    previews_->setMembers(members_);
    previews_->setVisible(!members_.empty());
    emptyIcon_->setVisible(members_.empty());
    retranslate();
}

// Order: the toggle's accessible state, then the animations, then the open or closed folder icon,
// then the accessible description that says what a tap will do.
void BoardFolderCard::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    static_cast<FolderToggle*>(toggle_)->setOpen(open);
    animateTo(open);
    restyle();
    retranslate();
}

void BoardFolderCard::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    restyle();
    update();
}

void BoardFolderCard::setCanAddBoards(bool canAdd) {
    // No early return: restyle also resizes the gap after the add button.
    canAdd_ = canAdd;
    add_->setVisible(canAdd);
    restyle();
}

// Turning animations off snaps the surface and the chevron to the end state at once; turning them
// on affects only later changes.
void BoardFolderCard::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    if (!enabled) {
        surfaceAnimation_->stop();
        openness_ = open_ ? 1 : 0;
        chevron_->turnTo(openness_, false);
        update();
    }
}

// The surface animation starts from the openness_ painted now, so reopening mid-close continues
// from the partial state.
void BoardFolderCard::animateTo(bool open) {
    const qreal target = open ? 1 : 0;
    chevron_->turnTo(target, animationsEnabled_);
    surfaceAnimation_->stop();
    if (!animationsEnabled_) {
        openness_ = target;
        update();
        return;
    }
    surfaceAnimation_->setStartValue(openness_);
    surfaceAnimation_->setEndValue(target);
    surfaceAnimation_->start();
}

// Uses the target alpha, not the one interpolated from openness_ that paintEvent draws during an
// animation.
QColor BoardFolderCard::surfaceColor() const {
    QColor tint = color_;
    tint.setAlpha(open_ ? openTintAlpha : closedTintAlpha);
    return board_preview_colors::composite(tint, AppPaletteContext::colors(this).surface);
}

QString BoardFolderCard::memberCountText() const {
    return AppLocalizations::of(this).folderBoardCount(int(members_.size()));
}

std::vector<QRectF> BoardFolderCard::previewCells(QSizeF area, int memberCount, Qt::LayoutDirection direction) {
    const int n = std::clamp(memberCount, 0, maxPreviews);
    std::vector<QRectF> cells;
    if (n == 0) return cells;
    const int columns = n == 1 ? 1 : (n >= 5 ? 3 : 2);
    // Ceiling division: three members in 2 columns take 2 rows, and the last row holds one cell on
    // the start side.
    const int rows = (n + columns - 1) / columns;
    // Clamped at 0 so an area narrower or shorter than the spacing yields empty cells, never
    // negative sizes.
    const qreal w = std::max<qreal>(0, (area.width() - (columns - 1) * previewSpacing) / columns);
    const qreal h = std::max<qreal>(0, (area.height() - (rows - 1) * previewSpacing) / rows);
    cells.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const qreal start = (i % columns) * (w + previewSpacing);
        const qreal x = direction == Qt::RightToLeft ? area.width() - start - w : start;
        cells.emplace_back(x, (i / columns) * (h + previewSpacing), w, h);
    }
    return cells;
}

// Caches phone_ for retranslate and for resizeEvent's check for a change.
void BoardFolderCard::restyle() {
    phone_ = ResponsiveContext(this).isPhone();
    const int iconSide = phone_ ? kPhoneIcon : kIcon;
    const qreal dpr = devicePixelRatioF();
    const AppIcons& icons = services_.pictures.icons;
    icon_->setPixmap(icons.pixmap(open_ ? kOpenFolderIcon : kFolderIcon, color_, iconSide, dpr));
    icon_->setFixedSize(iconSide, iconSide);
    emptyIcon_->setPixmap(icons.pixmap(kNewFolderIcon, color_, kEmptyIcon, dpr));

    QFont nameFont = AppTheme::font(phone_ ? TextRole::titleMedium : TextRole::titleLarge);
    nameFont.setWeight(QFont::ExtraBold);
    name_->setFont(nameFont);
    count_->setFont(AppTheme::font(TextRole::bodySmall));
    const AppPalette& palette = AppPaletteContext::colors(this);
    for (QLabel* label : {name_, count_}) {
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, palette.textPrimary);
        label->setPalette(colors);
    }
    const int addSide = phone_ ? kPhoneAddButton : kAddButton;
    add_->setFixedSize(addSide, addSide);
    // The gap follows the add button only.
    addGap_->changeSize(canAdd_ ? (phone_ ? kPhoneAddGap : kAddGap) : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not pick up a spacer's new size until it is invalidated.
    footer_->invalidate();
    chevron_->setSide(iconSide);
    chevron_->setColor(color_);
    previews_->restyle();
}

// Texts are fitted to the labels' current widths, so this must run again whenever the card is
// resized.
void BoardFolderCard::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const QFontMetrics metrics(name_->font());
    name_->setText(metrics.elidedText(folder_.name, Qt::ElideRight, std::max(0, name_->width())));
    // A label aligns plain text by the text's own script; a Latin name in a Hebrew card would drift away from its
    // icon to the far side. The name keeps to the start side of the interface instead.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute keeps Left and Right from being mirrored again by the label's own direction.
    name_->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    name_->setToolTip(QString());

    QString count = memberCountText();
    QFont countFont = AppTheme::font(TextRole::bodySmall);
    if (phone_) {
        // On a phone the count shrinks to fit instead of being cut.
        const int available = std::max(1, count_->width());
        const int natural = QFontMetrics(countFont).horizontalAdvance(count);
        // Scales the pixel size by the ratio of space to need: 80 px free, 100 px needed and a 12
        // px font give 12 * 80 / 100 = 9 px, never below 1.
        if (natural > available) countFont.setPixelSize(std::max(1, countFont.pixelSize() * available / natural));
    } else {
        count = QFontMetrics(countFont).elidedText(count, Qt::ElideRight, std::max(0, count_->width()));
    }
    count_->setFont(countFont);
    count_->setText(count);

    // The accessible name is the full name, not the elided text.
    toggle_->setAccessibleName(folder_.name);
    toggle_->setAccessibleDescription(open_ ? texts.folderCollapse() : texts.folderExpand());
    add_->setToolTip(texts.folderAddBoards());
    add_->setAccessibleName(texts.folderAddBoards());
}

// The tint alpha is interpolated by openness_: halfway, 18 + 22 * 0.5 = 29. The bottom radius
// shrinks from the card radius to 0 as the card opens, flattening the bottom edge.
void BoardFolderCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const AppPalette& palette = AppPaletteContext::colors(this);
    QColor tint = color_;
    tint.setAlpha(qRound(closedTintAlpha + (openTintAlpha - closedTintAlpha) * openness_));
    const qreal bottom = FolderTabBorder::folderCardRadius * (1 - openness_);
    const QPainterPath shape =
        FolderTabBorder::path(box, layoutDirection(), FolderTabBorder::folderCardRadius,
                              FolderTabBorder::folderCardTabHeight, FolderTabBorder::defaultTabWidthFactor, bottom);
    painter.fillPath(shape, board_preview_colors::composite(tint, palette.surface));
    // Once fully open no outline is drawn at all.
    if (openness_ < 1) {
        // The outline fades out as the card opens and joins the band below it.
        QColor line = color_;
        line.setAlphaF(line.alphaF() * (1 - openness_));
        FolderTabBorder border;
        border.bottomRadius = bottom;
        border.side = FolderTabBorder::Side{.color = line, .width = 1, .none = false};
        border.paint(painter, box, layoutDirection());
    }
}

// The toggle follows the full rect and stays lowest. restyle runs only when the phone layout
// flips, but retranslate runs on every resize because elision depends on the widths.
void BoardFolderCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    toggle_->setGeometry(rect());
    toggle_->lower();
    const bool phone = ResponsiveContext(this).isPhone();
    if (phone != phone_) restyle();
    retranslate();
}

// Colours and the phone check are looked up through this widget, so palette and parent changes
// re-run restyle; texts and alignment change with language, locale and direction.
void BoardFolderCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::LocaleChange:
        case QEvent::LanguageChange:
        case QEvent::LayoutDirectionChange:
            retranslate();
            break;
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
            restyle();
            retranslate();
            update();
            break;
        default:
            break;
    }
}

}  // namespace tovaka
