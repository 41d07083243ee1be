/*
 * Lays out and runs the home screen's folder dialogs. WrapLayout flows items into lines and can
 * put each line against its start or end side. CollectionColorChoices builds one checkable button
 * per listed colour, plus an optional no-colour button, and reports clicks through `chosen`.
 * showFolderDetails keeps the name and colour in shared state that its connections update, waits
 * for the dialog to close, and returns the trimmed name and colour only on accept.
 * showAddBoardsToFolder filters the candidates, lets AddBoardsDialog track the ticked ids and the
 * search query, and on accept asks the repository to move the ticked boards into the folder.
 */
#include "presentation/home/folder_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/collection_style.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

// --- WrapLayout ---

WrapLayout::WrapLayout(QWidget* parent, int spacing, Qt::Alignment alignment)
    : QLayout(parent), spacing_(spacing), alignment_(alignment) {
    // Zero margins let arrange use the whole rect it is given.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt removes each item from items_, so the loop ends when the list is empty and takeAt returns
// nullptr.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// Items are laid out in the order they are added.
void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
    // An out-of-range index returns nullptr, which is what ends the destructor's loop.
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // The same pass that measures also places the items, so both follow the same line breaks.
    arrange(rect, true);
}

// Measures everything on a single line. For example, two visible items 40 wide with spacing 8 give
// a width of 88 and the height of the taller item.
QSize WrapLayout::sizeHint() const {
    QSize size(0, 0);
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        size.setWidth(size.width() + hint.width() + (shown++ > 0 ? spacing_ : 0));
        size.setHeight(std::max(size.height(), hint.height()));
    }
    return size;
}

// Takes the widest and tallest single item, because any item can stand alone on its own line.
QSize WrapLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    return size;
}

// Returns the height the items need at rect's width. With apply false it only measures and moves
// nothing.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
    // Lines first, then each line placed from the start side or against the end side.
    struct Line {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    // Starts with one empty line, so the first item never opens a new line.
    QList<Line> lines(1);
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        Line& line = lines.last();
        const int needed = line.items.isEmpty() ? hint.width() : line.width + spacing_ + hint.width();
        // An item breaks to a new line only when the current line already has items and the item
        // would overflow. An item wider than the rect therefore sits alone on its line. For
        // example, at width 100 with spacing 8, items 40, 40 and 40 need 40, 88 and 136, so the
        // third starts line two.
        if (!line.items.isEmpty() && needed > rect.width()) {
            lines.append(Line{{item}, hint.width(), hint.height()});
            continue;
        }
        line.items.append(item);
        line.width = needed;
        line.height = std::max(line.height, hint.height());
    }
    // Right-to-left mirroring follows the parent's direction; Qt::AlignTrailing and Qt::AlignRight
    // both push the lines to the end side.
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const bool atEnd = alignment_.testFlag(Qt::AlignTrailing) || alignment_.testFlag(Qt::AlignRight);
    int y = rect.top();
    for (const Line& line : lines) {
        if (line.items.isEmpty()) continue;
        if (apply) {
            // x is measured from the start side; an end-aligned line starts where its width just
            // reaches the far edge.
            int x = atEnd ? rect.width() - line.width : 0;
            for (QLayoutItem* item : line.items) {
                const QSize hint = item->sizeHint();
                // In right-to-left the position is mirrored, so a start-aligned line lands on the
                // right and an end-aligned line lands on the left.
                const int left = rtl ? rect.width() - x - hint.width() : x;
                item->setGeometry(
                    QRect(rect.left() + left, y + (line.height - hint.height()) / 2, hint.width(), hint.height()));
                x += hint.width() + spacing_;
            }
        }
        y += line.height + spacing_;
    }
    return std::max(0, y - rect.top() - spacing_);
}

// --- colours ---

QString collectionColorName(const AppLocalizations& l10n, CollectionColor color) {
    switch (color) {
        case CollectionColor::green:
            return l10n.colorGreen();
        case CollectionColor::blue:
            return l10n.colorBlue();
        case CollectionColor::turquoise:
            return l10n.colorTurquoise();
        case CollectionColor::orange:
            return l10n.colorOrange();
        case CollectionColor::pink:
            return l10n.colorPink();
        case CollectionColor::red:
            return l10n.colorRed();
        case CollectionColor::brown:
            return l10n.colorBrown();
        case CollectionColor::charcoal:
            return l10n.colorCharcoal();
    }
    // Reached only for a value outside the listed cases, which gets an empty name.
    return {};
}

