/*
 * Keeps the reading line as a list of shared immutable tiles, plus the set of indices followed by
 * a typed space and an optional selected index. Each edit builds a new list and hands it to
 * publish, which replaces the list and drops a selection that fell past the end. Words join onto a
 * prefix item when no space follows it, and letters extend the last item. Backspace removes a
 * trailing space before it trims a character.
 */
#include "presentation/board/reading_line_notifier.h"

#include <QHash>

#include "core/utils/spoken_text.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// This is the Hebrew letter block U+05D0..U+05EA; vowel points and other marks lie outside it.
bool isHebrewLetterUnit(QChar unit) { return unit.unicode() >= 0x05D0 && unit.unicode() <= 0x05EA; }

// Units of the last character, so that backspace never leaves half a surrogate pair behind.
qsizetype lastCharacterLength(const QString& word) {
    const qsizetype size = word.size();
    if (size >= 2 && word.at(size - 1).isLowSurrogate() && word.at(size - 2).isHighSurrogate()) return 2;
    return size > 0 ? 1 : 0;
}

}  // namespace

ReadingLineNotifier::ReadingLineNotifier(UuidGenerator& uuids, const Clock& clock, QObject* parent)
    : QObject(parent), uuids_(uuids), clock_(clock) {}

std::shared_ptr<const TileEntity> ReadingLineNotifier::lastTile() const {
    return tiles_.empty() ? nullptr : tiles_.back();
}

bool ReadingLineNotifier::isPrefix(const QString& word) {
    // A prefix is one Hebrew letter or the one fixed two-letter word.
    return (word.size() == 1 && isHebrewLetterUnit(word.at(0))) || word == QString::fromUtf8("כש");
}

bool ReadingLineNotifier::startsWithHebrewLetter(const QString& word) {
    return !word.isEmpty() && isHebrewLetterUnit(word.at(0));
}

bool ReadingLineNotifier::meaningfullyDiffers(const TileEntity& tile, const TileEntity& item) {
    return tile.nikudText != item.nikudText || tile.imageSource != item.imageSource ||
           tile.imagePath != item.imagePath || tile.wordCategory != item.wordCategory ||
           tile.soundSource != item.soundSource || tile.soundPath != item.soundPath ||
           tile.backgroundColor != item.backgroundColor || tile.textColor != item.textColor;
}

// A space is a mark on the last index, so an empty line never has one.
bool ReadingLineNotifier::hasTrailingSpace() const { return !tiles_.empty() && spaceMarks_.contains(length() - 1); }

void ReadingLineNotifier::addWord(const TileEntity& tile) { addWord(std::make_shared<const TileEntity>(tile)); }

void ReadingLineNotifier::addWord(std::shared_ptr<const TileEntity> tile) {
    if (!tile) return;
    TileList next = tiles_;
    const auto last = lastTile();
    // Joining needs a last item that is a prefix with no space after it, and a new word that
    // starts with a Hebrew letter.
    const bool joins =
        last && !hasTrailingSpace() && isPrefix(last->wordHebrew) && startsWithHebrewLetter(tile->wordHebrew);
    if (!joins) {
        next.push_back(std::move(tile));
        publish(std::move(next));
        return;
    }
    // The spoken text is built from both parts, so speech says the joined word.
    const QString spoken = spokenTextOf(*last) + spokenTextOf(*tile);
    TileEntity::Changes changes;
    changes.wordHebrew = last->wordHebrew + tile->wordHebrew;
    if (tile->soundSource == SoundSource::custom && tile->soundPath && !tile->soundPath->isEmpty()) {
        changes.soundPath = spoken;
        changes.nikudText = tovaka::clear;
    } else if (tile->soundSource == SoundSource::recorded) {
        // The recording says the word without its prefix; speech says the joined word as built.
        changes.soundSource = SoundSource::tts;
        changes.soundPath = tovaka::clear;
        changes.nikudText = spoken;
    } else {
        // Otherwise the joined spoken text becomes the nikud text that speech reads.
        changes.nikudText = spoken;
    }
    // The new word's tile, with its changes, replaces the prefix item, so the joined item keeps
    // the new word's id and other fields.
    next.back() = std::make_shared<const TileEntity>(tile->copyWith(changes));
    publish(std::move(next));
}

