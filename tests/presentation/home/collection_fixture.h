#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "presentation/home/board_collection_view.h"
#include "presentation/home/collection_actions.h"
#include "presentation/home/preview_fixture.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/fake_uuid_generator.h"

namespace tovaka::test {

// A real board store with the collection services over it, and a window that shows one collection of the store's
// own boards the way a home section does: it watches the boards and hands each new list to the view.
struct CollectionFixture {
    CollectionFixture() = default;

    CollectionServices services() {
        return CollectionServices{.boards = previews.store.boards(),
                                  .openFolders = openFolders,
                                  .previews = previews.services(),
                                  .uuids = uuids,
                                  .clock = previews.store.clock()};
    }

    BoardEntity board(const QString& id, std::optional<QString> folderId = std::nullopt, int sortOrder = 0) {
        BoardEntity b = BoardStoreFixture::board(id, id);
        b.folderId = std::move(folderId);
        b.sortOrder = sortOrder;
        return b;
    }
    BoardEntity folder(const QString& id, int sortOrder = 0) {
        BoardEntity b = board(id, std::nullopt, sortOrder);
        b.isFolder = true;
        b.folderColor = QStringLiteral("#1E88E5");
        return b;
    }
    void add(const BoardEntity& b) { awaitTask(previews.store.boards().createBoard(b)); }

    BoardPtr stored(const QString& id) { return awaitTask(previews.store.boards().getBoardById(id)); }
    std::optional<QString> folderOf(const QString& id) {
        BoardPtr b = stored(id);
        return b ? b->folderId : std::optional<QString>(QStringLiteral("<gone>"));
    }

    // Shows the store's own boards in an editable (or read-only) view inside a window, in the language given.
    BoardCollectionView& show(bool editable, QLocale::Language language = QLocale::English, bool reorderable = true,
                              std::optional<QString> key = QStringLiteral("home:user:mine")) {
        window = std::make_unique<QWidget>();
        const bool rtl = language != QLocale::English;
        window->setLocale(QLocale(language));
        window->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(1000, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        BoardCollectionView::Inputs inputs{
            .boards = {},
            .cardBuilder = [this](const BoardPtr& b, std::optional<CollectionBoardActions> actions) -> QWidget* {
                ++builds;
                auto* card = new QPushButton(b->name);
                card->setObjectName(QStringLiteral("card-") + b->id);
                card->setProperty("hasActions", actions.has_value());
                return card;
            },
            // A card shows a newer board and the view's actions in place.
            .cardUpdater =
                [](QWidget* card, const BoardPtr& b, std::optional<CollectionBoardActions> actions) {
                    auto* button = qobject_cast<QPushButton*>(card);
                    if (!button || button->objectName() != QStringLiteral("card-") + b->id) return false;
                    button->setText(b->name);
                    button->setProperty("hasActions", actions.has_value());
                    return true;
                },
            .editable = editable,
            .onChanged = [this] { ++changes; },
            .collectionKey = key,
        };
        if (reorderable) inputs.onReorder = [this](BoardList order) { reorders.append(order); };
        view = new BoardCollectionView(services(), std::move(inputs), window.get());
        view->setAnimationsEnabled(false);
        layout->addWidget(view);
        layout->addStretch();
        watch = previews.store.boards().watchAllBoards(std::nullopt).subscribe([this](const BoardList& boards) {
            ++lists;
            if (view) view->setBoards(boards);
        });
        if (!QTest::qWaitFor([this] { return lists > 0; })) qWarning("no board list arrived");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        return *view;
    }

    // Waits until the view shows a list in which the board's folder is `folderId`.
    bool settled(const QString& id, std::optional<QString> folderId) {
        return QTest::qWaitFor([&] {
            for (const BoardPtr& b : view->inputs().boards)
                if (b->id == id) return b->folderId == folderId && !view->isBusy();
            return false;
        });
    }

    QWidget* cell(const QString& id) {
        if (QWidget* c = view->rootGrid()->cellFor(id)) return c;
        return view->folderGrid() ? view->folderGrid()->cellFor(id) : nullptr;
    }

    // The texts of the toasts shown over the window.
    QStringList toasts() const {
        QStringList texts;
        for (ToastView* toast : window->findChildren<ToastView*>()) texts.append(toast->message());
        return texts;
    }

    // The open dialog of that object name, once it is shown.
    template <typename T = QDialog>
    T* dialog(const QString& name) {
        T* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = window->findChild<T*>(name);
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    // Makes the next writes of board rows fail in the database.
    void refuseBoardUpdates() {
        awaitTask(previews.store.db().run<void>([](SqlConnection& c) {
            c.executeScript(R"(CREATE TRIGGER refuse BEFORE UPDATE ON "boards"
                               BEGIN SELECT RAISE(ABORT, 'disk is full'); END)");
        }));
    }

    PreviewFixture previews;
    OpenCollectionFolders openFolders;
    FakeUuidGenerator uuids;
    std::unique_ptr<QWidget> window;
    BoardCollectionView* view = nullptr;
    std::unique_ptr<WatchSubscription> watch;
    int lists = 0;
    int changes = 0;
    // Cards the builder made.
    int builds = 0;
    QList<BoardList> reorders;
};

}  // namespace tovaka::test
