/*
 * Lets the user pick the board a tile leads to, from an overlay list that rebuilds whenever its
 * sources change, and can create a new board to pick. Without a workspace the list has sections:
 * own boards, one section per sharing account, then pack, special and template boards. With a
 * workspace it is one flat list from a ManagedBoardsState, with loading and error states. rebuild
 * clears the rows and their bookkeeping, then a builder adds rows. A tapped row goes through
 * selectBoard, which reports through onChanged and finishes with the id; the toggles report
 * through the same callback without closing.
 */
#include "presentation/board_edit/function/target_board_picker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/tile_function_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_board_search.h"
#include "data/providers/home_section_state.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// The remote role written on boards created inside a workspace.
const QString kManaged = QStringLiteral("managed");

// The body font at a fixed pixel size, so the picker's text sizes stay fixed whatever size the
// theme gives bodyMedium.
QFont pickerFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = AppTheme::font(TextRole::bodyMedium);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Plain text format, so board names and section titles are shown as typed and never read as rich
// text.
QLabel* pickerLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

// The board's colour as a 40 × 40 rounded square with a board icon in it.
QPixmap swatch(const BoardEntity& board, const AppIcons& icons, const AppPalette& colors, qreal ratio) {
    // The pixmap is sized in device pixels and tagged with the ratio, so it stays sharp on dense
    // screens while all painting below uses logical 40 × 40 coordinates.
    QPixmap pixmap(QSize(40, 40) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty colour falls back to the divider colour, and so does one colorFromHex cannot read,
    // since the divider is also passed as its fallback.
    const QColor fill = board.backgroundColor.trimmed().isEmpty() ? colors.divider
                                                                  : colorFromHex(board.backgroundColor, colors.divider);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(fill);
    // The half-pixel offset centres the 1-pixel border on whole pixels, so it draws crisp inside
    // the 40-pixel square.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 39, 39), 8, 8);
    painter.drawPixmap(QRect(10, 10, 20, 20),
                       icons.pixmap(QStringLiteral("dashboard"), colors.textSecondary, 20, ratio));
    return pixmap;
}

// The name question of "Create a new board", over the picker.
class BoardNameOverlay : public FunctionOverlay {
public:
    // Finishes with the trimmed name when Create or Return is used, and is dismissed by Cancel.
    // The direction lambda keeps a reference to `neutral`, so that object must outlive the
    // overlay.
    BoardNameOverlay(QWidget* context, const NeutralTextLanguage& neutral)
        : FunctionOverlay(context, Placement::centred, 400, 10000) {
        setObjectName(QStringLiteral("targetBoardNameDialog"));
        const AppLocalizations& texts = AppLocalizations::of(context);
        const AppPalette& colors = AppPaletteContext::colors(context);
        content()->addWidget(pickerLabel(card(), texts.text(MessageId::tfCreateBoard), pickerFont(20, QFont::DemiBold),
                                         colors.textPrimary));
        auto* field = new QLineEdit(card());
        field->setObjectName(QStringLiteral("targetBoardName"));
        field->setPlaceholderText(texts.text(MessageId::tfBoardNameHint));
        // The field's direction follows the script of the text typed; calling it once with empty
        // text sets the starting direction.
        const auto follow = [field, &neutral](const QString& text) {
            field->setLayoutDirection(scriptDirectionOf(text, neutral));
        };
        follow(QString());
        connect(field, &QLineEdit::textChanged, field, follow);
        content()->addWidget(field);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(texts.commonCancel(), card());
        cancel->setObjectName(QStringLiteral("targetBoardNameCancel"));
        auto* create = new QPushButton(texts.text(MessageId::tfCreate), card());
        create->setObjectName(QStringLiteral("targetBoardNameCreate"));
        create->setDefault(true);
        buttons->addWidget(cancel);
        buttons->addWidget(create);
        content()->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
        // isFinished stops a second finish when both Return and the Create button fire.
        const auto accept = [this, field] {
            if (!isFinished()) finish(field->text().trimmed());
        };
        connect(create, &QPushButton::clicked, this, accept);
        connect(field, &QLineEdit::returnPressed, this, accept);
        // Focus is requested through the event queue, so it is set after construction has returned
        // and the overlay is in place.
        QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
};

}  // namespace

// Copies the grid, colour, reading-line, shape and core-pack settings of the model board when
// there is one, and uses defaults otherwise. For example, a null model gives a 5 × 4 grid, one
// core pack column and the reading line on top. Scales, tile display mode, visible columns and the
// flags always start fresh.
BoardEntity newTargetBoard(const BoardPtr& model, const QString& id, const QString& name, Timestamp now,
                           const std::optional<QString>& workspace, const std::optional<QString>& workspaceEmail) {
    BoardEntity board{
        .id = id,
        .name = name,
        .gridColumns = model ? model->gridColumns : 5,
        .gridRows = model ? model->gridRows : 4,
        .backgroundColor = model ? model->backgroundColor : QString(),
        .keepBackgroundOnNavigation = false,
        .showReadingLine = model ? model->showReadingLine : true,
        .readingLinePosition = model ? model->readingLinePosition : ReadingLinePosition::top,
        .readingLineDisplayMode = model ? model->readingLineDisplayMode : ReadingLineDisplayMode::pictureAndWord,
        .defaultTileShape = model ? model->defaultTileShape : TileShape::rounded,
        .defaultTextScale = 1.0,
        .defaultImageScale = 1.0,
        .tileDisplayMode = TileDisplayMode::pictureAndWord,
        .visibleColumns = 0,
        .corePackColumns = model ? model->corePackColumns : 1,
        .dynamicRowEnabled = false,
        .creationMethod = QStringLiteral("scratch"),
        .isTemplate = false,
        .isLocked = false,
        .sortOrder = 0,  // the store puts it first
        .isFolder = false,
        .syncMode = BoardSyncMode::synced,
        .createdAt = now,
        .updatedAt = now,
    };
    // Only a non-empty workspace marks the board managed and records its counterpart id; the
    // counterpart email may still be none.
    if (workspace && !workspace->isEmpty()) {
        board.remoteRole = kManaged;
        board.remoteCounterpartUserId = workspace;
        board.remoteCounterpartEmail = workspaceEmail;
    }
    return board;
}

QString receivedSectionTitle(const AppLocalizations& texts, const QString& label, const std::optional<QString>& email) {
    if (!label.trimmed().isEmpty()) return label;
    if (email && !email->isEmpty()) return texts.text(MessageId::homeReceivedTitleFrom, {email->section(u'@', 0, 0)});
    return texts.text(MessageId::homeReceivedTitle);
}

TargetBoardPicker::TargetBoardPicker(QWidget* context, const TargetBoardPickerServices& services,
                                     TargetBoardPickerArgs args)
    : FunctionOverlay(context, Placement::centred, kMaxWidth, kMaxHeight),
      services_(services),
      args_(std::move(args)),
      selectedId_(args_.selectedBoardId),
      speakOnNavigate_(args_.showNavigationToggles && args_.speakOnNavigate),
      returnAfterTap_(args_.showNavigationToggles && args_.returnAfterTap) {
    setObjectName(QStringLiteral("targetBoardPicker"));
    setFillsHeight(true);
    const AppLocalizations& texts = AppLocalizations::of(context);
    const AppPalette& colors = AppPaletteContext::colors(context);

    auto* header = new QHBoxLayout;
    header->addWidget(
        pickerLabel(card(), texts.text(MessageId::tfPickBoardTitle), pickerFont(20, QFont::Bold), colors.textPrimary),
        1);
    auto* close = new QToolButton(card());
    close->setObjectName(QStringLiteral("targetBoardClose"));
    close->setAutoRaise(true);
    close->setIcon(services_.icons.icon(QStringLiteral("close"), colors.textSecondary));
    close->setIconSize(QSize(22, 22));
    close->setAccessibleName(texts.commonCancel());
    connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
    header->addWidget(close);
    content()->addLayout(header);

    search_ = new QLineEdit(card());
    search_->setObjectName(QStringLiteral("targetBoardSearch"));
    search_->setPlaceholderText(texts.text(MessageId::tfSearchBoards));
    search_->addAction(services_.icons.icon(QStringLiteral("search"), colors.textSecondary),
                       QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // The search field takes the script direction of its text, or the picker's own direction when
    // empty, and every edit rebuilds the list.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_->setLayoutDirection(text.isEmpty() ? layoutDirection() : scriptDirectionOf(text, services_.neutral));
        rebuild();
    });
    content()->addWidget(search_);

    // The two switches are created only when the args ask for them.
    if (args_.showNavigationToggles) {
        const auto addSwitch = [this, &texts](const QString& name, MessageId text, bool on) {
            auto* box = new QCheckBox(texts.text(text), card());
            box->setObjectName(name);
            box->setFont(pickerFont(15));
            box->setChecked(on);
            content()->addWidget(box);
            return box;
        };
        speak_ = addSwitch(QStringLiteral("targetBoardSpeak"), MessageId::tfSpeakWord, speakOnNavigate_);
        speak_->setIcon(services_.icons.icon(QStringLiteral("volume_up"), colors.textSecondary));
        return_ = addSwitch(QStringLiteral("targetBoardReturn"), MessageId::tfReturnAfterTap, returnAfterTap_);
        // The undo arrow is mirrored to match the picker's layout direction.
        return_->setIcon(
            directionalIcon(services_.icons, QStringLiteral("undo"), colors.textSecondary, layoutDirection()));
        // A toggle reports the new state at once through onChanged and leaves the picker open.
        connect(speak_, &QCheckBox::toggled, this, [this](bool on) {
            speakOnNavigate_ = on;
            emitChange();
        });
        connect(return_, &QCheckBox::toggled, this, [this](bool on) {
            returnAfterTap_ = on;
            emitChange();
        });
    }

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget(scroll);
    list_->setAutoFillBackground(false);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(6);
    scroll->setWidget(list_);
    content()->addWidget(scroll, 1);

    // The list follows its sources while the picker is open.
    const auto queue = [this] {
        // Any number of source changes in one event-loop pass collapse into a single queued
        // rebuild. The flag is cleared before rebuilding, so a change signalled during the rebuild
        // queues another.
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                rebuildQueued_ = false;
                rebuild();
            },
            Qt::QueuedConnection);
    };
    // A workspace list comes from its own ManagedBoardsState, parented to the picker. Otherwise
    // the picker watches the four home lists, the received boards and the controller labels, and
    // asks the labels to load so section titles can use them.
    if (args_.workspace) {
        managed_ = new ManagedBoardsState(*args_.workspace, services_.boards, services_.auth, this);
        connect(managed_, &ManagedBoardsState::changed, this, queue);
    } else {
        for (HomeBoardList* source : {&services_.lists.userBoards(), &services_.lists.packBoards(),
                                      &services_.lists.specialBoards(), &services_.lists.templateBoards()})
            connect(source, &HomeBoardList::changed, this, queue);
        connect(&services_.received, &ReceivedBoardsState::changed, this, queue);
        connect(&services_.controllerLabels, &RemoteControllerLabelNotifier::changed, this, queue);
        services_.controllerLabels.ensureLoaded();
    }
    rebuild();
}

