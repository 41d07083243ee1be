/*
 * Builds the home screen's board area from two panels: one for search results and one for
 * sections. The sections panel holds one section per controller of received boards, and below them
 * the four fixed sections. Each HomeFixedSection watches its list, the lock, the selection mode,
 * its open state and the account. On each change it rebuilds only the header controls or body that
 * actually changed, and it reuses the collection view when it can. HomeBoardSections shows the
 * search panel once the query is long enough. It keeps received sections keyed by controller id
 * across refreshes, and persistOrder writes a reordering made in a section.
 */
#include "presentation/home/home_board_sections.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/services/analytics_service.h"
#include "platform/asset_bundle.h"
#include "presentation/board/help_bubble.h"
#include "presentation/home/board_card.h"
#include "presentation/home/board_collection_view.h"
#include "presentation/home/board_load_error.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

const QList<HomeSectionSpec>& HomeSectionSpec::all() {
    // The constructor pairs these specs by index with the user, pack, template and special lists,
    // so this order must match that list.
    static const QList<HomeSectionSpec> specs{
        {.sectionKey = SectionExpandNotifier::kMyBoards,
         .identity = QStringLiteral("home-own-boards"),
         .createRoute = QStringLiteral("/create"),
         .allowMultiSelect = true,
         .givesScroll = true},
        {.sectionKey = SectionExpandNotifier::kPackBoards,
         .identity = QStringLiteral("home-builtin-boards"),
         .readOnly = true,
         .isPack = true},
        {.sectionKey = SectionExpandNotifier::kTemplateBoards,
         .identity = QStringLiteral("home-template-boards"),
         .createRoute = QStringLiteral("/create?isTemplate=true"),
         .isTemplate = true,
         .givesScroll = true},
        {.sectionKey = SectionExpandNotifier::kSpecialBoards,
         .identity = QStringLiteral("home-special-boards"),
         .readOnly = true},
    };
    return specs;
}

namespace {

QString accountText(const HomeSectionServices& services) {
    // With no active account the key text is "null", so collection keys read
    // "home:null:<section>".
    return services.home.lists().activeAccountId().value_or(QStringLiteral("null"));
}

QWidget* centred(QWidget* child, const QString& objectName) {
    auto* box = new QWidget;
    box->setObjectName(objectName);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

// Plain text keeps error messages from being read as rich text; the colour comes from the palette
// that applies to `context`.
QLabel* mutedLine(const QString& text, const QString& objectName, const QWidget* context) {
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(0, 24, 0, 24);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(AppPaletteContext::colors(context).textHint.name()));
    return label;
}

BoardCollectionView::CardBuilder ownCards(const HomeSectionServices& services, HomeCardKind kind) {
    // The lambda holds `services` by reference, so the services must outlive every view built with
    // it; without an ownCard builder it yields an empty widget.
    return [&services, kind](const BoardPtr& board, std::optional<CollectionBoardActions> actions) -> QWidget* {
        HomeCardKind card = kind;
        card.collectionActions = std::move(actions);
        return services.cards.ownCard ? services.cards.ownCard(board, std::move(card)) : new QWidget;
    };
}

BoardCollectionView::CardUpdater ownCardUpdates(const HomeSectionServices& services, HomeCardKind kind) {
    return [&services, kind](QWidget* card, const BoardPtr& board, std::optional<CollectionBoardActions> actions) {
        HomeCardKind now = kind;
        now.collectionActions = std::move(actions);
        // Without a custom updater it falls back to updateHomeCard, which accepts only a BoardCard
        // already showing the same board id.
        return services.cards.updateOwnCard ? services.cards.updateOwnCard(card, board, std::move(now))
                                            : updateHomeCard(card, board, std::move(now));
    };
}

}  // namespace

bool updateHomeCard(QWidget* card, BoardPtr board, HomeCardKind kind) {
    auto* own = qobject_cast<BoardCard*>(card);
    // False means the card could not take this board in place: it is of another type, the board is
    // null, or it shows another id.
    if (!own || !board || own->board()->id != board->id) return false;
    own->setBoard(std::move(board));
    own->setOptions(BoardCardOptions{.isTemplate = kind.isTemplate,
                                     .isPack = kind.isPack,
                                     .reorderable = kind.reorderable,
                                     .collectionActions = std::move(kind.collectionActions)});
    return true;
}

