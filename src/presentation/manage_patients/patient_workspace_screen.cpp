/*
 * Builds one recipient's workspace screen: an app bar, a hint box, a create button, a status line
 * and a board collection inside a scroll area. The constructor makes the widgets and wires the
 * state signals. Retranslate sets texts, icons and colors, then calls rebuild. Rebuild refreshes
 * the title, the refresh button and the status, and passes the current boards and callbacks to the
 * create button and the collection view. The first show checks cloud permission, then either syncs
 * or returns to the patients list. Delete and reorder are coroutines that hold the screen through
 * a QPointer, toast any failure and sync only on success.
 */
#include "presentation/manage_patients/patient_workspace_screen.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/utils/text_script.h"
#include "presentation/manage_patients/manage_patients_screen.h"
#include "presentation/navigation/route_location.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

// The route's e-mail wins unless it is empty. Otherwise the boards are scanned in list order and
// the first non-empty counterpart e-mail is taken. For example, a route e-mail of "" and boards
// whose counterpart e-mails are none, "", "p@x" gives "p@x".
std::optional<QString> resolveWorkspaceEmail(const std::optional<QString>& routeEmail, const BoardList& boards) {
    if (routeEmail && !routeEmail->isEmpty()) return routeEmail;
    for (const BoardPtr& board : boards) {
        if (board->remoteCounterpartEmail && !board->remoteCounterpartEmail->isEmpty())
            return board->remoteCounterpartEmail;
    }
    // Reached when the route has no usable e-mail and no board carries one.
    return std::nullopt;
}