void ReadingLineNotifier::addLetter(const QString& letter) {
    TileList next = tiles_;
    // Without a trailing space the letter extends the last item's word. Otherwise, or on an empty
    // line, it starts a new function-word item with a fresh id.
    if (!tiles_.empty() && !hasTrailingSpace()) {
        TileEntity::Changes changes;
        changes.wordHebrew = tiles_.back()->wordHebrew + letter;
        next.back() = std::make_shared<const TileEntity>(tiles_.back()->copyWith(changes));
    } else {
        next.push_back(std::make_shared<const TileEntity>(letterItem(letter)));
    }
    publish(std::move(next));
}

TileEntity ReadingLineNotifier::letterItem(const QString& letter) const {
    const Timestamp now = clock_.now();
    return TileEntity{
        .id = uuids_.newUuid(),
        .boardId = QString(),
        .wordHebrew = letter,
        .wordCategory = WordCategory::functionWord,
        .createdAt = now,
        .updatedAt = now,
    };
}

void ReadingLineNotifier::addSpace() {
    if (tiles_.empty()) return;
    // Adding a mark the set already has changes nothing, though tilesChanged is still emitted.
    spaceMarks_.insert(length() - 1);
    publish(tiles_);
}

void ReadingLineNotifier::backspaceLetter() {
    if (tiles_.empty()) return;
    if (hasTrailingSpace()) {
        spaceMarks_.erase(length() - 1);
        publish(tiles_);
        return;
    }
    const QString& word = tiles_.back()->wordHebrew;
    // If the word is a single character, the whole item goes through removeLast instead.
    const qsizetype cut = lastCharacterLength(word);
    if (word.size() > cut) {
        TileList next = tiles_;
        TileEntity::Changes changes;
        changes.wordHebrew = word.left(word.size() - cut);
        next.back() = std::make_shared<const TileEntity>(tiles_.back()->copyWith(changes));
        publish(std::move(next));
        return;
    }
    removeLast();
}

void ReadingLineNotifier::removeLast() {
    if (tiles_.empty()) return;
    // The last item's space mark goes with it, so no mark points past the end.
    spaceMarks_.erase(length() - 1);
    TileList next = tiles_;
    next.pop_back();
    publish(std::move(next));
}

void ReadingLineNotifier::removeAt(int position) {
    if (position < 0 || position >= length()) return;
    std::set<int> marks;
    // Marks before the position stay, marks after it shift down by one, and its own mark is
    // dropped. For example, marks {0, 2, 3} with position 2 removed become {0, 2}.
    for (const int mark : spaceMarks_) {
        if (mark < position) marks.insert(mark);
        if (mark > position) marks.insert(mark - 1);
    }
    spaceMarks_ = std::move(marks);
    TileList next = tiles_;
    next.erase(next.begin() + position);
    publish(std::move(next));
}

void ReadingLineNotifier::clear() {
    spaceMarks_.clear();
    publish(TileList{});
}

void ReadingLineNotifier::refreshFromTiles(const TileList& tiles) {
    if (tiles_.empty()) return;
    QHash<QString, std::shared_ptr<const TileEntity>> byId;
    for (const auto& tile : tiles) {
        if (tile) byId.insert(tile->id, tile);
    }
    TileList next = tiles_;
    bool replaced = false;
    for (auto& item : next) {
        const auto tile = byId.value(item->id);
        // An item is replaced only by a tile with the same id and word that differs in a field
        // meaningfullyDiffers checks. Items whose word was changed on the line keep their own
        // copy.
        if (!tile || tile->wordHebrew != item->wordHebrew || !meaningfullyDiffers(*tile, *item)) continue;
        item = tile;
        replaced = true;
    }
    if (replaced) publish(std::move(next));
}

void ReadingLineNotifier::setSelectedIndex(std::optional<int> position) {
    // Out-of-range positions count as no selection.
    if (position && (*position < 0 || *position >= length())) position.reset();
    if (position == selectedIndex_) return;
    selectedIndex_ = position;
    emit selectedIndexChanged();
}

void ReadingLineNotifier::publish(TileList next) {
    tiles_ = std::move(next);
    // A selection past the end would make the next delete do nothing, or hit another chip later.
    const bool selectionDropped = selectedIndex_ && *selectedIndex_ >= length();
    if (selectionDropped) selectedIndex_.reset();
    // tilesChanged goes first, so watchers already see the new list when the selection change
    // arrives.
    emit tilesChanged();
    if (selectionDropped) emit selectedIndexChanged();
}

}  // namespace tovaka