namespace {

// One colour: a rounded square, with a check mark while selected.
class ColorSwatch : public QAbstractButton {
public:
    ColorSwatch(QColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        // Checkable, so setSelected can show the tick.
        setCheckable(true);
        setFixedSize(CollectionColorChoices::swatchSize, CollectionColorChoices::swatchSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // The fill always shows; the tick below is drawn only while the swatch is checked.
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        if (!isChecked()) return;
        QPen pen(AppPaletteContext::colors(this).onPrimary, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // The tick points are fractions of the width, so the mark scales with swatchSize. The
        // fixed size keeps the swatch square.
        const qreal s = width();
        QPainterPath tick;
        tick.moveTo(s * 0.28, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.67);
        tick.lineTo(s * 0.72, s * 0.36);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }

private:
    QColor color_;
};

QLabel* titleLabel(const QString& text, QWidget* parent) {
    auto* title = new QLabel(parent);
    title->setObjectName(QStringLiteral("dialogTitle"));
    // A title may carry a folder's name: names are the users' words, never markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(text);
    title->setWordWrap(true);
    QFont font = title->font();
    // Titles use a fixed 20 px demi-bold font.
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

}  // namespace

CollectionColorChoices::CollectionColorChoices(bool allowNone, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("collectionColorChoices"));
    auto* layout = new WrapLayout(this, 8);
    // Takes the localizations from the parent when there is one, or else from this widget.
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent : this);
    if (allowNone) {
        auto* none = new QPushButton(l10n.colorNoBorder(), this);
        none->setObjectName(QStringLiteral("collection-color-none"));
        none->setCheckable(true);
        // An empty colorText marks the no-colour button; setSelected checks it exactly when
        // nothing is selected.
        none->setProperty("colorText", QString());
        connect(none, &QPushButton::clicked, this, [this] { emit chosen(std::nullopt); });
        layout->addWidget(none);
        buttons_.append(none);
    }
    for (const CollectionColorValue& value : kCollectionColors) {
        // The same text is the value emitted and the value setSelected compares against. The
        // object name drops its first character.
        const QString text = CollectionStyle::hex(QColor::fromRgb(value.rgb));
        auto* swatch = new ColorSwatch(QColor::fromRgb(value.rgb), this);
        swatch->setObjectName(QStringLiteral("collection-color-") + text.mid(1));
        const QString name = collectionColorName(l10n, value.name);
        swatch->setToolTip(name);
        swatch->setAccessibleName(name);
        swatch->setProperty("colorText", text);
        connect(swatch, &QAbstractButton::clicked, this, [this, text] { emit chosen(text); });
        layout->addWidget(swatch);
        buttons_.append(swatch);
    }
    // Starts with nothing selected, so only the no-colour button, if present, is checked.
    setSelected(std::nullopt);
}

// Sets only the checked states and emits nothing, so a handler of `chosen` can call it without
// looping.
void CollectionColorChoices::setSelected(std::optional<QString> selected) {
    selected_ = std::move(selected);
    for (QAbstractButton* button : std::as_const(buttons_)) {
        const QString text = button->property("colorText").toString();
        // Exact text only: a lower-case spelling of a listed colour selects nothing.
        button->setChecked(text.isEmpty() ? !selected_ : selected_ && *selected_ == text);
    }
}

// --- folder details ---

QCoro::Task<std::optional<FolderDetails>> showFolderDetails(QWidget* parent, std::optional<BoardEntity> folder) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    // The title asks for name and colour when editing an existing folder, and for a new folder
    // otherwise.
    QDialog* dialog = createScreenDialog(parent, QStringLiteral("folderDetailsDialog"),
                                         folder ? l10n.folderNameAndColor() : l10n.collectionCreateFolder());

