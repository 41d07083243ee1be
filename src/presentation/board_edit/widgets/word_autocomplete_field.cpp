/*
 * Keeps a line edit and a shared TextController in step, and turns each controller change into an
 * asynchronous catalog search whose answer appears as a floating list of words. The list is
 * parented to an ancestor host rather than to the field, so it can reach past the field's
 * siblings; placeList keeps it under or above the field. A request counter drops answers that
 * belong to older text, and choosing a word writes it back through the controller before calling
 * onSuggestion_. An application-wide event filter is installed while the edit has focus or a list
 * is open; it moves the list with the field and commits when a press lands outside both.
 */
#include "presentation/board_edit/widgets/word_autocomplete_field.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>

#include "core/theme/app_palette_context.h"
#include "core/theme/category_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/window_overlay.h"

namespace tovaka {

namespace {

// Side of the category dot in logical pixels; also the icon size of the list, so the dot is drawn
// unscaled.
constexpr int kDotSize = 10;
// Height of each suggestion row; the list is rows times this plus 4 for its border, e.g. 3 hits
// give 124 pixels unless maxListHeight is lower.
constexpr int kRowHeight = 40;

// The pixmap is allocated at device pixels and tagged with the ratio, so at a ratio of 2 it holds
// 20x20 pixels but is laid out as 10x10.
QPixmap categoryDot(const QColor& color, qreal dpr) {
    QPixmap dot(QSize(kDotSize, kDotSize) * dpr);
    dot.setDevicePixelRatio(dpr);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, kDotSize, kDotSize));
    return dot;
}

}  // namespace

// Emits only on a real change, so setting the same text twice starts no second search.
void TextController::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
}

WordAutocompleteField::WordAutocompleteField(TextController& controller, AacImageProvider& catalog,
                                             const CategoryColors& colors, const NeutralTextLanguage* neutralText,
                                             Options options, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      catalog_(catalog),
      colors_(colors),
      neutralText_(neutralText),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("word-autocomplete-field"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("word-autocomplete-edit"));
    edit_->setPlaceholderText(options_.hint);
    edit_->setText(controller_.text());
    edit_->setMinimumHeight(48);
    QFont font = edit_->font();
    font.setPixelSize(22);
    edit_->setFont(font);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    busyIndicator_ = new QProgressBar(this);
    busyIndicator_->setObjectName(QStringLiteral("word-autocomplete-busy"));
    busyIndicator_->setRange(0, 0);
    busyIndicator_->setTextVisible(false);
    busyIndicator_->setFixedSize(24, 6);
    busyIndicator_->hide();
    row->addWidget(busyIndicator_);

    // syncing_ stops the text set from the controller below from being written back into the
    // controller.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (syncing_) return;
        controller_.setText(text);
    });
    // Both typing and changes made elsewhere arrive here; a search starts only while listening_,
    // which chooseSuggestion turns off so the chosen word does not search again.
    connect(&controller_, &TextController::textChanged, this, [this](const QString& text) {
        if (edit_->text() != text) {
            syncing_ = true;
            edit_->setText(text);
            syncing_ = false;
        }
        followDirection();
        if (listening_) onWordChanged(text);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { commit(true); });
    followDirection();
}

// The list belongs to the host widget, not to this field, so it would outlive the field unless
// deleted here.
WordAutocompleteField::~WordAutocompleteField() {
    qApp->removeEventFilter(this);
    if (list_) list_->deleteLater();
}

QWidget* WordAutocompleteField::suggestionList() const { return list_ && list_->isVisible() ? list_.data() : nullptr; }

// With a neutral-text language the edit's direction follows the script of the current text; when
// none can be told, the field's own direction is used.
void WordAutocompleteField::followDirection() {
    const NeutralTextLanguage* neutral = neutralText_;
    if (!neutral) {
        edit_->setLayoutDirection(layoutDirection());
        return;
    }
    const std::optional<Qt::LayoutDirection> direction = inputDirectionOf(controller_.text(), *neutral);
    edit_->setLayoutDirection(direction.value_or(layoutDirection()));
}

