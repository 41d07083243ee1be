/*
 * Builds the overflow step of the multi-add flow: a status box that says whether the new tiles
 * fit, sliders that grow the planned columns and rows from the board's current size up to the grid
 * maximum, and wrapping cards for the board's existing tiles that toggle a deletion mark. Every
 * control writes straight into MultiAddFlowState through resize or toggleMark, and the widget
 * keeps no copy of the size or the marks. refresh() reads the flow back and updates the status,
 * the labels, the slider tint, the scroll note and each card's mark. It runs once at the end of
 * the constructor and must run again after each flow change for the screen to follow.
 */
#include "presentation/board_edit/multi_add/multi_add_overflow_step.h"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/multi_add_colors.h"
#include "core/utils/text_script.h"
#include "domain/services/grid_placement.h"
#include "presentation/board_edit/multi_add/multi_add_flow_state.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Fixed label width so both sliders start at the same horizontal position; the cap keeps the
// controls from stretching across wide windows.
constexpr int kLabelColumn = 110;
constexpr int kControlsMaxWidth = 420;
constexpr int kCardPhone = 92;
constexpr int kCard = 108;
// Used both between cards in a row and between rows in CardWrap.
constexpr int kCardGap = 8;

// A box with a light tint of its colour and a border of it.
class TintBox : public QWidget {
public:
    using QWidget::QWidget;
    // update() is needed because the colour is only read in paintEvent.
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = color_;
        // The fill takes a low alpha from multi_add_colors while the border keeps the full colour,
        // so the box reads as tinted rather than solid.
        tint.setAlpha(multi_add_colors::statusTintAlpha);
        painter.setPen(QPen(color_, 1.5));
        painter.setBrush(tint);
        // Inset by one pixel so the 1.5-pixel pen is not clipped at the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    QColor color_;
};

// An existing tile that can be marked for deletion.
class DeleteCard : public QWidget {
public:
    DeleteCard(TilePictureServices pictures, const TileEntity& tile, int width, std::function<void()> onTap,
               QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("deleteCard"));
        setFixedWidth(width);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(2);
        auto* thumb = new MultiAddThumbnail(pictures,
                                            {.imagePath = tile.imagePath,
                                             .imageSource = tile.imageSource,
                                             .tovakaId = tile.tovakaId,
                                             .arasaacId = tile.arasaacId},
                                            this);
        // The thumbnail gets the card width minus 40 pixels as its height, leaving room for the
        // word and the margins; a 108-pixel card gets a 68-pixel picture.
        thumb->setFixedHeight(width - 40);
        column->addWidget(thumb);
        word_ = new QLabel(this);
        word_->setTextFormat(Qt::PlainText);
        word_->setProperty("textRole", QStringLiteral("bodySmall"));
        word_->setAlignment(Qt::AlignCenter);
        // Latin or other text runs left to right and any other detected script runs right to left,
        // so Hebrew and Arabic words align correctly.
        word_->setLayoutDirection(detectScript(tile.wordHebrew) == TextScript::latinOrOther ? Qt::LeftToRight
                                                                                            : Qt::RightToLeft);
        // Elided to the width minus the 4-pixel margins on each side.
        word_->setText(word_->fontMetrics().elidedText(tile.wordHebrew, Qt::ElideRight, width - 8));
        column->addWidget(word_);
        const AppPalette& colors = AppPaletteContext::colors(parent);
        badge_ = new CornerBadge(pictures.icons.icon(QStringLiteral("delete"), colors.onPrimary), colors.error, this);
        // Clicks on the badge pass through to the card, so tapping the badge still toggles the
        // mark.
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge_->setFixedSize(20, 20);
        // Sets the unmarked font, colour and badge state, so it must come after word_ and badge_
        // exist.
        setMarked(false);
    }

    // Marking strikes out the word, turns it to the error colour, shows the badge and exposes the
    // state as the "marked" property; the frame is repainted through update().
    void setMarked(bool marked) {
        marked_ = marked;
        badge_->setVisible(marked);
        QFont font = word_->font();
        font.setStrikeOut(marked);
        word_->setFont(font);
        QPalette palette = word_->palette();
        palette.setColor(QPalette::WindowText,
                         marked ? AppPaletteContext::colors(this).error : AppPaletteContext::colors(this).textPrimary);
        word_->setPalette(palette);
        setProperty("marked", marked);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        // A marked card gets a 3-pixel error border over an error tint; the rectangle is inset by
        // half the line width (1.5 pixels for 3) so the stroke stays inside the widget.
        const int line = marked_ ? 3 : 1;
        QColor fill = colors.card;
        if (marked_) {
            fill = colors.error;
            fill.setAlpha(multi_add_colors::markedTintAlpha);
        }
        painter.setPen(QPen(marked_ ? colors.error : colors.border, line));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(line / 2.0, line / 2.0, -line / 2.0, -line / 2.0), 10, 10);
    }
    // The tap fires on a left-button release inside the card, so pressing and dragging off the
    // card does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    QLabel* word_;
    CornerBadge* badge_;
    bool marked_ = false;
};