    // Shared with the connections, which live as long as the dialog: this frame may be gone first.
    auto state = std::make_shared<FolderDetails>(FolderDetails{
        .name = folder ? folder->name : QString(),
        .color = folder && folder->folderColor ? *folder->folderColor
                                               : CollectionStyle::hex(QColor::fromRgb(kDefaultFolderColor)),
    });

    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(titleLabel(dialog->windowTitle(), dialog));
    // A name field and eight swatches fit any window; a scroll area here only hid the field's start behind its
    // bar when the swatches wrapped.
    auto* content = new QWidget(dialog);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = new QLabel(l10n.folderNameLabel(), content);
    auto* name = new QLineEdit(state->name, content);
    name->setObjectName(QStringLiteral("folderNameField"));
    // Names are capped at 200 characters.
    name->setMaxLength(200);
    nameLabel->setBuddy(name);
    auto* colorHeading = new QLabel(l10n.folderColorHeading(), content);
    // No no-colour button here, so a folder always keeps a colour.
    auto* choices = new CollectionColorChoices(false, content);
    choices->setSelected(state->color);
    column->addWidget(nameLabel);
    column->addWidget(name);
    column->addSpacing(12);
    column->addWidget(colorHeading);
    column->addWidget(choices);
    // The stretch keeps the fields at the top when the dialog is taller than its content.
    column->addStretch();
    outer->addWidget(content, 1);

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("folderDetailsCancel"));
    QPushButton* save = buttons->addButton(l10n.commonSave(), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("folderDetailsSave"));
    save->setDefault(true);
    outer->addWidget(buttons);

    // Save is enabled only when the name has text other than spaces; "   " keeps it disabled.
    const auto updateSave = [save, state] { save->setEnabled(!state->name.trimmed().isEmpty()); };
    updateSave();
    QObject::connect(name, &QLineEdit::textChanged, dialog, [state, updateSave](const QString& text) {
        state->name = text;
        updateSave();
    });
    QObject::connect(choices, &CollectionColorChoices::chosen, dialog,
                     [state, choices](const std::optional<QString>& color) {
                         // A missing colour is ignored. Calling setSelected again unchecks the
                         // other swatches and re-checks a selected swatch, since clicking a
                         // checked button would otherwise uncheck it.
                         if (!color) return;
                         state->color = *color;
                         choices->setSelected(*color);
                     });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, state] {
        // Rechecks the name, so the dialog never closes as accepted with an empty name.
        if (!state->name.trimmed().isEmpty()) dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog is at least 440 wide, and its height follows the layout's height for that width
    // when the layout reports one.
    const int width = std::max(dialog->sizeHint().width(), 440);
    dialog->resize(width, outer->hasHeightForWidth() ? outer->totalHeightForWidth(width) : dialog->sizeHint().height());
    name->setFocus();

    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    if (!accepted) co_return std::nullopt;
    // The name is trimmed; the colour is the last one chosen, or the starting colour.
    co_return FolderDetails{.name = state->name.trimmed(), .color = state->color};
}

// --- add boards ---

BoardList addBoardCandidates(const BoardEntity& folder, const BoardList& boards) {
    BoardList candidates;
    for (const BoardPtr& board : boards) {
        // Folders, locked boards and boards already in this folder are left out; boards outside
        // any folder stay. The input order is kept.
        if (board->isFolder || board->isLocked) continue;
        if (board->folderId == std::optional<QString>(folder.id)) continue;
        candidates.push_back(board);
    }
    return candidates;
}

namespace {

// A whole row toggles its tick box.
class AddBoardRow : public QWidget {
public:
    AddBoardRow(QCheckBox* box, QWidget* parent) : QWidget(parent), box_(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left release inside the row counts, so dragging off the row before releasing
        // cancels the toggle.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) box_->click();
    }

private:
    QCheckBox* box_;
};

}  // namespace