TargetBoardPicker::~TargetBoardPicker() = default;

// A linear search over the rows of the last rebuild; returns null when that board isn't listed.
TappableBox* TargetBoardPicker::boardRow(const QString& boardId) const {
    for (const auto& [id, row] : boardRows_)
        if (id == boardId) return row;
    return nullptr;
}

void TargetBoardPicker::rebuild() {
    // A finished picker keeps its last list, so queued or search-triggered rebuilds after
    // finishing do nothing.
    if (isFinished()) return;
    boardRows_.clear();
    rowKeys_.clear();
    createRow_ = nullptr;
    // Row widgets are handed to deleteLater, so none is destroyed inside the call that set off the
    // rebuild; layout items, spacers included, are freed at once.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const QString typed = search_->text();
    if (args_.workspace)
        buildWorkspace(typed);
    else
        buildSectioned(typed);
    // A trailing stretch keeps the rows packed at the top of the scroll area.
    listLayout_->addStretch(1);
}

void TargetBoardPicker::buildSectioned(const QString& typed) {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const QString query = typed.trimmed().toLower();
    // Searching starts at two characters of trimmed text; a single character still lists every
    // board.
    const bool searching = query.size() >= 2;
    QSet<QString> matches;
    if (searching) {
        // A rebuild takes the result set for the typed text. Replacing the connection means only
        // the latest query's set rebuilds the list when its results arrive. Until they are ready,
        // only name matches count.
        BoardSearchResults& results = services_.search.resultsFor(typed);
        disconnect(searchConnection_);
        searchConnection_ = connect(&results, &BoardSearchResults::changed, this, [this] { rebuild(); });
        if (results.isReady())
            for (const BoardPtr& board : results.boards()) matches.insert(board->id);
    }
    const auto visible = [&](const BoardPtr& board) {
        // Folders and the board being edited are never offered. While searching, a board shows if
        // its lowercase name contains the query or the search service matched it.
        if (!board || board->isFolder || board->id == args_.boardId) return false;
        return !searching || board->name.toLower().contains(query) || matches.contains(board->id);
    };
    const auto filtered = [&](const BoardList& boards) {
        BoardList kept;
        std::copy_if(boards.begin(), boards.end(), std::back_inserter(kept), visible);
        return kept;
    };

    QList<QPair<QString, BoardList>> sections;
    sections.append({texts.text(MessageId::homeMyBoardsTitle), filtered(services_.lists.userBoards().boards())});
    // One section per sharing account, by its address (or its id when no address is known).
    std::vector<ReceivedBoardsState::Group> groups = services_.received.groups();
    const QMap<QString, QString>& emails = services_.received.controllerEmails();
    // Accounts sort by lowercase email, or by user id when no email is known; the stable sort
    // keeps the given order for equal keys.
    const auto sortKey = [&emails](const ReceivedBoardsState::Group& group) {
        const QString email = emails.value(group.controllerUserId);
        return email.isEmpty() ? group.controllerUserId : email.toLower();
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const auto& a, const auto& b) { return sortKey(a) < sortKey(b); });
    for (const ReceivedBoardsState::Group& group : groups) {
        const QString email = emails.value(group.controllerUserId);
        const QString title = receivedSectionTitle(texts, services_.controllerLabels.labelFor(group.controllerUserId),
                                                   email.isEmpty() ? std::nullopt : std::optional<QString>(email));
        sections.append({title, filtered(group.boards)});
    }
    sections.append({texts.text(MessageId::homePackTitle), filtered(services_.lists.packBoards().boards())});
    sections.append({texts.text(MessageId::homeSpecialTitle), filtered(services_.lists.specialBoards().boards())});
    sections.append({texts.text(MessageId::homeTemplatesTitle), filtered(services_.lists.templateBoards().boards())});

    // The "no boards found" text appears only while searching; empty sections are left out
    // entirely, and the create row is always added last.
    const bool any = std::any_of(sections.begin(), sections.end(), [](const auto& s) { return !s.second.empty(); });
    if (searching && !any) addText(QStringLiteral("empty"), texts.text(MessageId::tfNoBoardsFound));
    for (const auto& [title, boards] : sections) {
        if (boards.empty()) continue;
        addSectionTitle(title);
        for (const BoardPtr& board : boards) addBoardRow(board);
    }
    addCreateRow();
}