namespace {

// A clickable card that runs its callback on a left-button release.
class WorkspaceBoardCard : public QWidget {
public:
    WorkspaceBoardCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must land inside the card, so a press dragged off the card does nothing. An
        // empty callback is never called.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A flat tool button named for style sheets and lookups. Its glyph may be empty, because the icons
// are set later in retranslate.
QToolButton* barButton(QWidget* parent, const QString& name, const QString& glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

PatientWorkspaceScreen::PatientWorkspaceScreen(PatientWorkspaceServices services, PatientWorkspaceRoute route,
                                               QWidget* parent)
    : QWidget(parent), s_(std::move(services)), route_(std::move(route)) {
    setObjectName(QStringLiteral("patientWorkspaceScreen"));
    // The state is owned by this screen and must exist before the signal connection and the first
    // rebuild below use it.
    boards_ = s_.managedBoards(route_.rid);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* barWidget = new QWidget(this);
    barWidget->setObjectName(QStringLiteral("workspaceAppBar"));
    auto* bar = new QHBoxLayout(barWidget);
    // No text here; the icon is chosen in retranslate from the layout direction.
    back_ = barButton(barWidget, QStringLiteral("workspaceBack"), QString());
    bar->addWidget(back_);
    title_ = new QLabel(barWidget);
    title_->setObjectName(QStringLiteral("workspaceTitle"));
    // The title can hold an e-mail taken from data, so it is never read as markup.
    title_->setTextFormat(Qt::PlainText);
    bar->addWidget(title_, 1);
    refresh_ = barButton(barWidget, QStringLiteral("workspaceRefresh"), QString());
    bar->addWidget(refresh_);
    home_ = barButton(barWidget, QStringLiteral("workspaceHome"), QString());
    bar->addWidget(home_);
    layout->addWidget(barWidget);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    hintBox_ = new QWidget(page);
    hintBox_->setObjectName(QStringLiteral("workspaceHintBox"));
    hintBox_->setAttribute(Qt::WA_StyledBackground);
    auto* hintRow = new QHBoxLayout(hintBox_);
    hintRow->setContentsMargins(16, 16, 16, 16);
    hintIcon_ = new QLabel(hintBox_);
    hintRow->addWidget(hintIcon_, 0, Qt::AlignTop);
    hintRow->addSpacing(12);
    hint_ = new QLabel(hintBox_);
    hint_->setObjectName(QStringLiteral("workspaceHint"));
    hint_->setWordWrap(true);
    hintRow->addWidget(hint_, 1);
    column->addWidget(hintBox_);
    column->addSpacing(12);
    // Created with empty inputs; rebuild supplies the boards and callbacks.
    create_ = new CollectionCreateButton(s_.collection, CollectionCreateButton::Inputs{}, page);
    column->addWidget(create_);
    column->addSpacing(12);
    status_ = new QLabel(page);
    status_->setObjectName(QStringLiteral("workspaceStatus"));
    // It may carry the backend's words about a failure: never read as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(status_);
    collection_ = new BoardCollectionView(s_.collection, BoardCollectionView::Inputs{}, page);
    collection_->setObjectName(QStringLiteral("workspaceCollection"));
    column->addWidget(collection_);
    // Bottom room plus a stretch keep the content at the top of a tall scroll area.
    column->addSpacing(64);
    column->addStretch(1);
    scroll_->setWidget(page);
    layout->addWidget(scroll_, 1);

    connect(back_, &QToolButton::clicked, this, &PatientWorkspaceScreen::back);
    connect(home_, &QToolButton::clicked, this, [this] { s_.go(QStringLiteral("/home")); });
    connect(refresh_, &QToolButton::clicked, this, [this] { s_.syncWorkspace(route_.rid); });
    // Sync status and board changes only need a rebuild. A change in the patients list can change
    // a built-in title, and it goes through retranslate, which ends in rebuild.
    connect(&s_.syncStatus, &SyncStatusState::changed, this, &PatientWorkspaceScreen::rebuild);
    connect(boards_.get(), &ManagedBoardsState::changed, this, &PatientWorkspaceScreen::rebuild);
    connect(&s_.patients, &PatientsState::changed, this, &PatientWorkspaceScreen::retranslate);
    // Runs rebuild too, so boards already stored show before any sync.
    retranslate();
}

PatientWorkspaceScreen::~PatientWorkspaceScreen() = default;

// Keys the open-folder state and the collection for this recipient; rid "r1" gives "workspace:r1".
QString PatientWorkspaceScreen::viewId() const { return QStringLiteral("workspace:") + route_.rid; }

std::optional<QString> PatientWorkspaceScreen::resolvedEmail() const {
    return resolveWorkspaceEmail(route_.email, boards_->boards());
}

QString PatientWorkspaceScreen::title() const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // A built-in recipient's title depends on the language of the patient with the same recipient
    // id. If no patient matches, no language is passed.
    if (route_.builtin) {
        std::optional<QString> language;
        for (const Patient& patient : s_.patients.patients()) {
            if (patient.recipientId == route_.rid) {
                language = patient.builtinLanguage;
                break;
            }
        }
        return builtinPatientTitle(l10n, language);
    }
    // Otherwise the title names the e-mail, or the localized word for a patient when no e-mail
    // resolves.
    return l10n.text(MessageId::wsBoardsOf, {resolvedEmail().value_or(l10n.text(MessageId::wsPatient))});
}

QString PatientWorkspaceScreen::editLocation(const QString& boardId) const {
    // The workspace id always comes first; the e-mail is added only when one resolves, so no empty
    // e-mail parameter is ever sent.
    QList<std::pair<QString, QString>> query{{QStringLiteral("workspace"), route_.rid}};
    if (const std::optional<QString> email = resolvedEmail()) query.append({QStringLiteral("email"), *email});
    return locationWithQuery(locationPath({QStringLiteral("board"), boardId, QStringLiteral("edit")}), query);
}

QString PatientWorkspaceScreen::createLocation() const {
    QList<std::pair<QString, QString>> query{{QStringLiteral("workspace"), route_.rid}};
    if (const std::optional<QString> email = resolvedEmail()) query.append({QStringLiteral("email"), *email});
    return locationWithQuery(QStringLiteral("/create"), query);
}

void PatientWorkspaceScreen::back() {
    // An open folder is closed first, so leaving the screen takes a second back.
    if (s_.collection.openFolders.openFolder(viewId())) {
        s_.collection.openFolders.setOpenFolder(viewId(), std::nullopt);
        return;
    }
    s_.go(QStringLiteral("/manage-patients"));
}

void PatientWorkspaceScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the screen again does not repeat the permission check and sync.
    if (opened_) return;
    opened_ = true;
    // After the first frame, so the stored boards show at once.
    QPointer<PatientWorkspaceScreen> self = this;
    // The coroutine outlives this call, so it gets a QPointer rather than a raw pointer.
    QTimer::singleShot(0, this, [self] { open(self); });
}

QCoro::Task<void> PatientWorkspaceScreen::open(QPointer<PatientWorkspaceScreen> self) {
    if (!self) co_return;
    auto checking = self->s_.ensureCloudAllowed(self);
    const bool allowed = co_await checking;
    // The permission check may wait on the user, so the screen can be gone by now.
    if (!self) co_return;
    if (allowed)
        self->s_.syncWorkspace(self->route_.rid);
    else
        self->s_.go(QStringLiteral("/manage-patients"));
}

void PatientWorkspaceScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void PatientWorkspaceScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    back_->setToolTip(l10n.text(MessageId::wsBack));
    refresh_->setToolTip(l10n.text(MessageId::wsRefresh));
    home_->setToolTip(l10n.text(MessageId::wsHomeScreen));
    hint_->setText(l10n.text(MessageId::wsWorkspaceHint));
    // The hint icon shows whether the recipient is built-in or a person.
    hintIcon_->setPixmap(s_.icons.pixmap(route_.builtin ? QStringLiteral("public") : QStringLiteral("person"),
                                         colors.primary, 24, devicePixelRatioF()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts, back points forward.
    back_->setIcon(
        s_.icons.icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), colors.textPrimary));
    home_->setIcon(s_.icons.icon(QStringLiteral("home"), colors.textPrimary));
    hintBox_->setStyleSheet(QStringLiteral("#workspaceHintBox { background: %1; border: 1px solid %2; border-radius: "
                                           "16px; }")
                                .arg(colors.surface.name(), colors.divider.name()));
    QFont heading = title_->font();
    heading.setFamilies({QStringLiteral("SuezOne"), QStringLiteral("NotoSansArabic")});
    heading.setPixelSize(28);
    title_->setFont(heading);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.primary.name()));
    // Only built-in workspaces get a tinted bar and page, at alpha 20 and 12 out of 255.
    if (route_.builtin) {
        QColor bar = colors.primary;
        bar.setAlpha(20);
        QColor page = colors.primary;
        page.setAlpha(12);
        // Found through the object name set in the constructor, so that name must not change.
        findChild<QWidget*>(QStringLiteral("workspaceAppBar"))
            ->setStyleSheet(QStringLiteral("#workspaceAppBar { background: %1; }").arg(bar.name(QColor::HexArgb)));
        scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(page.name(QColor::HexArgb)));
    }
    rebuild();
}

