/*
 * Shows a progress bar while a coroutine reads the built-in clip set, then switches its stacked
 * layout to a body with a search field, a four-column grid of clip cells and two segmented
 * playback choices. Cell and segment clicks go only to the host's callbacks. The host passes its
 * values back through setValues, and refreshSelection mirrors them onto the cells and segments.
 * rebuildGrid recreates every cell when the clips arrive or the search text changes. layoutGrid
 * places the cells by hand from the viewport width and runs again on resize or direction change.
 * Posters are read once per id and cached.
 */
#include "presentation/board_edit/panels/animation_panel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/log_categories.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"
#include "platform/asset_bundle.h"
#include "presentation/board_settings/board_setting_controls.h"

namespace tovaka {

namespace {

// The board segments, then the reading line's, with their stored values.
const QString kPlayValues[] = {animation_modes::onTap, animation_modes::loop};
// A segment's index is its position in these arrays: the choices report kPlayValues[index] or
// kLineValues[index], and retranslate must hand over the segment texts in this same order.
const QString kLineValues[] = {animation_modes::loop, animation_modes::onActivate, animation_modes::still};

// Height of the word strip under the picture; the picture area gives up this much at the bottom.
constexpr int kWordHeight = 20;
// Diameter of the round play badge.
constexpr int kBadge = 20;

// A film frame: what a clip without a readable poster shows.
void drawFilm(QPainter& p, const QRectF& box, const QColor& color) {
    // The frame is 40% of the box's shorter side wide and 0.7 of that tall, centred; a 100x80 box
    // gives side 32 and a 32x22.4 frame.
    const qreal side = std::min(box.width(), box.height()) * 0.4;
    const QRectF frame(box.center().x() - side / 2, box.center().y() - side * 0.35, side, side * 0.7);
    // Saving and restoring keeps the caller's pen and brush intact for the badge and word drawn
    // after this.
    p.save();
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 2, 2);
    // Three sprocket ticks at 20%, 50% and 80% of the frame width, each 15% of the frame height,
    // from the top and bottom edges.
    for (int i = 0; i < 3; ++i) {
        const qreal x = frame.left() + frame.width() * (0.2 + 0.3 * i);
        p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() + frame.height() * 0.15));
        p.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - frame.height() * 0.15));
    }
    p.restore();
}

}  // namespace

QList<AnimatedPictogram> filterClips(const QList<AnimatedPictogram>& clips, const QString& search) {
    const QString needle = search.trimmed();
    // A blank or whitespace-only search returns the list unchanged.
    if (needle.isEmpty()) return clips;
    QList<AnimatedPictogram> found;
    // Plain substring test that counts case, so "Cat" does not find "cat".
    for (const AnimatedPictogram& clip : clips)
        if (clip.word.contains(needle, Qt::CaseSensitive)) found.append(clip);
    return found;
}

// ---------------------------------------------------------------------------------------------------------------
// AnimationClipCell

AnimationClipCell::AnimationClipCell(AnimatedPictogram clip, QImage poster, Qt::LayoutDirection wordDirection,
                                     QWidget* parent)
    : QAbstractButton(parent), clip_(std::move(clip)), poster_(std::move(poster)), wordDirection_(wordDirection) {
    // The object name carries the clip id, e.g. "clip-7", so each cell can be found by name.
    setObjectName(QStringLiteral("clip-%1").arg(clip_.id));
    setCursor(Qt::PointingHandCursor);
    // StrongFocus makes the cell reachable by both Tab and click.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(clip_.word);
    setToolTip(clip_.word);
}