void TargetBoardPicker::buildWorkspace(const QString& typed) {
    const AppLocalizations& texts = AppLocalizations::of(this);
    // A list that cannot be read says why in place of the list and its create row, and a good list replaces it.
    if (const std::optional<QString>& error = managed_->error()) {
        addText(QStringLiteral("error"), texts.text(MessageId::tfListError, {*error}));
        return;
    }
    if (!managed_->isLoaded()) {
        auto* busy = new QProgressBar(list_);
        // A 0..0 range makes the bar an indeterminate busy indicator.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedHeight(6);
        listLayout_->addWidget(busy);
        rowKeys_.append(QStringLiteral("loading"));
        return;
    }
    const QString query = typed.trimmed().toLower();
    const bool searching = typed.size() >= 2;
    BoardList boards;
    for (const BoardPtr& board : managed_->boards()) {
        if (!board || board->isFolder || board->id == args_.boardId) continue;
        if (searching && !board->name.toLower().contains(query)) continue;
        boards.push_back(board);
    }
    // Without a search, ordinary boards come before templates, each group keeping its order, and
    // the selected board then moves to the top. For example, [T1, B1, B2*] becomes [B1, B2*, T1]
    // and then [B2*, B1, T1].
    if (!searching) {
        std::stable_partition(boards.begin(), boards.end(), [](const BoardPtr& b) { return !b->isTemplate; });
        const auto selected = std::find_if(boards.begin(), boards.end(),
                                           [this](const BoardPtr& b) { return selectedId_ && b->id == *selectedId_; });
        if (selected != boards.end()) std::rotate(boards.begin(), selected, selected + 1);
    }
    if (searching && boards.empty()) addText(QStringLiteral("empty"), texts.text(MessageId::tfNoBoardsFound));
    for (const BoardPtr& board : boards) addBoardRow(board);
    addCreateRow();
}