void PatientWorkspaceScreen::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(title());
    // Refresh is disabled while the sync status reads syncing.
    const bool syncing = s_.syncStatus.status() == SyncStatus::syncing;
    refresh_->setEnabled(!syncing);
    refresh_->setIcon(s_.icons.icon(QStringLiteral("refresh"), AppPaletteContext::colors(this).textPrimary));
    // A list that could not be read says why: in place of the grid before any list came, above the boards last
    // read after (the grid stays, and with it a press held on one of its cards).
    const std::optional<QString>& error = boards_->error();
    // Until a list has loaded, the status shows the error or an ellipsis. The collection stays
    // hidden, and its inputs are not updated.
    if (!boards_->isLoaded()) {
        status_->setText(error ? l10n.text(MessageId::wsError, {*error}) : QStringLiteral("…"));
        status_->show();
        collection_->hide();
        return;
    }
    status_->setText(error ? l10n.text(MessageId::wsError, {*error}) : QString());
    // Once loaded, the status line shows only while an error exists.
    status_->setVisible(error.has_value());
    collection_->show();
    const std::optional<QString> email = resolvedEmail();
    const BoardList& boards = boards_->boards();
    // The views may call these callbacks after the screen is destroyed, so each one captures a
    // QPointer and checks it first.
    QPointer<PatientWorkspaceScreen> self = this;
    const QString rid = route_.rid;
    create_->setInputs(CollectionCreateButton::Inputs{.boards = boards,
                                                      .onCreateBoard =
                                                          [self] {
                                                              if (self) self->s_.go(self->createLocation());
                                                          },
                                                      .onChanged =
                                                          [self] {
                                                              if (self) self->s_.syncWorkspace(self->route_.rid);
                                                          },
                                                      .workspaceRecipientId = rid,
                                                      .workspaceRecipientEmail = email,
                                                      .isTemplate = false,
                                                      .collectionKey = viewId()});
    collection_->setInputs(BoardCollectionView::Inputs{
        .boards = boards,
        .cardBuilder = [self](const BoardPtr& board, std::optional<CollectionBoardActions> actions) -> QWidget* {
            return self ? self->cardFor(board, std::move(actions)) : nullptr;
        },
        .editable = true,
        .onChanged =
            [self] {
                if (self) self->s_.syncWorkspace(self->route_.rid);
            },
        .onReorder =
            [self](BoardList order) {
                // The returned task is not awaited here; persistOrder guards itself after its
                // write.
                if (self) self->persistOrder(std::move(order));
            },
        .onLongPress =
            [self](BoardPtr board) {
                // A long press skips the menu and opens the editor directly.
                if (self) self->s_.go(self->editLocation(board->id));
            },
        .scrollArea = scroll_,
        .workspaceRecipientId = rid,
        .workspaceRecipientEmail = email,
        .isTemplate = false,
        .collectionKey = viewId()});
}