bool updateReceivedCard(QWidget* card, BoardPtr board) {
    auto* received = qobject_cast<ReceivedBoardCard*>(card);
    if (!received || !board || received->board()->id != board->id) return false;
    received->setBoard(std::move(board));
    return true;
}

// One of the four fixed sections, following its list, the lock, the selection mode and its open state.
class HomeFixedSection : public QWidget {
public:
    HomeFixedSection(const HomeSectionServices& services, HomeSectionSpec spec, HomeBoardList& list,
                     QAbstractScrollArea* scrollArea, QImage mascot, QWidget* parent)
        : QWidget(parent),
          services_(services),
          spec_(std::move(spec)),
          list_(list),
          scrollArea_(scrollArea),
          mascot_(std::move(mascot)) {
        // The spec's identity doubles as the object name, so each fixed section can be found by
        // it.
        setObjectName(spec_.identity);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        section_ = new CollapsibleSection(services_.helpBubble, &services_.icons, this);
        // Expand and collapse animations are turned off when the preview pictures report reduced
        // animations.
        section_->setAnimationsEnabled(!services_.collections.previews.pictures.animationsReduced());
        column->addWidget(section_);

        HomeState& home = services_.home;
        connect(section_, &CollapsibleSection::toggleRequested, this,
                [this] { services_.home.sections().toggle(spec_.sectionKey); });
        // The open state only affects the header (the pill appears only while open), so the body
        // is not rebuilt here.
        connect(&home.sections(), &SectionExpandNotifier::changed, this, [this] {
            section_->setExpanded(expanded(), true);
            refreshActions();
        });
        connect(&list_, &HomeBoardList::changed, this, [this] { refresh(); });
        connect(&services_.lock, &HomeLockState::changed, this, [this] { refresh(); });
        connect(&home.ui(), &HomeUiState::selectionModeChanged, this, [this] { refresh(); });
        connect(&home.lists(), &HomeBoardLists::activeAccountChanged, this, [this] {
            // Another account: a fresh collection view, with the new collection key.
            dropBody();
            refresh();
        });
        // The starting state is applied without animation; the `true` passed on later changes
        // animates them.
        section_->setExpanded(expanded(), false);
        refreshTexts();
        refresh();
    }

    const HomeSectionSpec& spec() const { return spec_; }

protected:
    void changeEvent(QEvent* event) override {
        // The base handler runs first; only a locale change goes on. The body and both
        // locale-dependent buttons are dropped, and refresh then rebuilds them in the new
        // language. The QPointers become null after delete, and create_ is kept because
        // refreshActions hands it fresh inputs.
        QWidget::changeEvent(event);
        if (event->type() != QEvent::LocaleChange) return;
        refreshTexts();
        dropBody();
        delete inlineCreate_;
        // Its label is in the language it was made in.
        delete pill_;
        actionsPlaced_ = false;
        refresh();
    }
    // The size class is the window's, which can change while this section keeps its own size, and a section made
    // before it sits in its window measures the window only once it is shown there.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The filter moves with the section when it is shown in another window, so resizes of the
        // current window reach eventFilter.
        if (watchedWindow_ != window()) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = window();
            watchedWindow_->installEventFilter(this);
        }
        if (pill_) pill_->setCompact(ResponsiveContext(this).isPhone());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watchedWindow_ && event->type() == QEvent::Resize && pill_)
            pill_->setCompact(ResponsiveContext(this).isPhone());
        return QWidget::eventFilter(watched, event);
    }

