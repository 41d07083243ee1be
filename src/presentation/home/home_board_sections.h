#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "presentation/home/collection_actions.h"

class QAbstractScrollArea;
class QLabel;
class QVBoxLayout;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardCollectionView;
class DebugLogService;
class HelpBubble;
class HomeBoardList;
class HomeLockState;
class HomeState;
class PinLockGate;
class ReceivedBoardsState;
class RemoteControllerSection;
class SyncStatusState;

// What a card of an own board is told about its place.
struct HomeCardKind {
    bool isTemplate = false;
    bool isPack = false;
    bool reorderable = false;
    std::optional<CollectionBoardActions> collectionActions{};
};

// Makes the home's board cards; the sections hold no knowledge of the cards themselves.
struct HomeCardFactory {
    std::function<QWidget*(BoardPtr, HomeCardKind)> ownCard;
    std::function<QWidget*(BoardPtr)> receivedCard;
    // Show a newer entity of the card's board (and, for own cards, the section's kind) on a card made above, in
    // place; false when they cannot, and the card is built anew. None: updateHomeCard and updateReceivedCard.
    std::function<bool(QWidget* card, BoardPtr, HomeCardKind)> updateOwnCard{};
    std::function<bool(QWidget* card, BoardPtr)> updateReceivedCard{};
};

// The home's own cards in place: a BoardCard takes the board and the kind, a ReceivedBoardCard the board; any other
// widget gives false.
bool updateHomeCard(QWidget* card, BoardPtr board, HomeCardKind kind);
bool updateReceivedCard(QWidget* card, BoardPtr board);

// What the home sections use. Every referenced object must outlive the sections.
struct HomeSectionServices {
    HomeState& home;
    HomeLockState& lock;
    BoardRepository& boards;
    // Optional.
    AnalyticsService* analytics;
    // Starts a full sync; not awaited.
    std::function<void()> syncAll;
    ReceivedBoardsState& received;
    SyncStatusState& syncStatus;
    CollectionServices collections;
    HomeCardFactory cards;
    HelpBubble& helpBubble;
    PinLockGate& pinLock;
    DebugLogService& debugLog;
    // The home's lock button, where the locked-create hint points; may return null.
    std::function<QWidget*()> lockButtonAnchor;
    std::function<void(QString route)> navigate;
    // Runs the start-up sequence again (the splash screen's route), after a data reset.
    std::function<void()> restartStartup;
    // Removes every board, tile and undo entry; fails with the reason.
    std::function<QCoro::Task<void>()> resetData;
    const AppIcons& icons;
};

// One of the four fixed sections of the home.
struct HomeSectionSpec {
    QString sectionKey;     // the Hebrew title in every language; names its stored open state
    QString identity;       // object name of the section
    QString createRoute{};  // "" for none
    bool isTemplate = false;
    bool readOnly = false;
    bool isPack = false;
    bool allowMultiSelect = false;
    bool givesScroll = false;

    static const QList<HomeSectionSpec>& all();
};

class HomeFixedSection;

// The home body under its search bar: with a search text of 2 or more characters only the search results;
// otherwise one section per remote controller (ordered by e-mail, ignoring case), then My boards, the pack
// boards, Template boards and Special boards, 24 apart.
class HomeBoardSections : public QWidget {
    Q_OBJECT
public:
    static constexpr int sectionGap = 24;

    // The services must outlive the sections. `scrollArea` is the home body's scroll area (may be null).
    HomeBoardSections(const HomeSectionServices& services, QAbstractScrollArea* scrollArea, QWidget* parent = nullptr);
    ~HomeBoardSections() override;

    bool isShowingSearch() const;
    // "home:<account id or null>:<section key>".
    QString collectionKey(const QString& sectionKey) const;
    // The received sections' controller ids, in display order.
    QStringList remoteSectionOrder() const;

    // Writes the order of one level of a section (the first board gets the highest order), then reports it
    // and starts a full sync. A failed write is shown as an error toast over `context` (when it still exists)
    // and neither reported nor synced.
    static QCoro::Task<void> persistOrder(const HomeSectionServices& services, BoardList boards, bool isTemplate,
                                          QPointer<QWidget> context);
    // Unlocked: goes to the route. Locked: shows the locked-create hint at the lock button when it is on screen.
    static void onCreateTap(const HomeSectionServices& services, const QString& route);

private:
    void refreshMode();
    void refreshSearch();
    void refreshRemote();

    // A copy: the inner sections refer to it, and the caller's struct need not outlive the widget.
    HomeSectionServices services_;
    QAbstractScrollArea* scrollArea_;
    QVBoxLayout* sectionsLayout_ = nullptr;
    QWidget* sectionsPanel_ = nullptr;
    QWidget* remotePanel_ = nullptr;
    QVBoxLayout* remoteLayout_ = nullptr;
    QHash<QString, RemoteControllerSection*> remote_;
    QList<HomeFixedSection*> fixed_;
    QWidget* searchPanel_ = nullptr;
    QVBoxLayout* searchLayout_ = nullptr;
    QWidget* searchContent_ = nullptr;
    BoardCollectionView* searchView_ = nullptr;
};

}  // namespace tovaka