QWidget* PatientWorkspaceScreen::cardFor(const BoardPtr& board, std::optional<CollectionBoardActions> actions) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPointer<PatientWorkspaceScreen> self = this;
    // The tap callback keeps copies of the board and its actions, so the menu can be built later.
    auto* card = new WorkspaceBoardCard(
        [self, board, actions] {
            if (self) self->boardMenu(board, actions);
        },
        nullptr);
    card->setObjectName(QStringLiteral("workspaceBoardCard"));
    // Tags the card with its board id so it can be found by board.
    card->setProperty("boardId", board->id);
    card->setStyleSheet(QStringLiteral("WorkspaceBoardCard, QWidget#workspaceBoardCard { background: %1; border: 1px "
                                       "solid %2; border-radius: 16px; }")
                            .arg(colors.surface.name(), colors.divider.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    auto* preview = new BoardPreview(s_.collection.previews, card);
    preview->setBoard(board);
    column->addWidget(preview, 1);
    auto* name = new QLabel(board->name, card);
    name->setObjectName(QStringLiteral("workspaceBoardName"));
    name->setTextFormat(Qt::PlainText);
    // The name's direction follows its script, so a right-to-left name lines up with its own
    // reading order.
    name->setLayoutDirection(scriptDirectionOf(board->name, s_.neutralText));
    column->addWidget(name);
    auto* size = new QLabel(
        l10n.text(MessageId::wsGridSize, {QString::number(board->gridColumns), QString::number(board->gridRows)}),
        card);
    size->setObjectName(QStringLiteral("workspaceBoardSize"));
    size->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    column->addWidget(size);
    return card;
}

void PatientWorkspaceScreen::boardMenu(const BoardPtr& board, std::optional<CollectionBoardActions> actions) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("workspaceBoardMenu"));
    // Each popup makes a new menu, which deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* header = menu->addAction(board->name);
    // A disabled first entry works as a header with the board's name.
    header->setEnabled(false);
    QPointer<PatientWorkspaceScreen> self = this;
    const QString id = board->id;
    QAction* open = menu->addAction(s_.icons.icon(QStringLiteral("edit"), AppPaletteContext::colors(this).textPrimary),
                                    l10n.text(MessageId::wsOpenBoard));
    open->setObjectName(QStringLiteral("workspaceOpenBoard"));
    connect(open, &QAction::triggered, this, [self, id] {
        if (self) self->s_.go(self->editLocation(id));
    });
    // Collection-provided tiles appear only when the view supplied actions for this card.
    if (actions) menu->addActions(actions->menuTiles(menu, s_.icons));
    QAction* remove = menu->addAction(s_.icons.icon(QStringLiteral("delete"), AppPaletteContext::colors(this).error),
                                      l10n.text(MessageId::wsDelete));
    remove->setObjectName(QStringLiteral("workspaceDeleteBoard"));
    connect(remove, &QAction::triggered, this, [self, board] {
        // Deletion runs through the static coroutine, so it survives the menu closing.
        if (self) runDelete(self, board);
    });
    // Not blocking: the menu appears at the cursor and this returns at once.
    menu->popup(QCursor::pos());
}

