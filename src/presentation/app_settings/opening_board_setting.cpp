/*
 * Lets the user choose which board the app opens at start: the home screen or one chosen board.
 * OpeningBoardSetting shows two cards and follows the stored defaultBoardId through a BoardWatch,
 * marking the card that applies. Through its event filter, a click on a card either clears the
 * stored id or opens OpeningBoardPicker. The picker lists the boards that are not folders in
 * sections (own, received per sender, pack, special), filtered by a search field, and closes with
 * the chosen id. Storing and clearing go through DefaultBoardService in coroutines that hold a
 * QPointer to the setting and report the outcome in a message bar. The cards themselves change
 * only through UserSettingsState::changed and the board watch.
 */
#include "presentation/app_settings/opening_board_setting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/settings_section_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_section_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/default_board_service.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/board/board_watch.h"
#include "presentation/board_edit/function/target_board_picker.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Passed to each DefaultBoardService call as the source of the change.
const char* const kSource = "app_settings";

// Matches without regard to case anywhere in the name and keeps the input order. Null entries and
// folders are always dropped, and an empty query keeps every other board.
BoardList matching(const BoardList& boards, const QString& query) {
    BoardList out;
    const QString lowered = query.toLower();
    for (const BoardPtr& board : boards) {
        if (!board || board->isFolder) continue;
        if (lowered.isEmpty() || board->name.toLower().contains(lowered)) out.push_back(board);
    }
    return out;
}

// No value when no settings record is loaded, and otherwise whatever the record holds, which can
// also be empty.
std::optional<QString> storedId(const UserSettingsState& settings) {
    const std::optional<UserSettings>& record = settings.current();
    if (!record) return std::nullopt;
    return record->defaultBoardId;
}

// The selector names the card by its object name, so the border and background do not cascade to
// the labels inside. A selected card gets a 2-pixel primary border and the selected fill; the
// other gets a 1-pixel border on the card colour.
QString cardStyle(const QFrame* card, bool selected) {
    const AppPalette& palette = AppPaletteContext::colors(card);
    if (selected)
        return QStringLiteral("QFrame#%1 { border: 2px solid %2; border-radius: 12px; background: %3; }")
            .arg(card->objectName(), palette.primary.name(),
                 QColor::fromRgba(settings_section_colors::selectedOptionFill).name(QColor::HexArgb));
    return QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
        .arg(card->objectName(), palette.border.name(), palette.card.name());
}

}  // namespace

std::vector<OpeningBoardGroup> openingBoardSections(const AppLocalizations& texts, const OpeningBoardSources& sources,
                                                    const QString& query) {
    // Trimmed once here, so " farm " and "farm" find the same boards.
    const QString trimmed = query.trimmed();
    std::vector<OpeningBoardGroup> sections;
    // Sections with no matching board are left out, so a search can empty the whole list.
    const auto add = [&sections](QString title, BoardList boards) {
        if (!boards.empty()) sections.push_back({std::move(title), std::move(boards)});
    };
    add(texts.text(MessageId::homeMyBoardsTitle), matching(sources.own, trimmed));
    std::vector<const ReceivedBoardsState::Group*> senders;
    for (const ReceivedBoardsState::Group& group : sources.received) senders.push_back(&group);
    // Senders sort by lowercased email, or by lowercased controller id where no email is known.
    // Both kinds of key share one ordering, and stable_sort keeps the received order for equal
    // keys.
    const auto key = [&sources](const ReceivedBoardsState::Group* group) {
        const QString email = sources.senderEmails.value(group->controllerUserId);
        return (email.isEmpty() ? group->controllerUserId : email).toLower();
    };
    std::stable_sort(senders.begin(), senders.end(), [&key](const auto* a, const auto* b) { return key(a) < key(b); });
    for (const ReceivedBoardsState::Group* group : senders) {
        const QString email = sources.senderEmails.value(group->controllerUserId);
        // The title combines the sender's label with the email when one is known; an empty email
        // is passed as no email.
        add(receivedSectionTitle(texts, sources.senderLabels.value(group->controllerUserId),
                                 email.isEmpty() ? std::nullopt : std::optional<QString>(email)),
            matching(group->boards, trimmed));
    }
    // The order is always own boards, then senders, then pack, then special.
    add(texts.text(MessageId::homePackTitle), matching(sources.pack, trimmed));
    add(texts.text(MessageId::homeSpecialTitle), matching(sources.special, trimmed));
    return sections;
}

// ---------------------------------------------------------------------------------------------------------------
// The picker

