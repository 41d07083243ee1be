#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <set>

#include "domain/repositories/tile_repository.h"

namespace tovaka {

class Clock;
class UuidGenerator;

// The reading line: the tiles the user chose, in order, program-wide and in memory only (it survives moving
// between boards and is never written to the database), with the selected chip. Items are tiles as tapped, tiles
// changed by the word-building rules (a merged one-letter prefix, typed letters) or letters typed on an empty
// spot; they keep the id of the tile they came from.
//
// Every change replaces the list and emits tilesChanged; unchanged items keep their entity objects. A change of
// the space marks alone emits tilesChanged too, so views rebuild. No operation fails: out-of-range positions and
// operations on an empty line change nothing.
class ReadingLineNotifier : public QObject {
    Q_OBJECT
public:
    ReadingLineNotifier(UuidGenerator& uuids, const Clock& clock, QObject* parent = nullptr);

    const TileList& tiles() const { return tiles_; }
    int length() const { return static_cast<int>(tiles_.size()); }
    bool isEmpty() const { return tiles_.empty(); }
    // Null on an empty line.
    std::shared_ptr<const TileEntity> lastTile() const;
    // Positions after which an explicit space follows.
    const std::set<int>& spaceMarks() const { return spaceMarks_; }

    // Appends the tile, or joins it to a one-letter Hebrew prefix (or "כש") that ends the line without a space:
    // the joined item is the new tile (its id kept) with the two words run together and their spoken texts
    // run together.
    void addWord(std::shared_ptr<const TileEntity> tile);
    void addWord(const TileEntity& tile);
    // Extends the last item's word when no space follows it, else appends an item of its own for the letter.
    void addLetter(const QString& letter);
    // Marks a space after the last item; nothing on an empty line.
    void addSpace();
    // Removes a trailing space mark, else the last character of the last item, else the last item.
    void backspaceLetter();
    void removeLast();
    // Removes the item at the position; the space marks after it move down with the items.
    void removeAt(int position);
    void clear();
    // Replaces the items whose tile (same id, same word) was changed in the database in what it shows or how it
    // sounds. Items whose word was changed on the line (merged, typed letters) never refresh.
    void refreshFromTiles(const TileList& tiles);
    bool hasTrailingSpace() const;

    // The selected chip; nothing at first. The board screen sets and clears it. The line drops a selection that
    // no longer points at an item (the line shrank below it), and setting a position outside the line clears it.
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(std::optional<int> position);

    // Exactly one Hebrew letter (U+05D0 to U+05EA, final forms included), or "כש".
    static bool isPrefix(const QString& word);
    // Not empty and its first UTF-16 unit is a Hebrew letter.
    static bool startsWithHebrewLetter(const QString& word);
    // Whether the tile differs from the item in what the line shows or speaks.
    static bool meaningfullyDiffers(const TileEntity& tile, const TileEntity& item);

signals:
    void tilesChanged();
    void selectedIndexChanged();

private:
    void publish(TileList next);
    TileEntity letterItem(const QString& letter) const;

    UuidGenerator& uuids_;
    const Clock& clock_;
    TileList tiles_;
    std::set<int> spaceMarks_;
    std::optional<int> selectedIndex_;
};

}  // namespace tovaka