// The public way to delete, using the same path as the menu.
QCoro::Task<void> PatientWorkspaceScreen::confirmDelete(BoardPtr board) { return runDelete(this, board); }

QCoro::Task<void> PatientWorkspaceScreen::runDelete(QPointer<PatientWorkspaceScreen> self, BoardPtr board) {
    if (!self) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    QDialog* dialog =
        createScreenDialog(self, QStringLiteral("workspaceDeleteDialog"), l10n.text(MessageId::wsDeleteTitle));
    auto* layout = new QVBoxLayout(dialog);
    auto* text = new QLabel(
        l10n.text(MessageId::wsDeleteBody, {QStringLiteral("\"") + board->name + QStringLiteral("\"")}), dialog);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n.text(MessageId::commonCancel), QDialogButtonBox::RejectRole);
    QPushButton* remove = buttons->addButton(l10n.text(MessageId::wsDelete), QDialogButtonBox::AcceptRole);
    remove->setObjectName(QStringLiteral("workspaceDeleteConfirm"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(AppPaletteContext::colors(self).error.name()));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Waits for the dialog to go away; anything but a confirmation ends here.
    auto waiting = openUntilGone(dialog);
    const bool confirmed = co_await waiting;
    // The screen may also have closed while the dialog was open.
    if (!confirmed || !self) co_return;
    std::optional<QString> failure;
    try {
        auto deleting = self->s_.collection.boards.deleteBoard(board->id);
        co_await deleting;
    } catch (...) {
        // The exception becomes text here, so it can be shown only after the screen is confirmed
        // to exist.
        failure = describeError(std::current_exception());
    }
    if (!self) co_return;
    // Nothing was deleted: there is nothing for the patient's device either.
    if (failure) {
        self->showError(*failure);
        co_return;
    }
    // Only a successful delete syncs, sending the removal on.
    self->s_.syncWorkspace(self->route_.rid);
}

void PatientWorkspaceScreen::showError(const QString& error) {
    AppToast::show(window(), AppLocalizations::of(this).text(MessageId::wsError, {error}), ToastType::error);
}

QCoro::Task<void> PatientWorkspaceScreen::persistOrder(BoardList boards) {
    // Taken before awaiting, because the member coroutine's this may dangle after the write.
    QPointer<PatientWorkspaceScreen> self = this;
    QStringList ids;
    QList<int> orders;
    const int n = static_cast<int>(boards.size());
    for (int i = 0; i < n; ++i) {
        ids << boards[static_cast<size_t>(i)]->id;
        // The first board gets the highest order; boards [A, B, C] get 3, 2 and 1.
        orders << n - i;
    }
    std::optional<QString> failure;
    try {
        auto writing = s_.collection.boards.updateBoardOrders(ids, orders);
        co_await writing;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self) co_return;
    // The order stayed as it was: nothing to report or to send.
    if (failure) {
        self->showError(*failure);
        co_return;
    }
    // Reporting is optional. The section tells built-in workspaces apart from a patient's.
    if (self->s_.reportReordered)
        self->s_.reportReordered(n, self->route_.builtin ? QStringLiteral("builtin") : QStringLiteral("workspace"));
    self->s_.syncWorkspace(self->route_.rid);
}

}  // namespace tovaka