void AnimationClipCell::setSelected(bool selected) {
    // The early return skips a repaint, because refreshSelection calls this on every cell each
    // time values change.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void AnimationClipCell::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pen is inset by half its width so the whole stroke stays inside the widget: a 2 px
    // selected border moves in 1 px on each side.
    const qreal border = selected_ ? 2.0 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? colors.primary : colors.border, border));
    // A pressed cell takes the disabled fill as visual feedback.
    p.setBrush(isDown() ? colors.disabledFill : colors.card);
    p.drawRoundedRect(box, 8, 8);

    // The picture area is inset 4 px and leaves kWordHeight at the bottom for the word.
    const QRectF picture = box.adjusted(4, 4, -4, -4 - kWordHeight);
    // A null poster (missing or unreadable asset) gets the film frame instead.
    if (poster_.isNull()) {
        drawFilm(p, picture, colors.textHint);
    } else {
        // The poster is scaled to fit while keeping its aspect and is centred: a 200x100 poster in
        // an 80x60 area becomes 80x40, 10 px below the area's top.
        const QSizeF fitted = QSizeF(poster_.size()).scaled(picture.size(), Qt::KeepAspectRatio);
        const QRectF target(picture.center().x() - fitted.width() / 2, picture.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, poster_);
    }

    // The play badge sits in the picture's bottom corner on the end side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the badge goes to the picture's left edge; otherwise it goes to
    // the right.
    const QRectF badge(rtl ? picture.left() : picture.right() - kBadge, picture.bottom() - kBadge, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    QColor badgeFill = colors.textPrimary;
    // Alpha 150 of 255 lets the poster show through the badge.
    badgeFill.setAlpha(150);
    p.setBrush(badgeFill);
    p.drawEllipse(badge);
    QPainterPath triangle;
    const QPointF c = badge.center();
    // A triangle 8 px wide and 10 px tall, drawn around the badge centre.
    triangle.moveTo(c.x() - 3, c.y() - 5);
    triangle.lineTo(c.x() + 5, c.y());
    triangle.lineTo(c.x() - 3, c.y() + 5);
    triangle.closeSubpath();
    p.setBrush(colors.surface);
    p.drawPath(triangle);

    // The word sits 2 px above the box's bottom, with 4 px left and right.
    const QRectF wordBox(box.left() + 4, box.bottom() - kWordHeight - 2, box.width() - 8, kWordHeight);
    QFont f = AppTheme::font(TextRole::bodySmall);
    p.setFont(f);
    p.setPen(colors.textPrimary);
    // The word is elided to the box width and then drawn in its own script direction, which can
    // differ from the layout direction the badge follows.
    const QString shown = QFontMetrics(f).elidedText(clip_.word, Qt::ElideRight, int(wordBox.width()));
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(wordDirection_);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(wordBox, shown, option);
}

// ---------------------------------------------------------------------------------------------------------------
// AnimationPanel

AnimationPanel::AnimationPanel(AnimationPanelServices services, AnimationPanelCallbacks callbacks, QWidget* parent)
    : QWidget(parent), services_(services), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("animation-panel"));
    // Page 0 is the loading page and page 1 is the body; setClips switches to page 1.
    stack_ = new QStackedLayout(this);

    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("animation-loading"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(progress_);
    loadingLayout->addStretch(1);
    stack_->addWidget(loading);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("animation-search"));
    search_->setClearButtonEnabled(true);
    // The direction is set before the rebuild, and a rebuild happens on every keystroke.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        followSearchScript();
        rebuildGrid();
    });
    column->addWidget(search_);

    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("animation-empty"));
    empty_->setProperty("tone", QStringLiteral("secondary"));
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);

    gridScroll_ = new QScrollArea;
    gridScroll_->setObjectName(QStringLiteral("animation-grid"));
    gridScroll_->setFixedHeight(kGridHeight);
    gridScroll_->setFrameShape(QFrame::NoFrame);
    gridScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // grid_ is not resized by the scroll area; layoutGrid gives it its width and height.
    gridScroll_->setWidgetResizable(false);
    grid_ = new QWidget;
    gridScroll_->setWidget(grid_);
    // Viewport resizes reach eventFilter, which lays the cells out again for the new width.
    gridScroll_->viewport()->installEventFilter(this);
    column->addWidget(gridScroll_);

    playback_ = new QWidget;
    playback_->setObjectName(QStringLiteral("animation-playback"));
    auto* playbackColumn = new QVBoxLayout(playback_);
    playbackColumn->setContentsMargins(0, 0, 0, 0);
    playbackColumn->setSpacing(6);
    playCaption_ = new QLabel;
    playCaption_->setProperty("textRole", QStringLiteral("titleMedium"));
    // The segment index is turned into its stored value here, so the host only ever sees mode
    // strings.
    playChoice_ = new SegmentedChoice(int(std::size(kPlayValues)), [this](int index) {
        if (callbacks_.onPlayModeChanged) callbacks_.onPlayModeChanged(kPlayValues[index]);
    });
    playChoice_->setObjectName(QStringLiteral("animation-play-mode"));
    lineCaption_ = new QLabel;
    lineCaption_->setProperty("textRole", QStringLiteral("titleMedium"));
    lineChoice_ = new SegmentedChoice(int(std::size(kLineValues)), [this](int index) {
        if (callbacks_.onLineModeChanged) callbacks_.onLineModeChanged(kLineValues[index]);
    });
    lineChoice_->setObjectName(QStringLiteral("animation-line-mode"));
    playbackColumn->addWidget(playCaption_);
    // The segments keep their own width, at the start side. A row of them never widens the column: where the column
    // is narrower than the row, they stand one under the other.
    for (SegmentedChoice* choice : {playChoice_, lineChoice_})
        choice->setSizePolicy(QSizePolicy::Ignored, choice->sizePolicy().verticalPolicy());
    playbackColumn->addWidget(playChoice_, 0, Qt::AlignLeading);
    playbackColumn->addSpacing(6);
    playbackColumn->addWidget(lineCaption_);
    playbackColumn->addWidget(lineChoice_, 0, Qt::AlignLeading);
    // Resizes of the playback block reach eventFilter, which decides whether the segments stack.
    playback_->installEventFilter(this);
    column->addWidget(playback_);
    column->addStretch(1);
    stack_->addWidget(body);

    // retranslate also runs stackChoicesToFit. refreshSelection hides the playback block here
    // because loaded_ is still false.
    retranslate();
    refreshSelection();
    // The returned task is not kept. The QPointer is how the coroutine learns after its await
    // whether the panel still exists.
    auto task = load(QPointer<AnimationPanel>(this), &services_.clips);
    Q_UNUSED(task);
}