AddBoardsDialog::AddBoardsDialog(const BoardPreviewServices& previews, BoardEntity folder, BoardList candidates,
                                 BoardList allBoards, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    setObjectName(QStringLiteral("addBoardsDialog"));
    // The dialog deletes itself on close, so its selection must be read in `finished`, before it
    // is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    if (parent) {
        setLocale(parent->locale());
        setLayoutDirection(parent->layoutDirection());
    }
    setWindowTitle(l10n.folderAddBoards() + QStringLiteral(" · ") + folder.name);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(titleLabel(windowTitle(), this));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("addBoardsSearch"));
    search_->setPlaceholderText(l10n.addBoardsSearch());
    search_->setAccessibleName(l10n.addBoardsSearch());
    search_->addAction(
        previews.pictures.icons.icon(QStringLiteral("search"), AppPaletteContext::colors(this).textSecondary),
        QLineEdit::LeadingPosition);
    outer->addWidget(search_);
    outer->addSpacing(12);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll_);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // One row per candidate, in the same order: rows_[i] belongs to candidates_[i], and shownIds
    // and refresh rely on this.
    for (const BoardPtr& board : candidates_) {
        auto* box = new QCheckBox(list);
        auto* row = new AddBoardRow(box, list);
        // Reparenting the box into its row places it inside the row's layout.
        box->setParent(row);
        row->setObjectName(QStringLiteral("add-board-") + board->id);
        auto* line = new QHBoxLayout(row);
        line->addWidget(box);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(row);
        name->setTextFormat(Qt::PlainText);
        name->setText(board->name);
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        QString where = l10n.outsideFolders();
        // The subtitle names the folder the board is in. It falls back to the outside-folders text
        // when the board has no folder or its folder is not among allBoards.
        for (const BoardPtr& other : allBoards) {
            if (other->isFolder && board->folderId == std::optional<QString>(other->id)) {
                where = other->name;
                break;
            }
        }
        auto* subtitle = new QLabel(row);
        subtitle->setObjectName(QStringLiteral("addBoardSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setText(where);
        // The name and its folder stay together, centred beside the taller preview.
        texts->setSpacing(2);
        texts->addStretch(1);
        texts->addWidget(name);
        texts->addWidget(subtitle);
        texts->addStretch(1);
        line->addLayout(texts, 1);
        auto* preview = new BoardPreview(previews, row);
        preview->setFixedSize(previewSize, previewSize);
        preview->setBoard(board);
        line->addWidget(preview);
        rows->addWidget(row);
        rows_.append(row);
        const QString id = board->id;
        // Selection is kept by id, not by row.
        connect(box, &QCheckBox::toggled, this, [this, id] { toggle(id); });
    }
    rows->addStretch();
    scroll_->setWidget(list);
    outer->addWidget(scroll_, 1);

    empty_ = new QLabel(l10n.addBoardsNoMore(), this);
    empty_->setObjectName(QStringLiteral("addBoardsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    outer->addWidget(empty_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("addBoardsCancel"));
    // The add button's text is set in refresh, because it carries the count of ticked boards.
    add_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    add_->setObjectName(QStringLiteral("addBoardsConfirm"));
    add_->setIcon(previews.pictures.icons.icon(QStringLiteral("add"), AppPaletteContext::colors(this).onPrimary));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // An empty selection never accepts.
        if (!selected_.isEmpty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, this, &AddBoardsDialog::setQuery);

    // As wide as the screen allows, at most 720; 60 % of its height, at most 600; 16 from a phone's edges.
    const QSize screen = parent && parent->window() ? parent->window()->size() : QSize(1280, 720);
    const int edge = ResponsiveContext(parent).isPhone() ? 16 : 40;
    // For a 1280×720 window on a non-phone screen, the size is min(720, 1200) = 720 wide and
    // min(600, 432) + 160 = 592 high.
    resize(std::min(720, screen.width() - 2 * edge), std::min<int>(600, screen.height() * 0.6) + 160);
    // Sets the add button's text and state, and which rows show, before the dialog opens.
    refresh();
}

void AddBoardsDialog::toggle(const QString& id) {
    // Ids are kept in the order they were ticked; unticking removes the id.
    if (selected_.contains(id))
        selected_.removeAll(id);
    else
        selected_.append(id);
    refresh();
}

void AddBoardsDialog::setQuery(const QString& query) {
    query_ = query;
    // When the query comes from elsewhere, the field is synced. The field's textChanged then calls
    // back with the same text, which stops at this comparison.
    if (search_->text() != query) search_->setText(query);
    refresh();
}

QStringList AddBoardsDialog::shownIds() const {
    QStringList ids;
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (!rows_.at(static_cast<int>(i))->isHidden()) ids.append(candidates_[i]->id);
    return ids;
}

void AddBoardsDialog::refresh() {
    const QString needle = query_.toLower();
    int shown = 0;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        // The match is a case-insensitive substring test, so an empty query shows every row.
        // Hiding a row does not untick it.
        const bool match = candidates_[i]->name.toLower().contains(needle);
        rows_.at(static_cast<int>(i))->setHidden(!match);
        shown += match ? 1 : 0;
    }
    // Either the list or the no-more-boards text shows, never both.
    scroll_->setVisible(shown > 0);
    empty_->setVisible(shown == 0);
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // For example, three ticked boards add " (3)" after the add-boards text.
    add_->setText(l10n.folderAddBoards() + QStringLiteral(" (") + QString::number(selected_.size()) +
                  QStringLiteral(")"));
    add_->setEnabled(!selected_.isEmpty());
}

QCoro::Task<void> showAddBoardsToFolder(QWidget* parent, BoardRepository& repository,
                                        const BoardPreviewServices& previews, BoardEntity folder, BoardList boards) {
    // Watches the parent, so no move is made if the screen is destroyed while the dialog is open.
    QPointer<QWidget> screen(parent);
    auto* dialog = new AddBoardsDialog(previews, folder, addBoardCandidates(folder, boards), boards, parent);
    auto chosen = std::make_shared<QStringList>();
    // Before the wait's own connection: the waiting frame resumes inside `finished`.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
        // Copies the ticked ids while the dialog still exists.
        if (result == QDialog::Accepted) *chosen = dialog->selectedIds();
    });
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    // Nothing moves when the dialog was cancelled, nothing was ticked, or the screen is gone.
    if (!accepted || chosen->isEmpty() || !screen) co_return;
    // Moves all chosen boards into the folder in one repository call, and waits for it to finish.
    auto moving = repository.moveBoardsToFolder(*chosen, folder.id);
    co_await moving;
}

}  // namespace tovaka