void TargetBoardPicker::addSectionTitle(const QString& title) {
    auto* label =
        pickerLabel(list_, title, pickerFont(14, QFont::DemiBold), AppPaletteContext::colors(this).textSecondary);
    label->setContentsMargins(4, 8, 4, 0);
    listLayout_->addWidget(label);
    // rowKeys_ records every item in list order: "section:" plus the title, "board:" plus the id,
    // "create", or the key given to addText.
    rowKeys_.append(QStringLiteral("section:") + title);
}

void TargetBoardPicker::addBoardRow(const BoardPtr& board) {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool selected = selectedId_ && *selectedId_ == board->id;
    auto* row = new TappableBox(Qt::Horizontal, list_);
    row->setObjectName(QStringLiteral("targetBoardRow"));
    // Rows have no outline, so only the selected, tint-marked row is drawn at rest; other rows
    // show only when pressed or focused.
    row->setOutlined(false);
    row->boxLayout()->setSpacing(12);
    auto* square = new QLabel(row);
    square->setPixmap(swatch(*board, services_.icons, colors, devicePixelRatioF()));
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->boxLayout()->addWidget(square);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    row->boxLayout()->addLayout(words, 1);
    QLabel* name = row->addLabel(board->name, pickerFont(16, QFont::DemiBold), false, words);
    // The name takes its own script direction, which may differ from the picker's.
    name->setLayoutDirection(scriptDirectionOf(board->name, services_.neutral));
    row->addLabel(texts.text(board->isTemplate ? MessageId::tfKindTemplate : MessageId::tfKindBoard), pickerFont(12),
                  true, words);
    // Unselected rows show a chevron pointing along the reading direction, and the selected row
    // shows a check.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    row->addIcon(
        services_.icons,
        selected ? QStringLiteral("check") : (rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right")),
        22);
    row->setMarked(selected);
    row->setAccessibleName(board->name);
    // Id and name are copied into the click handler, so it doesn't rely on the board object.
    const QString id = board->id;
    const QString boardName = board->name;
    connect(row, &QAbstractButton::clicked, this, [this, id, boardName] { selectBoard(id, boardName); });
    listLayout_->addWidget(row);
    boardRows_.append({id, row});
    rowKeys_.append(QStringLiteral("board:") + id);
}