AnimationPanel::~AnimationPanel() = default;

// Being static, the coroutine reaches the panel only through self, which is checked after the
// await.
QCoro::Task<void> AnimationPanel::load(QPointer<AnimationPanel> self, AnimatedPictogramSet* set) {
    QList<AnimatedPictogram> clips;
    try {
        auto loading = set->load();
        clips = co_await loading;
    } catch (...) {
        // The set never fails by contract; an unexpected failure leaves the panel empty, as an unreadable list.
        qCWarning(lcBoard) << "[AnimationPanel] reading the clips failed";
        // On failure only the bar hides. The stack stays on the loading page and loaded_ stays
        // false, so rebuildGrid does nothing from then on.
        if (self) self->progress_->hide();
        co_return;
    }
    // If the panel was destroyed while loading, the clips are dropped.
    if (self) self->setClips(std::move(clips));
}

void AnimationPanel::setClips(QList<AnimatedPictogram> clips) {
    clips_ = std::move(clips);
    // loaded_ must be set before rebuildGrid, which returns early without it, and before
    // refreshSelection, which shows the playback block only once loaded.
    loaded_ = true;
    stack_->setCurrentIndex(1);
    rebuildGrid();
    refreshSelection();
    // Emitted only after the grid is built and marked.
    emit clipsLoaded();
}

void AnimationPanel::setValues(const AnimationValues& values) {
    // Nothing is reported back; the values are stored and mirrored only.
    values_ = values;
    refreshSelection();
}

QList<AnimatedPictogram> AnimationPanel::shownClips() const {
    QList<AnimatedPictogram> shown;
    // Read from the cells, so the list follows the current search filter.
    for (const AnimationClipCell* cell : cells_) shown.append(cell->clip());
    return shown;
}

// Returns null before loading or when the search hides that clip.
AnimationClipCell* AnimationPanel::clipCell(int id) const {
    for (AnimationClipCell* cell : cells_)
        if (cell->clip().id == id) return cell;
    return nullptr;
}

QImage AnimationPanel::poster(int id) {
    // A null image is cached too, so a missing poster asset is read only once per id.
    const auto found = posters_.constFind(id);
    if (found != posters_.cend()) return *found;
    QImage image;
    if (const std::optional<QByteArray> bytes = services_.assets.readBytes(animationPosterPath(id)))
        image = QImage::fromData(*bytes);
    posters_.insert(id, image);
    return image;
}

void AnimationPanel::rebuildGrid() {
    // Before the clips arrive there is nothing to build.
    if (!loaded_) return;
    // Deleting the old cells also drops their click connections.
    qDeleteAll(cells_);
    cells_.clear();
    for (const AnimatedPictogram& clip : filterClips(clips_, search_->text())) {
        auto* cell =
            new AnimationClipCell(clip, poster(clip.id), scriptDirectionOf(clip.word, services_.neutral), grid_);
        // The clip is captured by value, so the lambda does not depend on clips_ or on the
        // filtered copy.
        connect(cell, &QAbstractButton::clicked, this, [this, clip] {
            if (callbacks_.onClipSelected) callbacks_.onClipSelected(clip);
        });
        // Children added to an already-visible grid_ stay hidden until shown.
        cell->show();
        cells_.append(cell);
    }
    // The empty label and the grid swap places; they are never shown together.
    const bool none = cells_.isEmpty();
    empty_->setVisible(none);
    gridScroll_->setVisible(!none);
    // The new cells are placed first, then given their selection marks.
    layoutGrid();
    refreshSelection();
}