OpeningBoardPicker::OpeningBoardPicker(const OpeningBoardServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("opening-board-picker"));
    // The dialog deletes itself on close, which is why pick copies the chosen id out in the
    // finished handler.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    // Taking the parent's locale and direction makes the texts below and the layout match the
    // settings screen.
    if (parent) {
        setLocale(parent->locale());
        setLayoutDirection(parent->layoutDirection());
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    setWindowTitle(l10n.text(MessageId::stChooseOpeningBoard));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    QLabel* title = sectionLabel(this, QStringLiteral("opening-board-picker-title"), TextRole::titleLarge);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setText(l10n.text(MessageId::stChooseOpeningBoard));
    column->addWidget(title);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("opening-board-search"));
    search_->setPlaceholderText(l10n.text(MessageId::homeSearchHint));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The field runs in the direction of what is typed, the interface's while empty.
        const QString trimmed = text.trimmed();
        // The list is built again on every keystroke.
        search_->setLayoutDirection(trimmed.isEmpty() ? layoutDirection()
                                                      : scriptDirectionOf(trimmed, services_.neutral));
        rebuild();
    });
    column->addWidget(search_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(4);
    listColumn_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list_);
    // A fixed size keeps the dialog from jumping as results appear and disappear.
    scroll->setFixedSize(440, 480);
    column->addWidget(scroll);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = sectionButton(this, QStringLiteral("opening-board-cancel"), ButtonKind::text);
    cancel->setText(l10n.commonCancel());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    column->addLayout(actions);

    // The list stays live: any change to the source lists or to the received boards rebuilds it
    // while the dialog is open.
    for (HomeBoardList* source :
         {&services_.lists.userBoards(), &services_.lists.packBoards(), &services_.lists.specialBoards()})
        connect(source, &HomeBoardList::changed, this, &OpeningBoardPicker::rebuild);
    connect(&services_.received, &ReceivedBoardsState::changed, this, &OpeningBoardPicker::rebuild);
    rebuild();
}

QStringList OpeningBoardPicker::rows() const { return rows_; }

void OpeningBoardPicker::choose(const QString& boardId) {
    // The id is stored before accept, so the finished signal's handler can already read it.
    chosen_ = boardId;
    accept();
}