void TargetBoardPicker::addCreateRow() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    auto* rule = new QFrame(list_);
    rule->setProperty("role", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    listLayout_->addWidget(rule);
    auto* row = new TappableBox(Qt::Horizontal, list_);
    row->setObjectName(QStringLiteral("targetBoardCreate"));
    row->setOutlined(false);
    row->boxLayout()->setSpacing(12);
    row->addIcon(services_.icons, QStringLiteral("add"), 40);
    QLabel* label = row->addLabel(texts.text(MessageId::tfCreateBoard), pickerFont(16, QFont::DemiBold));
    // The label takes the dark accent instead of the box ink. It is set after addLabel, because
    // addLabel restyles every label of the row.
    QPalette accent = label->palette();
    accent.setColor(QPalette::WindowText, colors.primaryDark);
    label->setPalette(accent);
    row->boxLayout()->addStretch(1);
    // A guarded pointer lets createNewBoard find out whether the picker was destroyed while it
    // waited.
    connect(row, &QAbstractButton::clicked, this, [this] { createNewBoard(QPointer<TargetBoardPicker>(this)); });
    listLayout_->addWidget(row);
    createRow_ = row;
    rowKeys_.append(QStringLiteral("create"));
}

void TargetBoardPicker::addText(const QString& key, const QString& text) {
    auto* label = pickerLabel(list_, text, pickerFont(15), AppPaletteContext::colors(this).textSecondary);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 16, 0, 16);
    listLayout_->addWidget(label);
    rowKeys_.append(key);
}