void AnimationPanel::layoutGrid() {
    const int width = gridScroll_->viewport()->width();
    // A 300 px viewport gives (300 − 3·8)/4 = 69 px wide and 69/0.82 ≈ 84.1 px tall. The floor of
    // 1 keeps sizes positive in a very narrow viewport.
    const double cellWidth = std::max(1.0, (width - kSpacing * (kColumns - 1)) / double(kColumns));
    const double cellHeight = cellWidth / kCellAspect;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cells_.size(); ++i) {
        const int column = i % kColumns;
        const int row = i / kColumns;
        double x = column * (cellWidth + kSpacing);
        // Mirroring puts column 0 on the right: at width 300, x = 300 − 0 − 69 = 231.
        if (rtl) x = width - x - cellWidth;
        cells_[i]->setGeometry(QRectF(x, row * (cellHeight + kSpacing), cellWidth, cellHeight).toRect());
    }
    // Ceiling division: 5 cells fill 2 rows.
    const int rows = (int(cells_.size()) + kColumns - 1) / kColumns;
    // The height includes one trailing spacing per row: 2 rows of 84.1 + 8 give ceil(184.2) = 185.
    // The width matches the viewport, so only vertical scrolling occurs.
    grid_->resize(width, int(std::ceil(std::max(0, rows) * (cellHeight + kSpacing))));
}

void AnimationPanel::refreshSelection() {
    // With no selected id, no cell is marked.
    for (AnimationClipCell* cell : cells_) cell->setSelected(values_.selectedClipId == cell->clip().id);
    // The choices follow the tile's clip in the whole list, so a search that hides its cell keeps them.
    bool known = false;
    // The id is looked up in the full list rather than in the cells, so the block stays visible
    // while a search hides the selected clip.
    if (values_.selectedClipId) {
        for (const AnimatedPictogram& clip : clips_)
            if (clip.id == *values_.selectedClipId) {
                known = true;
                break;
            }
    }
    playback_->setVisible(loaded_ && known);
    // Missing modes show as onTap on the board and onActivate in the reading line.
    const QString play = values_.animationPlayMode.value_or(animation_modes::onTap);
    const QString line = values_.animationLineMode.value_or(animation_modes::onActivate);
    // A stored value matching no entry leaves that segment's previous selection unchanged.
    for (int i = 0; i < int(std::size(kPlayValues)); ++i)
        if (kPlayValues[i] == play) playChoice_->setSelected(i);
    for (int i = 0; i < int(std::size(kLineValues)); ++i)
        if (kLineValues[i] == line) lineChoice_->setSelected(i);
}

void AnimationPanel::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    search_->setPlaceholderText(texts.text(MessageId::lookSearchVideos));
    empty_->setText(texts.text(MessageId::lookNoVideos));
    playCaption_->setText(texts.text(MessageId::lookPlaybackOnBoard));
    lineCaption_->setText(texts.text(MessageId::lookInReadingLine));
    playChoice_->setTexts({texts.text(MessageId::lookPlayOnTap), texts.text(MessageId::lookPlayLoop)});
    lineChoice_->setTexts({texts.text(MessageId::lookPlayLoop), texts.text(MessageId::lookPlayWhenAdded),
                           texts.text(MessageId::lookStillImage)});
    // New texts change segment widths, so stacking is decided again.
    stackChoicesToFit();
}

void AnimationPanel::stackChoicesToFit() {
    for (SegmentedChoice* choice : {playChoice_, lineChoice_}) {
        // Choices whose layout is not a box layout are left as they are.
        auto* row = qobject_cast<QBoxLayout*>(choice->layout());
        if (!row) continue;
        // Sums the segments' preferred widths, without the spacing between them: three 90 px
        // segments need 270 and stack one under the other in a 250 px block.
        int needed = 0;
        for (int i = 0; i < row->count(); ++i)
            if (const QWidget* segment = row->itemAt(i)->widget()) needed += segment->sizeHint().width();
        const QBoxLayout::Direction direction =
            needed <= playback_->width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // The direction is changed only when it differs, which avoids needless relayouts on every
        // resize.
        if (row->direction() != direction) row->setDirection(direction);
    }
}

void AnimationPanel::followSearchScript() {
    // What is typed sets the field's direction; an empty field follows the interface.
    const std::optional<Qt::LayoutDirection> direction = inputDirectionOf(search_->text(), services_.neutral);
    // inputDirectionOf gives no value for empty text, and the field then inherits the direction
    // again.
    if (direction)
        search_->setLayoutDirection(*direction);
    else
        search_->unsetLayoutDirection();
}

void AnimationPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change brings new texts; a direction change mirrors the cells' x positions.
    if (event->type() == QEvent::LocaleChange) retranslate();
    if (event->type() == QEvent::LayoutDirectionChange) layoutGrid();
}

bool AnimationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridScroll_->viewport() && event->type() == QEvent::Resize) layoutGrid();
    if (watched == playback_ && event->type() == QEvent::Resize) stackChoicesToFit();
    // The event is never consumed here; it continues to its target.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