// The counter is raised even for text that is too short, so a search still under way is discarded;
// e.g. with minLength 2, typing "a" hides the busy bar and any list.
void WordAutocompleteField::onWordChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    ++request_;
    if (trimmed.size() < options_.minLength) {
        busy_ = false;
        busyIndicator_->hide();
        suggestions_.clear();
        dismissSuggestions();
        return;
    }
    busy_ = true;
    busyIndicator_->show();
    // Watches presses outside the field during the search, so a list that opens later can still be
    // dismissed.
    if (edit_->hasFocus()) qApp->installEventFilter(this);
    ++searches_;
    // The task is not awaited; the coroutine runs on by itself, and the QPointer lets it notice
    // that the field was destroyed.
    auto task = search(QPointer<WordAutocompleteField>(this), &catalog_, request_, trimmed);
    Q_UNUSED(task);
}

QCoro::Task<> WordAutocompleteField::search(QPointer<WordAutocompleteField> self, AacImageProvider* catalog,
                                            int request, QString query) {
    QList<ImageSuggestion> hits;
    // A failed search leaves hits empty, which still clears the busy state and removes any list
    // shown.
    try {
        auto lookup = catalog->searchImages(query);
        hits = co_await lookup;
    } catch (...) {
        qCWarning(lcCatalog) << "[WordAutocomplete] search failed:" << describeError(std::current_exception());
    }
    // Only the answer to the latest request is used; an older one may finish after a newer one.
    if (!self || self->request_ != request) co_return;
    // E.g. maxSuggestions 5 with 8 hits keeps the first 5.
    if (hits.size() > self->options_.maxSuggestions) hits = hits.mid(0, self->options_.maxSuggestions);
    self->suggestions_ = std::move(hits);
    self->busy_ = false;
    self->busyIndicator_->hide();
    self->showSuggestions();
}

QWidget* WordAutocompleteField::overlayHost() const {
    // The nearest in-window modal layer that holds the field, so that the layer counts the list as its own;
    // else the topmost ancestor inside the window, so that the list may reach over every sibling of the field.
    QWidget* host = const_cast<WordAutocompleteField*>(this);
    while (host->parentWidget() && !host->parentWidget()->isWindow()) {
        host = host->parentWidget();
        if (qobject_cast<WindowOverlay*>(host)) return host;
    }
    // Reached when the field's parent is a window, or there is none; with no parent the field
    // itself is returned and showSuggestions gives up.
    if (host == this && parentWidget()) host = parentWidget();
    return host;
}

void WordAutocompleteField::showSuggestions() {
    dismissSuggestions();
    if (suggestions_.isEmpty() || !isVisible()) return;
    QWidget* host = overlayHost();
    if (!host || host == this) return;

    const QPoint top = mapTo(host, QPoint(0, 0));
    const int fieldTop = top.y();
    const int fieldBottom = fieldTop + height();
    const int below = host->height() - fieldBottom;
    // Opens above only when the room below is under flipRoom and the room above exceeds it; e.g.
    // with flipRoom 200, 120 pixels below and 300 above open it above.
    opensAbove_ = below < flipRoom && fieldTop > flipRoom;

    auto* list = new QListWidget(host);
    list->setObjectName(QStringLiteral("word-autocomplete-list"));
    list->setFocusPolicy(Qt::NoFocus);
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(kDotSize, kDotSize));
    const AppPalette& palette = AppPaletteContext::colors(this);
    list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 8px; background: %2; }")
                            .arg(palette.border.name(), palette.card.name()));
    const qreal dpr = devicePixelRatioF();
    for (const ImageSuggestion& hit : std::as_const(suggestions_)) {
        auto* item = new QListWidgetItem(hit.word, list);
        item->setSizeHint(QSize(0, kRowHeight));
        if (hit.wordCategory) {
            // A category the parser does not know is coloured as a noun, the fallback passed here.
            const WordCategory category = parseWordCategory(hit.wordCategory, WordCategory::noun);
            item->setIcon(QIcon(categoryDot(colors_.forCategory(category).background, dpr)));
        }
        const Qt::LayoutDirection direction =
            neutralText_ ? scriptDirectionOf(hit.word, *neutralText_) : layoutDirection();
        // Each word at the side its own script starts from, whatever the list's direction: a plain right in a
        // right-to-left list would mean its left.
        item->setTextAlignment(Qt::AlignVCenter | Qt::AlignAbsolute |
                               (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
    connect(list, &QListWidget::itemClicked, this,
            [this, list](QListWidgetItem* item) { chooseSuggestion(list->row(item)); });
    // The list takes the field's width; only its height depends on the number of hits.
    list->resize(width(), std::min<int>(maxListHeight, int(suggestions_.size()) * kRowHeight + 4));
    list_ = list;
    // Placing may leave the list hidden when the field is scrolled out of view.
    placeList();
    list->raise();
    // Also how the list follows the field: the moves and resizes of the field and its ancestors pass through here.
    qApp->installEventFilter(this);
    watchScrollAreas();
}

void WordAutocompleteField::placeList() {
    if (!list_) return;
    QWidget* host = list_->parentWidget();
    if (!host || (host != this && !host->isAncestorOf(this))) return;
    // The part of the field that its ancestors leave in view: none once a scroll area has taken it out of sight.
    QRect visible = rect();
    // Each step moves the rectangle into the parent's coordinates and clips it to the parent, so
    // it ends as the visible part in host coordinates.
    for (QWidget* w = this; w != host; w = w->parentWidget()) {
        visible.translate(w->pos());
        visible &= w->parentWidget()->rect();
    }
    if (visible.isEmpty() || !isVisible()) {
        list_->hide();
        return;
    }
    const QPoint top = mapTo(host, QPoint(0, 0));
    const int height = list_->height();
    // listGap separates the list from the field on whichever side it opens.
    const int y = opensAbove_ ? top.y() - listGap - height : top.y() + this->height() + listGap;
    list_->setGeometry(top.x(), y, width(), height);
    if (!list_->isVisible()) {
        list_->show();
        list_->raise();
    }
}

// Only the nearest scroll area is watched; the connections use the list as context, so they end
// when the list is deleted.
void WordAutocompleteField::watchScrollAreas() {
    if (!options_.dismissOnScroll) return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
        if (!area) continue;
        for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, list_.data(), [this] { dismissSuggestions(); });
        break;
    }
}