private:
    // Records what the body shows, so refreshBody can leave an identical body in place instead of
    // rebuilding it.
    enum class Body { none, loading, failed, empty, boards };

    bool expanded() const { return services_.home.sections().isExpanded(spec_.sectionKey); }
    bool locked() const { return services_.lock.isLocked(); }
    // Cards are editable only when the app is unlocked, no multi-selection is running and the
    // section is not read-only.
    bool editable() const { return !locked() && !services_.home.ui().selectionMode() && !spec_.readOnly; }
    // Example: account "a1" in a section keyed "s" gives "home:a1:s"; a new account therefore
    // gives a new key.
    QString collectionKey() const {
        return QStringLiteral("home:") + accountText(services_) + QLatin1Char(':') + spec_.sectionKey;
    }

    // Anything that is not one of the first three keys, including the special section, gets the
    // special texts.
    void refreshTexts() {
        const AppLocalizations& l10n = AppLocalizations::of(this);
        const QString& key = spec_.sectionKey;
        if (key == SectionExpandNotifier::kMyBoards) {
            section_->setTitle(l10n.homeMyBoardsTitle());
            section_->setHelpText(l10n.homeMyBoardsHelp());
        } else if (key == SectionExpandNotifier::kPackBoards) {
            section_->setTitle(l10n.homePackTitle());
            section_->setHelpText(l10n.homePackHelp());
        } else if (key == SectionExpandNotifier::kTemplateBoards) {
            section_->setTitle(l10n.homeTemplatesTitle());
            section_->setHelpText(l10n.homeTemplatesHelp());
        } else {
            section_->setTitle(l10n.homeSpecialTitle());
            section_->setHelpText(l10n.homeSpecialHelp());
        }
    }

    void refresh() {
        refreshActions();
        refreshBody();
    }

    // Makes or drops each header control so that it matches the current state, and marks the
    // header for placing again only when the set of controls changed. Example: My boards, unlocked
    // and open, shows the pill and the create button. When locked it shows only the inline create
    // button, because the lock removes both the pill and the collection create button.
    void refreshActions() {
        const bool isLocked = locked();
        HomeUiState& ui = services_.home.ui();
        const bool wantPill = spec_.allowMultiSelect && !isLocked && expanded();
        if (wantPill && !pill_) {
            const AppLocalizations& l10n = AppLocalizations::of(this);
            pill_ = new SectionActionPill(&services_.icons,
                                          {.iconName = QStringLiteral("check"),
                                           .selectedIconName = QStringLiteral("check_circle"),
                                           .label = l10n.homeMultiSelect(),
                                           .compact = ResponsiveContext(this).isPhone(),
                                           .tooltip = l10n.homeMultiSelectTooltip()},
                                          section_);
            pill_->setObjectName(QStringLiteral("section-multi-select"));
            actionsPlaced_ = false;
            connect(pill_, &QAbstractButton::clicked, this, [this] {
                HomeUiState& state = services_.home.ui();
                const bool on = !state.selectionMode();
                state.setSelectionMode(on);
                // Leaving selection mode also clears the selected ids, so no selection outlives
                // the mode.
                if (!on) state.setSelectedBoardIds({});
            });
        } else if (!wantPill && pill_) {
            delete pill_;
            actionsPlaced_ = false;
        }
        if (pill_) {
            pill_->setSelected(ui.selectionMode());
            pill_->setCompact(ResponsiveContext(this).isPhone());
        }

        const bool wantInline = !spec_.readOnly && isLocked;
        if (wantInline && !inlineCreate_) {
            inlineCreate_ = new InlineCreateButton(&services_.icons, spec_.isTemplate,
                                                   ResponsiveContext(this).isPhonePortrait(), section_);
            connect(inlineCreate_, &QAbstractButton::clicked, this,
                    [this] { HomeBoardSections::onCreateTap(services_, spec_.createRoute); });
            actionsPlaced_ = false;
        } else if (!wantInline && inlineCreate_) {
            delete inlineCreate_;
            actionsPlaced_ = false;
        }

        const bool wantCreate = !spec_.readOnly && !isLocked;
        // The inputs are rebuilt on every call, so an existing create button follows the list; a
        // list that is not ready passes no boards.
        CollectionCreateButton::Inputs inputs{
            .boards = list_.isReady() ? list_.boards() : BoardList{},
            .onCreateBoard = [this] { HomeBoardSections::onCreateTap(services_, spec_.createRoute); },
            .onChanged = services_.syncAll,
            .isTemplate = spec_.isTemplate,
            .collectionKey = collectionKey(),
        };
        if (wantCreate && !create_) {
            create_ = new CollectionCreateButton(services_.collections, std::move(inputs), section_);
            create_->setObjectName(QStringLiteral("section-create"));
            actionsPlaced_ = false;
        } else if (wantCreate) {
            create_->setInputs(std::move(inputs));
        } else if (create_) {
            delete create_;
            actionsPlaced_ = false;
        }

        QList<QWidget*> actions;
        if (pill_) actions.append(pill_);
        if (inlineCreate_) actions.append(inlineCreate_);
        if (create_) actions.append(create_);
        // The set of controls is unchanged, so the header keeps its placement; the controls above
        // were already updated in place.
        if (actionsPlaced_) return;
        actionsPlaced_ = true;
        section_->setActions(actions);
        // Both create buttons hide while the section is closed; the pill needs no such rule
        // because it exists only while open.
        if (inlineCreate_) section_->setHiddenWhileClosed(inlineCreate_);
        if (create_) section_->setHiddenWhileClosed(create_);
    }

    void dropBody() {
        // view_ is cleared together with the body, so nothing points at a view the section no
        // longer shows.
        section_->setBodyContent(nullptr);
        body_ = Body::none;
        view_ = nullptr;
    }

    // Picks the body in priority order: loading, failed, empty, boards. Each branch returns early
    // when the same body is already shown, so repeated change signals do not rebuild widgets.
    void refreshBody() {
        if (list_.isLoading()) {
            if (body_ == Body::loading) return;
            dropBody();
            section_->setBodyContent(centred(new ProgressRing(36, 3), QStringLiteral("section-loading")));
            body_ = Body::loading;
            return;
        }
        if (list_.hasFailed()) {
            const QString error = list_.errorMessage();
            // The same error text keeps the same error widget; a different message replaces it.
            if (body_ == Body::failed && failedWith_ == error) return;
            dropBody();
            HomeBoardLists& lists = services_.home.lists();
            BoardLoadErrorServices errorServices{
                .ui = services_.home.ui(),
                .lock = services_.lock,
                .pinLock = services_.pinLock,
                .debugLog = services_.debugLog,
                .refreshLists = [&lists] { lists.refresh(); },
                .resetData = services_.resetData,
                .restartStartup = services_.restartStartup,
                .icons = &services_.icons,
            };
            section_->setBodyContent(new BoardLoadError(errorServices, error, std::nullopt, mascot_, this));
            body_ = Body::failed;
            failedWith_ = error;
            return;
        }
        const bool isLocked = locked();
        // The empty state is used only when there are no boards, the section is not the template
        // one, and the section is locked or read-only. An empty unlocked editable section still
        // gets a collection view.
        if (list_.boards().empty() && !spec_.isTemplate && (isLocked || spec_.readOnly)) {
            // Without a create button the lock changes nothing on the empty state.
            if (body_ == Body::empty && (emptyLocked_ == isLocked || spec_.createRoute.isEmpty())) return;
            dropBody();
            auto* empty = new EmptyUserState(mascot_, &services_.icons, !spec_.createRoute.isEmpty(), isLocked, this);
            connect(empty, &EmptyUserState::createRequested, this,
                    [this] { HomeBoardSections::onCreateTap(services_, spec_.createRoute); });
            section_->setBodyContent(empty);
            body_ = Body::empty;
            emptyLocked_ = isLocked;
            return;
        }
        const bool canEdit = editable();
        // The list changed but editability did not, so the view only receives the new boards.
        if (body_ == Body::boards && view_ && viewEditable_ == canEdit) {
            // Only the list changed: the view follows it card by card.
            view_->setBoards(list_.boards());
            return;
        }
        const HomeSectionServices& services = services_;
        const bool isTemplate = spec_.isTemplate;
        // A QPointer lets persistOrder tell, after its wait, whether this section still exists
        // before it shows a toast.
        QPointer<QWidget> context(this);
        const HomeCardKind kind{.isTemplate = spec_.isTemplate,
                                .isPack = spec_.isPack,
                                .reorderable = canEdit,
                                .collectionActions = std::nullopt};
        BoardCollectionView::Inputs inputs{
            .boards = list_.boards(),
            .cardBuilder = ownCards(services_, kind),
            .cardUpdater = ownCardUpdates(services_, kind),
            .editable = canEdit,
            .onChanged = services_.syncAll,
            .onReorder = canEdit ? std::function<void(BoardList)>([&services, isTemplate, context](BoardList boards) {
                HomeBoardSections::persistOrder(services, std::move(boards), isTemplate, context);
            })
                                 : std::function<void(BoardList)>(),
            .onLongPress =
                [&services](BoardPtr board) {
                    // A long press opens the board's edit route, for example "/board/42/edit" for
                    // id 42.
                    if (services.navigate) services.navigate(QStringLiteral("/board/%1/edit").arg(board->id));
                },
            .scrollArea = spec_.givesScroll ? scrollArea_ : nullptr,
            .isTemplate = spec_.isTemplate,
            .collectionKey = collectionKey(),
            .cardDrawsBorder = true,
            .showCreateButton = false,
        };
        viewEditable_ = canEdit;
        // Editability changed on an existing view, so new inputs are applied to the same view
        // instead of replacing it.
        if (body_ == Body::boards && view_) {
            // The lock or the selection mode: the same cards follow in place.
            view_->setInputs(std::move(inputs));
            return;
        }
        dropBody();
        view_ = new BoardCollectionView(services_.collections, std::move(inputs), this);
        view_->setObjectName(QStringLiteral("section-collection"));
        section_->setBodyContent(view_);
        body_ = Body::boards;
    }

    const HomeSectionServices& services_;
    HomeSectionSpec spec_;
    HomeBoardList& list_;
    QAbstractScrollArea* scrollArea_;
    QImage mascot_;
    CollapsibleSection* section_ = nullptr;
    QPointer<SectionActionPill> pill_;
    QPointer<QWidget> watchedWindow_;
    QPointer<InlineCreateButton> inlineCreate_;
    QPointer<CollectionCreateButton> create_;
    Body body_ = Body::none;
    QString failedWith_;
    bool emptyLocked_ = false;
    BoardCollectionView* view_ = nullptr;
    bool viewEditable_ = false;
    // The header's controls are placed again only when one of them was made or dropped.
    bool actionsPlaced_ = false;
};

