#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "presentation/home/board_preview.h"

class QAction;
class QPushButton;

namespace tovaka {

class AppIcons;
class Clock;
class UuidGenerator;

// Which folder is open in which collection, for the life of the program: collection key → folder id. The key of
// the most recently opened folder stands last. Keys are built by the collections' owners (for example
// "home:" + account + ":" + section, or "workspace:" + recipient).
class OpenCollectionFolders : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QString> openFolder(const QString& collectionKey) const;
    // Opens the folder (the key moves to the end) or, with none, closes the collection's folder.
    void setOpenFolder(const QString& collectionKey, std::optional<QString> folderId);
    // The keys in order, the most recently opened last.
    QStringList keys() const;

signals:
    // Only the entry of this key changed.
    void changed(const QString& collectionKey);

private:
    QList<QPair<QString, QString>> entries_;
};

// What the collection actions and the collection view use. Every referenced object must outlive them.
struct CollectionServices {
    BoardRepository& boards;
    OpenCollectionFolders& openFolders;
    BoardPreviewServices previews;
    UuidGenerator& uuids;
    const Clock& clock;
};

// The collection's entries in a board card's menu. Each entry runs its action after the menu has closed.
struct CollectionBoardActions {
    std::function<void()> onMoveToFolder;
    std::function<void()> onEditBorder;
    // Unset when the board is in no folder.
    std::function<void()> onRemoveFromFolder;

    // A separator, "Remove from folder" (only with onRemoveFromFolder), "Move to folder" and "Board border", as
    // actions owned by `parent` (the menu) for the caller to place among its own entries.
    QList<QAction*> menuTiles(QWidget* menu, const AppIcons& icons) const;
};

// The new folder a collection makes: a folder board named and coloured by the user, of the collection's kind
// (template or not, and the patient workspace it belongs to, if any).
BoardEntity newFolderBoard(const QString& id, const QString& name, const QString& color, bool isTemplate,
                           const std::optional<QString>& workspaceRecipientId,
                           const std::optional<QString>& workspaceRecipientEmail, Timestamp now);

// "Create folder" and, when the collection has a new-board action, "New board" ("New template" for templates),
// in a wrapping row aligned to the end side; icon-only buttons on a phone (the new-board button keeps its text in
// landscape). Creating a folder asks for its name and colour, stores it, opens it in its collection and offers to
// add boards; a failure shows "Error: <text>", and a folder already made stays.
class CollectionCreateButton : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        BoardList boards;
        std::function<void()> onCreateBoard{};
        std::function<void()> onChanged{};
        std::optional<QString> workspaceRecipientId{};
        std::optional<QString> workspaceRecipientEmail{};
        bool isTemplate = false;
        std::optional<QString> collectionKey{};
    };

    CollectionCreateButton(const CollectionServices& services, Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    // The whole creation: dialog, write, open, add-boards step. Finishes when it is over.
    QCoro::Task<void> createFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runCreate(QPointer<CollectionCreateButton> self);
    void restyle();

    CollectionServices services_;
    Inputs inputs_;
    QPushButton* createFolder_ = nullptr;
    QPushButton* createBoard_ = nullptr;
};

}  // namespace tovaka