void TargetBoardPicker::emitChange() {
    // Without a callback nothing is reported; each toggle counts only when the toggles are shown.
    if (!args_.onChanged) return;
    args_.onChanged(TargetBoardChange{selectedId_, selectedName_, args_.showNavigationToggles && returnAfterTap_,
                                      args_.showNavigationToggles && speakOnNavigate_});
}

void TargetBoardPicker::selectBoard(const QString& id, const QString& name) {
    // Ignored once finished, so a second tap cannot report or finish twice.
    if (isFinished()) return;
    selectedId_ = id;
    selectedName_ = name;
    // The choice is reported before finish(id) ends the overlay.
    emitChange();
    finish(id);
}

std::optional<QString> TargetBoardPicker::workspaceEmail() const {
    // Tried in order: the email passed in, then a patient whose recipient id is the workspace,
    // then the first managed board with a counterpart email, then none. It dereferences
    // args_.workspace, so it needs a workspace.
    if (args_.workspaceEmail && !args_.workspaceEmail->isEmpty()) return args_.workspaceEmail;
    if (services_.patients)
        for (const Patient& patient : services_.patients->patients())
            if (patient.recipientId == *args_.workspace && !patient.recipientEmail.isEmpty())
                return patient.recipientEmail;
    if (managed_)
        for (const BoardPtr& board : managed_->boards())
            if (board->remoteCounterpartEmail && !board->remoteCounterpartEmail->isEmpty())
                return board->remoteCounterpartEmail;
    return std::nullopt;
}

QCoro::Task<void> TargetBoardPicker::createNewBoard(QPointer<TargetBoardPicker> self) {
    // Does nothing if the picker is gone or already finished.
    if (!self || self->isFinished()) co_return;
    QPointer<FunctionOverlay> question = new BoardNameOverlay(self, self->services_.neutral);
    auto asking = FunctionOverlay::run(question);
    const QVariant answer = co_await asking;
    const QString name = answer.toString().trimmed();
    // Stops when the picker went away while asking or the name is blank.
    if (!self || name.isEmpty()) co_return;

    // Services, ids, email and window are taken out before the awaits, because the picker may be
    // destroyed while the board is read and created.
    const TargetBoardPickerServices services = self->services_;
    const QString modelId = self->args_.boardId;
    const std::optional<QString> workspace = self->args_.workspace;
    const std::optional<QString> email = workspace ? self->workspaceEmail() : std::nullopt;
    QPointer<QWidget> window = self->window();
    const AppLocalizations& texts = AppLocalizations::of(self);
    std::optional<BoardEntity> board;
    try {
        // The board being edited is the model whose settings the new board copies; a null result
        // gives the defaults.
        auto reading = services.boards.getBoardById(modelId);
        const BoardPtr model = co_await reading;
        board = newTargetBoard(model, services.uuids.newUuid(), name, services.clock.now(), workspace, email);
        auto creating = services.boards.createBoard(*board);
        co_await creating;
    } catch (...) {
        // Any failure in reading or creating is logged and shown as a toast on the window if it
        // still exists; nothing is selected.
        const QString error = describeError(std::current_exception());
        qCWarning(lcBoard).noquote() << "[TargetBoardPicker] creating a board failed:" << error;
        if (window) AppToast::show(window, texts.text(MessageId::tfListError, {error}), ToastType::error);
        co_return;
    }
    // Closed meanwhile: the board stays, unchosen.
    if (self) self->selectBoard(board->id, board->name);
}

QCoro::Task<void> TargetBoardPicker::show(QWidget* context, const TargetBoardPickerServices& services,
                                          TargetBoardPickerArgs args) {
    // Waits until the picker finishes or is dismissed and drops its result; the choice reaches the
    // caller through onChanged.
    QPointer<FunctionOverlay> picker = new TargetBoardPicker(context, services, std::move(args));
    auto running = FunctionOverlay::run(picker);
    co_await running;
}

}  // namespace tovaka