// --- HomeBoardSections ---

HomeBoardSections::HomeBoardSections(const HomeSectionServices& services, QAbstractScrollArea* scrollArea,
                                     QWidget* parent)
    : QWidget(parent), services_(services), scrollArea_(scrollArea) {
    setObjectName(QStringLiteral("home-board-sections"));
    // The mascot is read once here and shared by every fixed section; a missing asset leaves a
    // null image.
    QImage mascot;
    if (const std::optional<QByteArray> bytes =
            services_.collections.previews.pictures.assets.readBytes(BoardPreview::mascotAsset))
        mascot = QImage::fromData(*bytes);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    searchPanel_ = new QWidget(this);
    searchPanel_->setObjectName(QStringLiteral("home-search-results"));
    searchLayout_ = new QVBoxLayout(searchPanel_);
    searchLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(searchPanel_);

    sectionsPanel_ = new QWidget(this);
    sectionsPanel_->setObjectName(QStringLiteral("home-sections"));
    sectionsLayout_ = new QVBoxLayout(sectionsPanel_);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(0);
    remotePanel_ = new QWidget(sectionsPanel_);
    remotePanel_->setObjectName(QStringLiteral("home-remote-sections"));
    remoteLayout_ = new QVBoxLayout(remotePanel_);
    remoteLayout_->setContentsMargins(0, 0, 0, 0);
    remoteLayout_->setSpacing(0);
    sectionsLayout_->addWidget(remotePanel_);

    HomeBoardLists& lists = services_.home.lists();
    // Indexed in parallel with HomeSectionSpec::all(), whose order these four lists follow.
    const QList<HomeBoardList*> sources{&lists.userBoards(), &lists.packBoards(), &lists.templateBoards(),
                                        &lists.specialBoards()};
    const QList<HomeSectionSpec>& specs = HomeSectionSpec::all();
    for (qsizetype i = 0; i < specs.size(); ++i) {
        // The gap goes between sections only, not before the first one.
        if (i > 0) sectionsLayout_->addSpacing(sectionGap);
        auto* section = new HomeFixedSection(services_, specs[i], *sources[i], scrollArea_, mascot, sectionsPanel_);
        fixed_.append(section);
        sectionsLayout_->addWidget(section);
    }
    column->addWidget(sectionsPanel_);
    // The stretch keeps the panels at the top when they are shorter than the space available.
    column->addStretch();

    connect(&services_.received, &ReceivedBoardsState::changed, this, [this] { refreshRemote(); });
    connect(&services_.home.ui(), &HomeUiState::searchQueryChanged, this, [this] { refreshMode(); });
    connect(&services_.home.search(), &BoardSearch::currentChanged, this, [this] { refreshMode(); });
    connect(&services_.lock, &HomeLockState::changed, this, [this] { refreshMode(); });
    refreshRemote();
    refreshMode();
}