// The minimum is the board's current size, so the slider can only grow the grid; single and page
// steps of 1 move one column or row per key press or track click.
QSlider* growSlider(int minimum, int maximum, int value, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(value);
    return slider;
}

// A flow of fixed-width cards that wraps onto new rows.
class CardWrap : public QWidget {
public:
    // The cards sit in no layout: place() sets each one's geometry by hand, and add() only records
    // the card.
    CardWrap(int cardWidth, QWidget* parent) : QWidget(parent), cardWidth_(cardWidth) {}
    void add(QWidget* card) { cards_.append(card); }
    bool hasHeightForWidth() const override { return true; }
    // With heightForWidth the scroll content's layout gives the wrap exactly the height of its
    // wrapped rows.
    int heightForWidth(int width) const override { return place(width, false); }
    // The preferred height is the one for four cards per row.
    QSize sizeHint() const override { return {cardWidth_ * 4, place(cardWidth_ * 4 + kCardGap * 3, false)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int place(int width, bool apply) const {
        // n cards need n widths plus n−1 gaps, hence the extra gap on top; e.g. width 350 with
        // 108-pixel cards gives 358 / 116 = 3 per row. At least one card per row is placed even
        // when the width is narrower than a card.
        const int perRow = std::max(1, (width + kCardGap) / (cardWidth_ + kCardGap));
        int y = 0;
        int rowHeight = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < cards_.size(); ++i) {
            const int column = i % perRow;
            // Each new row starts below the tallest card of the previous row plus one gap.
            if (column == 0 && i > 0) {
                y += rowHeight + kCardGap;
                rowHeight = 0;
            }
            QWidget* card = cards_[i];
            const int h = card->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
            if (apply) {
                const int x = column * (cardWidth_ + kCardGap);
                // Right to left mirrors x, so the first card sits at the right edge.
                card->setGeometry(rtl ? width - x - cardWidth_ : x, y, cardWidth_, h);
            }
        }
        // Total height of all rows, or 0 when there are no cards.
        return cards_.isEmpty() ? 0 : y + rowHeight;
    }

    int cardWidth_;
    QList<QWidget*> cards_;
};

}  // namespace

MultiAddOverflowStep::MultiAddOverflowStep(TilePictureServices pictures, MultiAddFlowState& flow, QWidget* parent)
    : QWidget(parent), pictures_(pictures), flow_(flow) {
    setObjectName(QStringLiteral("multiAddOverflowStep"));
    const AppLocalizations& texts = AppLocalizations::of(parent);
    const bool phone = ResponsiveContext(parent).isPhone();
    const int margin = phone ? 12 : 16;
    const MultiAddInput& input = flow_.input();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the content follows the scroll area's width, so the card wrap
    // recomputes its rows on resize.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(16);

    statusBox_ = new TintBox(content);
    statusBox_->setObjectName(QStringLiteral("multiAddStatus"));
    auto* statusRow = new QHBoxLayout(statusBox_);
    statusRow->setContentsMargins(14, 12, 14, 12);
    statusIcon_ = new QLabel(statusBox_);
    statusRow->addWidget(statusIcon_);
    status_ = new QLabel(statusBox_);
    status_->setObjectName(QStringLiteral("multiAddStatusText"));
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    statusRow->addWidget(status_, 1);
    column->addWidget(statusBox_);

    auto* controls = new QWidget(content);
    controls->setMaximumWidth(kControlsMaxWidth);
    controls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // A slider appears only for a dimension below the maximum; row counts the sliders placed so
    // they stack.
    if (input.columns < GridPlacement::maxColumns) {
        columnsLabel_ = new QLabel(controls);
        columnsLabel_->setFixedWidth(kLabelColumn);
        // The value is the flow's planned size, which may already be larger from an earlier visit
        // to this step.
        columns_ = growSlider(input.columns, GridPlacement::maxColumns, flow_.targetColumns(), controls);
        columns_->setObjectName(QStringLiteral("multiAddColumns"));
        // The slider changes only one dimension and keeps the flow's other one; the screen follows
        // through refresh(), not here.
        connect(columns_, &QSlider::valueChanged, this, [this](int value) { flow_.resize(value, flow_.targetRows()); });
        grid->addWidget(columnsLabel_, row, 0);
        grid->addWidget(columns_, row++, 1);
    }
    if (input.rows < GridPlacement::maxRows) {
        rowsLabel_ = new QLabel(controls);
        rowsLabel_->setFixedWidth(kLabelColumn);
        rows_ = growSlider(input.rows, GridPlacement::maxRows, flow_.targetRows(), controls);
        rows_->setObjectName(QStringLiteral("multiAddRows"));
        connect(rows_, &QSlider::valueChanged, this, [this](int value) { flow_.resize(flow_.targetColumns(), value); });
        grid->addWidget(rowsLabel_, row, 0);
        grid->addWidget(rows_, row++, 1);
    }
    // No slider was placed, so both dimensions are at the maximum and a note stands in for the
    // controls.
    if (row == 0) {
        auto* full = new QLabel(texts.text(MessageId::multiAddMaxSize), controls);
        full->setObjectName(QStringLiteral("multiAddMaxSize"));
        full->setWordWrap(true);
        grid->addWidget(full, 0, 0);
    }
    grid->setColumnStretch(1, 1);
    // As wide as the room allows up to the cap, standing at the start side.
    auto* controlsRow = new QHBoxLayout();
    controlsRow->addWidget(controls, 1);
    controlsRow->addStretch(0);
    column->addLayout(controlsRow);

    scrollNote_ = new QLabel(texts.text(MessageId::multiAddScrollNote), content);
    scrollNote_->setObjectName(QStringLiteral("multiAddScrollNote"));
    scrollNote_->setProperty("textRole", QStringLiteral("bodySmall"));
    column->addWidget(scrollNote_);

    // Dynamic-row tiles get no delete card.
    std::vector<TileEntity> listed;
    for (const TileEntity& tile : input.existingTiles) {
        if (!tile.isDynamicRow) listed.push_back(tile);
    }
    // Without listed tiles markedCount_ stays null, which refresh() checks.
    if (!listed.empty()) {
        auto* header = new QHBoxLayout();
        auto* title = new QLabel(texts.text(MessageId::multiAddDeleteExisting), content);
        title->setFont(bold);
        header->addWidget(title, 1);
        markedCount_ = new QLabel(content);
        markedCount_->setObjectName(QStringLiteral("multiAddMarkedCount"));
        markedCount_->setFont(bold);
        markedCount_->setProperty("tone", QStringLiteral("error"));
        header->addWidget(markedCount_);
        column->addLayout(header);
        const int cardWidth = phone ? kCardPhone : kCard;
        auto* wrap = new CardWrap(cardWidth, content);
        // The guarded pointer makes a tap that arrives after this step is gone do nothing.
        QPointer<MultiAddOverflowStep> self(this);
        for (const TileEntity& tile : listed) {
            const QString id = tile.id;
            auto* card = new DeleteCard(
                pictures_, tile, cardWidth,
                [self, id] {
                    if (self) self->flow_.toggleMark(id);
                },
                wrap);
            wrap->add(card);
            // Keyed by tile id so refresh() can match each card with the flow's deleted ids.
            cards_.insert(id, card);
        }
        column->addWidget(wrap);
    }
    column->addStretch(1);
    refresh();
}