// list_ is cleared before hiding so that events raised during the hide see no list; the filter
// stays while the edit has focus, as outside presses must still commit.
void WordAutocompleteField::dismissSuggestions() {
    if (!list_) return;
    QListWidget* list = list_;
    list_ = nullptr;
    list->hide();
    list->deleteLater();
    if (!edit_->hasFocus()) qApp->removeEventFilter(this);
}

// The request bump and the cleared list come before setText, and listening_ is off during it, so
// the chosen word neither reopens the list nor starts a search.
void WordAutocompleteField::chooseSuggestion(int index) {
    if (index < 0 || index >= suggestions_.size()) return;
    const ImageSuggestion hit = suggestions_.at(index);
    listening_ = false;
    ++request_;  // an answer still under way belongs to the old text
    busy_ = false;
    busyIndicator_->hide();
    controller_.setText(hit.word);
    suggestions_.clear();
    dismissSuggestions();
    const std::optional<WordCategory> category =
        hit.wordCategory ? std::optional(parseWordCategory(hit.wordCategory, WordCategory::noun)) : std::nullopt;
    if (onSuggestion_) onSuggestion_(hit, category);
    listening_ = true;
}

// Called on Enter (submitted) and on tab focus changes or outside presses (not submitted); only
// Enter reaches onSubmit_.
void WordAutocompleteField::commit(bool submitted) {
    dismissSuggestions();
    if (onCommit_) onCommit_();
    if (submitted && onSubmit_) onSubmit_(controller_.text());
}

void WordAutocompleteField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (options_.autofocus) edit_->setFocus(Qt::OtherFocusReason);
}

// The edit's own events manage focus; every other event is from the application-wide filter.
bool WordAutocompleteField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            qApp->installEventFilter(this);
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Taps are handled below; a popup or another window taking focus is no commit.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) commit(false);
            // While a list is open the filter stays, since it still has to follow moves and catch
            // outside presses.
            if (!list_) qApp->removeEventFilter(this);
        } else if (event->type() == QEvent::Hide) {
            dismissSuggestions();
        }
        return QWidget::eventFilter(watched, event);
    }
    // A move or resize of the field or any ancestor shifts the field within the host, so the list
    // is placed again.
    if (list_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        auto* moved = static_cast<QWidget*>(watched);
        if (moved == this || moved->isAncestorOf(this)) placeList();
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // By where the press is, not by who receives it: a press the list leaves unhandled travels on to its
        // parents, and is still a press on the list.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const bool inField = rect().contains(mapFromGlobal(global));
        const bool inList = list_ && list_->isVisible() && list_->rect().contains(list_->mapFromGlobal(global));
        // Presses outside do nothing when neither the edit has focus nor a list is open, so an
        // idle field does not commit.
        if (!inField && !inList && (edit_->hasFocus() || list_)) {
            qApp->removeEventFilter(this);
            commit(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