void OpeningBoardPicker::rebuild() {
    // Empties the column: each widget's deletion waits for the event loop, while each layout item
    // is deleted now.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    rows_.clear();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    OpeningBoardSources sources{.own = services_.lists.userBoards().boards(),
                                .pack = services_.lists.packBoards().boards(),
                                .special = services_.lists.specialBoards().boards(),
                                .received = services_.received.groups(),
                                .senderEmails = services_.received.controllerEmails(),
                                .senderLabels = services_.labels.labels()};
    // The raw search text goes in; openingBoardSections trims it.
    const std::vector<OpeningBoardGroup> sections = openingBoardSections(l10n, sources, search_->text());
    if (sections.empty()) {
        QLabel* none =
            sectionLabel(list_, QStringLiteral("opening-board-none"), TextRole::bodyLarge, QStringLiteral("secondary"));
        none->setAlignment(Qt::AlignCenter);
        none->setText(l10n.text(MessageId::homeSearchNoResults));
        listColumn_->addWidget(none);
        // rows_ records the list in order: "empty" alone here, otherwise "section:" plus a title
        // and then "board:" plus an id for each of its rows.
        rows_ << QStringLiteral("empty");
        return;
    }
    // Read once per rebuild to mark the row that matches the stored opening board.
    const std::optional<QString> current = storedId(services_.settings);
    for (const OpeningBoardGroup& section : sections) {
        QLabel* title = sectionLabel(list_, QStringLiteral("opening-board-section"), TextRole::titleMedium,
                                     QStringLiteral("secondary"));
        title->setText(section.title);
        title->setContentsMargins(0, 8, 0, 8);
        listColumn_->addWidget(title);
        rows_ << QStringLiteral("section:") + section.title;
        for (const BoardPtr& board : section.boards) {
            auto* row = new QPushButton(list_);
            row->setObjectName(QStringLiteral("opening-board-row"));
            row->setProperty("variant", QStringLiteral("text"));
            row->setProperty("boardId", board->id);
            const bool selected = current && *current == board->id;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 4, 8, 4);
            line->setSpacing(12);
            auto* preview = new BoardPreview(services_.previews, row);
            preview->setFixedSize(64, 44);
            preview->setAttribute(Qt::WA_TransparentForMouseEvents);
            preview->setBoard(board);
            line->addWidget(preview);
            QLabel* name = sectionLabel(row, QStringLiteral("opening-board-name"), TextRole::bodyLarge);
            name->setWordWrap(false);
            name->setText(board->name);
            // Each name runs in the direction of its own script, whatever the interface direction
            // is.
            name->setLayoutDirection(scriptDirectionOf(board->name, services_.neutral));
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(name, 1);
            // The selected row gets a check icon (only when icons exist) and the selected fill.
            if (selected) {
                auto* check = new QLabel(row);
                check->setObjectName(QStringLiteral("opening-board-check"));
                if (services_.controls.icons)
                    check->setPixmap(
                        services_.controls.icons->icon(QStringLiteral("check"), palette.primary).pixmap(24));
                line->addWidget(check);
                row->setStyleSheet(
                    QStringLiteral("QPushButton { background: %1; }")
                        .arg(QColor::fromRgba(settings_section_colors::selectedOptionFill).name(QColor::HexArgb)));
            }
            row->setMinimumHeight(56);
            const QString id = board->id;
            // The id is copied into the lambda, so the click still chooses the right board after
            // the rows change.
            connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
            listColumn_->addWidget(row);
            rows_ << QStringLiteral("board:") + board->id;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The setting

OpeningBoardSetting::OpeningBoardSetting(OpeningBoardServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("opening-board-setting"));
    setMaximumWidth(560);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The four labels are passed by reference and assigned inside. All of them ignore the mouse,
    // so a press anywhere on the card reaches the card and its event filter.
    const auto makeCard = [this](const QString& name, QLabel*& visual, QLabel*& title, QLabel*& line, QLabel*& check) {
        auto* card = new QFrame(this);
        card->setObjectName(name);
        card->setCursor(Qt::PointingHandCursor);
        card->installEventFilter(this);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(0);
        check = new QLabel(card);
        check->setObjectName(QStringLiteral("launch-option-check"));
        column->addWidget(check, 0, Qt::AlignLeading | Qt::AlignTop);
        visual = new QLabel(card);
        visual->setAlignment(Qt::AlignCenter);
        column->addWidget(visual, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        title = sectionLabel(card, QStringLiteral("launch-option-title"), TextRole::titleMedium);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addSpacing(4);
        line =
            sectionLabel(card, QStringLiteral("launch-option-line"), TextRole::bodySmall, QStringLiteral("secondary"));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        column->addStretch(1);
        for (QLabel* label : {visual, title, line, check}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return card;
    };
    homeCard_ = makeCard(QStringLiteral("launch-option-home"), homeIcon_, homeTitle_, homeLine_, homeCheck_);
    boardCard_ = makeCard(QStringLiteral("launch-option-board"), boardIcon_, boardTitle_, boardLine_, boardCheck_);
    preview_ = new BoardPreview(services_.previews, boardCard_);
    preview_->setFixedHeight(72);
    preview_->setMinimumWidth(96);
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Goes in at index 2, after the check and the icon and before the 8-pixel spacing, so the
    // preview takes the icon's place; refresh shows only one of the two.
    static_cast<QVBoxLayout*>(boardCard_->layout())->insertWidget(2, preview_, 0, Qt::AlignHCenter);
    boardTitle_->setWordWrap(false);
    row->addWidget(homeCard_, 1);
    row->addWidget(boardCard_, 1);

    connect(&services_.settings, &UserSettingsState::changed, this, &OpeningBoardSetting::follow);
    // Run once now, so the cards show the stored choice from the start.
    follow();
}

BoardPtr OpeningBoardSetting::shownBoard() const {
    // Null when no id is stored, while the board is still loading, or when the watch finds none.
    // In each of these cases the home card shows as chosen.
    if (!watch_ || !watch_->isReady()) return nullptr;
    return watch_->value();
}

void OpeningBoardSetting::follow() {
    const std::optional<QString> id = storedId(services_.settings);
    // The watch is replaced only when the id changes, so repeated settings changes for the same id
    // keep the board already loaded.
    if (id != watchedId_) {
        watchedId_ = id;
        delete watch_;
        watch_ = nullptr;
        if (id) {
            watch_ = new BoardWatch(services_.boards, *id, this);
            // Each change of the watched board, such as its name or its pictures, redraws the
            // cards.
            connect(watch_, &BoardWatchBase::changed, this, &OpeningBoardSetting::refresh);
        }
    }
    refresh();
}

void OpeningBoardSetting::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const AppIcons* icons = services_.controls.icons;
    const BoardPtr board = shownBoard();
    const bool boardChosen = board != nullptr;
    homeCard_->setStyleSheet(cardStyle(homeCard_, !boardChosen));
    boardCard_->setStyleSheet(cardStyle(boardCard_, boardChosen));
    homeCard_->setProperty("selected", !boardChosen);
    boardCard_->setProperty("selected", boardChosen);
    // With no icons the check is an empty pixmap. The fixed 20 by 20 size below keeps the layout
    // the same either way.
    const QPixmap check = icons ? icons->icon(QStringLiteral("check_circle"), palette.primary).pixmap(20) : QPixmap();
    homeCheck_->setPixmap(!boardChosen ? check : QPixmap());
    boardCheck_->setPixmap(boardChosen ? check : QPixmap());
    homeCheck_->setFixedSize(20, 20);
    boardCheck_->setFixedSize(20, 20);
    if (icons)
        homeIcon_->setPixmap(
            icons->icon(QStringLiteral("home"), !boardChosen ? palette.primary : palette.textSecondary).pixmap(32));
    homeTitle_->setText(l10n.text(MessageId::stHomeScreen));
    homeLine_->setText(l10n.text(MessageId::stAllBoards));
    boardIcon_->setVisible(!boardChosen);
    preview_->setVisible(boardChosen);
    if (boardChosen) {
        // The preview is given the board again only when the pointer differs.
        if (preview_->board() != board) preview_->setBoard(board);
        boardTitle_->setText(board->name);
        boardTitle_->setLayoutDirection(scriptDirectionOf(board->name, services_.neutral));
        boardLine_->setText(l10n.text(MessageId::stTapToChangeBoard));
    } else {
        if (icons) boardIcon_->setPixmap(icons->icon(QStringLiteral("rocket"), palette.textSecondary).pixmap(32));
        boardTitle_->setText(l10n.text(MessageId::stSpecificBoard));
        // Without a board the title follows the interface direction, which is why a direction
        // change calls refresh.
        boardTitle_->setLayoutDirection(layoutDirection());
        boardLine_->setText(l10n.text(MessageId::stChooseBoard));
    }
}

void OpeningBoardSetting::chooseHome() {
    // Only a stored id is cleared; with none there is nothing to write and nothing to say.
    if (!storedId(services_.settings)) return;
    // The service pointer is taken now, while the setting is known to be alive.
    auto clearing = clear(QPointer<OpeningBoardSetting>(this), &services_.defaults);
    Q_UNUSED(clearing);
}

void OpeningBoardSetting::chooseBoard() {
    auto picking = pick(QPointer<OpeningBoardSetting>(this));
    Q_UNUSED(picking);
}

QCoro::Task<void> OpeningBoardSetting::clear(QPointer<OpeningBoardSetting> self, DefaultBoardService* defaults) {
    bool failed = false;
    try {
        // Any exception counts as failure: it is logged and becomes an error message, not a crash.
        auto clearing = defaults->clearDefault(QString::fromLatin1(kSource));
        co_await clearing;
    } catch (...) {
        failed = true;
        qCWarning(lcSettings) << "The opening board was not cleared:" << describeError(std::current_exception());
    }
    // Checked only after the await, because self is not used before it.
    if (!self) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    if (failed)
        showMessageBar(self, l10n.commonErrorTryAgain(), ToastType::error);
    else
        showMessageBar(self, l10n.text(MessageId::stOpeningBoardRemoved), ToastType::success);
}

QCoro::Task<void> OpeningBoardSetting::pick(QPointer<OpeningBoardSetting> self) {
    // Callers pass a live self, since it is used before any await.
    auto* picker = new OpeningBoardPicker(self->services_, self);
    QPointer<OpeningBoardPicker> guard(picker);
    // The choice is read before the dialog deletes itself on close.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(picker, &QDialog::finished, picker, [picker, chosen] { *chosen = picker->chosen(); });
    auto closing = openUntilGone(picker);
    co_await closing;
    // Cancelling or a gone setting ends here without writing or showing a message.
    if (!self || !*chosen) co_return;
    bool failed = false;
    DefaultBoardService* defaults = &self->services_.defaults;
    try {
        auto setting = defaults->setDefault(**chosen, QString::fromLatin1(kSource));
        co_await setting;
    } catch (...) {
        failed = true;
        qCWarning(lcSettings) << "The opening board was not stored:" << describeError(std::current_exception());
    }
    if (!self) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    if (failed)
        showMessageBar(self, l10n.commonErrorTryAgain(), ToastType::error);
    else
        showMessageBar(self, l10n.text(MessageId::stBoardOpensAtStart), ToastType::success);
}

bool OpeningBoardSetting::eventFilter(QObject* watched, QEvent* event) {
    // A left release on a card acts like a click. The event is not consumed and goes on to the
    // base filter.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == homeCard_) chooseHome();
        if (watched == boardCard_) chooseBoard();
    }
    return QWidget::eventFilter(watched, event);
}

void OpeningBoardSetting::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // All three changes reach texts, icon colours or directions, so refresh runs for each.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange)
        refresh();
}

}  // namespace tovaka