void MultiAddOverflowStep::refresh() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const int overflow = flow_.overflow();
    // Zero overflow shows the fits colour, anything else the error colour; the same tone drives
    // the text, icon, box and slider tint.
    const QColor tone = overflow == 0 ? QColor::fromRgb(multi_add_colors::fits) : colors.error;
    const QString text = overflow == 0 ? texts.text(MessageId::multiAddEverythingFits)
                                       : texts.plural(PluralMessageId::multiAddTilesDontFit, overflow);
    // Compared before setText so accessibility is told of a name change only when the text really
    // changes, not on every slider move.
    const bool changed = status_->text() != text;
    status_->setText(text);
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, tone);
    status_->setPalette(palette);
    statusIcon_->setPixmap(pictures_.icons.pixmap(
        overflow == 0 ? QStringLiteral("check_circle") : QStringLiteral("error"), tone, 24, devicePixelRatioF()));
    // The cast holds because the constructor always creates statusBox_ as a TintBox.
    static_cast<TintBox*>(statusBox_)->setColor(tone);
    if (changed) {
        QAccessibleEvent event(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // The filled part of each slider takes the status tone, turning to the fits colour once the
    // planned size is big enough.
    const QString sliderStyle = QStringLiteral("QSlider::sub-page:horizontal { background: %1; }").arg(tone.name());
    if (columns_ != nullptr) {
        columnsLabel_->setText(texts.text(MessageId::multiAddColumns, {QString::number(flow_.targetColumns())}));
        columns_->setStyleSheet(sliderStyle);
    }
    if (rows_ != nullptr) {
        rowsLabel_->setText(texts.text(MessageId::multiAddRows, {QString::number(flow_.targetRows())}));
        rows_->setStyleSheet(sliderStyle);
    }
    // The note shows once the planned columns exceed the visible ones, e.g. 6 visible columns and
    // a target of 8.
    scrollNote_->setVisible(flow_.input().visibleColumns < flow_.targetColumns());
    const int marked = int(flow_.deletedIds().size());
    if (markedCount_ != nullptr) {
        markedCount_->setVisible(marked > 0);
        markedCount_->setText(QString::number(marked));
    }
    for (auto it = cards_.begin(); it != cards_.end(); ++it) {
        // Each card's mark is set from whether its id is in the flow's deleted ids; a card that is
        // gone yields null and is skipped.
        if (auto* card = static_cast<DeleteCard*>(it.value().data()))
            card->setMarked(flow_.deletedIds().contains(it.key()));
    }
}

}  // namespace tovaka