HomeBoardSections::~HomeBoardSections() = default;

bool HomeBoardSections::isShowingSearch() const {
    // Queries shorter than the minimum length keep the sections on screen and leave the search
    // panel hidden.
    return services_.home.ui().searchQuery().size() >= BoardSearch::kMinimumQueryLength;
}

QString HomeBoardSections::collectionKey(const QString& sectionKey) const {
    return QStringLiteral("home:") + accountText(services_) + QLatin1Char(':') + sectionKey;
}

QStringList HomeBoardSections::remoteSectionOrder() const {
    QStringList order;
    // Spacer items have no widget, so the cast yields null for them and only controller sections
    // are listed.
    for (int i = 0; i < remoteLayout_->count(); ++i)
        if (auto* section = qobject_cast<RemoteControllerSection*>(remoteLayout_->itemAt(i)->widget()))
            order.append(section->controllerUserId());
    return order;
}

void HomeBoardSections::refreshMode() {
    const bool searching = isShowingSearch();
    sectionsPanel_->setVisible(!searching);
    searchPanel_->setVisible(searching);
    // The search is refreshed only while it is shown; on leaving it, its last content stays hidden
    // in the panel.
    if (searching) refreshSearch();
}

void HomeBoardSections::refreshSearch() {
    BoardSearchResults& results = services_.home.search().current();
    QWidget* content = nullptr;
    // A status widget stands in for the results while loading, after a failure, or when there are
    // no boards; otherwise `content` stays null and a collection view is used.
    if (results.status() == BoardSearchResults::Status::loading) {
        content = centred(new ProgressRing(36, 3), QStringLiteral("search-loading"));
    } else if (results.status() == BoardSearchResults::Status::failed) {
        content = mutedLine(AppLocalizations::of(this).homeSearchError(describeError(results.error())),
                            QStringLiteral("search-error"), this);
    } else if (results.boards().empty()) {
        content = mutedLine(AppLocalizations::of(this).homeSearchNoResults(), QStringLiteral("search-empty"), this);
    }
    HomeBoardLists& lists = services_.home.lists();
    // Boards can be moved into user or template boards, but only into those lists that have
    // finished loading.
    BoardList targets = lists.userBoards().isReady() ? lists.userBoards().boards() : BoardList{};
    if (lists.templateBoards().isReady())
        targets.insert(targets.end(), lists.templateBoards().boards().begin(), lists.templateBoards().boards().end());
    const HomeSectionServices& services = services_;
    BoardCollectionView::Inputs inputs{
        .boards = results.boards(),
        .cardBuilder = ownCards(services_, {}),
        .cardUpdater = ownCardUpdates(services_, {}),
        .editable = !services_.lock.isLocked(),
        .onChanged = services.syncAll,
        .cardDrawsBorder = true,
        .showCreateButton = false,
        .moveTargets = std::move(targets),
    };
    // Results are showing already, so the existing view follows the new results without being
    // replaced.
    if (!content && searchView_) {
        searchView_->setInputs(std::move(inputs));
        return;
    }
    while (QLayoutItem* item = searchLayout_->takeAt(0)) {
        // Old widgets are removed from the layout now and destroyed later through deleteLater.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    searchView_ = nullptr;
    if (!content) {
        // The view is created without a parent; adding it to searchLayout_ gives it searchPanel_
        // as parent.
        searchView_ = new BoardCollectionView(services_.collections, std::move(inputs));
        searchView_->setObjectName(QStringLiteral("search-results-view"));
        content = searchView_;
    }
    searchLayout_->addWidget(content);
}

void HomeBoardSections::refreshRemote() {
    const std::vector<ReceivedBoardsState::Group>& groups = services_.received.groups();
    const QMap<QString, QString>& emails = services_.received.controllerEmails();
    struct Entry {
        QString id;
        QString sortKey;
        const BoardList* boards;
    };
    std::vector<Entry> entries;
    for (const ReceivedBoardsState::Group& group : groups) {
        const QString email = emails.value(group.controllerUserId);
        entries.push_back(
            {group.controllerUserId, (email.isEmpty() ? group.controllerUserId : email).toLower(), &group.boards});
    }
    // Compared code unit by code unit, not by the locale's collation.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

    while (QLayoutItem* item = remoteLayout_->takeAt(0)) delete item;
    QHash<QString, RemoteControllerSection*> kept;
    for (const Entry& entry : entries) {
        const QString email = emails.value(entry.id);
        const std::optional<QString> controllerEmail = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
        // take() removes a section that is still present from remote_, so what remains there
        // afterwards belongs to controllers that are gone.
        RemoteControllerSection* section = remote_.take(entry.id);
        if (section)
            section->setBoards(*entry.boards, controllerEmail);
        else
            section = new RemoteControllerSection(services_, entry.id, *entry.boards, controllerEmail, remotePanel_);
        kept.insert(entry.id, section);
        remoteLayout_->addWidget(section);
        // Spacing follows each section, including the last, which separates it from the fixed
        // sections below.
        remoteLayout_->addSpacing(sectionGap);
    }
    // Sections for controllers that no longer have received boards are destroyed later; the map
    // then holds only current ones.
    for (RemoteControllerSection* gone : std::as_const(remote_)) gone->deleteLater();
    remote_ = std::move(kept);
    remotePanel_->setVisible(!entries.empty());
}

QCoro::Task<void> HomeBoardSections::persistOrder(const HomeSectionServices& services, BoardList boards,
                                                  bool isTemplate, QPointer<QWidget> context) {
    QStringList ids;
    QList<int> orders;
    const int count = static_cast<int>(boards.size());
    // The orders count down, so the first board gets the highest value: three boards get 3, 2 and
    // 1.
    for (int i = 0; i < count; ++i) {
        ids.append(boards[static_cast<std::size_t>(i)]->id);
        orders.append(count - i);
    }
    // Taken now: the services outlive the sections, but nothing here may touch a section after the wait.
    AnalyticsService* analytics = services.analytics;
    const std::function<void()> syncAll = services.syncAll;
    std::optional<QString> failure;
    try {
        auto writing = services.boards.updateBoardOrders(ids, orders);
        co_await writing;
    } catch (...) {
        // Any exception becomes a message, so the failure handling below covers every kind of
        // error.
        failure = describeError(std::current_exception());
    }
    if (failure) {
        qCWarning(lcBoard).noquote() << "[Home] writing the board order failed:" << *failure;
        // The cards already stand in the new order: without a word the user would take it as kept.
        if (context) AppToast::show(context, AppLocalizations::of(context).collectionError(*failure), ToastType::error);
        // On failure neither analytics nor syncAll runs.
        co_return;
    }
    if (analytics)
        analytics->boardsReordered(isTemplate ? QStringLiteral("templates") : QStringLiteral("my_boards"), count);
    // Sync runs only after the order was written.
    if (syncAll) syncAll();
}

void HomeBoardSections::onCreateTap(const HomeSectionServices& services, const QString& route) {
    // When unlocked, the tap goes to the create route; when locked, a hint is shown at the lock
    // button instead.
    if (!services.lock.isLocked()) {
        if (services.navigate) services.navigate(route);
        return;
    }
    QWidget* anchor = services.lockButtonAnchor ? services.lockButtonAnchor() : nullptr;
    // Without a visible lock button to point at, the tap does nothing.
    if (!anchor || !anchor->isVisible()) return;
    services.helpBubble.show(anchor, AppLocalizations::of(anchor).homeLockedCreateHint());
}

}  // namespace tovaka
