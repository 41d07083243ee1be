#!/usr/bin/env python3
"""Writes the starter boards that the backend stand-in serves as the built-in boards of each language.

For each of he, ar and en a linked set: a core board of frequent words whose bottom row opens the topic boards
(people, food and drink, feelings, places, actions, questions, time) and the keyboard, and one board per topic
that starts with a back tile. Words are chosen here by their English form; the picture id of that word picks the
word of the same picture in the other languages, so the three sets show the same pictures. Every tile gets the
own pictogram id of its picture, checked against the shipped catalog: the id must be in the id map (which the
program checks a tile's id against), in the list of own artwork, and its picture file must exist.

The keyboard tile of the Hebrew core board opens the device's own Hebrew keyboard board (the shared target
"builtin:keyboard"). The Arabic and English core boards have no keyboard tile: a device has no keyboard in those
scripts, and a set cannot bring one, since a keyboard board is a locked board and a device stores every board it
pulls unlocked.

Besides the built-in sets, the starter templates that the stand-in gives every new account as its own boards: one
template folder per language holding a few template boards, so that a new user has something to start a board
from. The stand-in gives each account copies under new ids.

Reads, relative to the repository root:
  assets/data/words.json, words.ar.json, words.en.json   the word tables
  assets/data/tovaka_id_map.json                          ARASAAC id -> own pictogram id
  assets/data/tovaka_pictograms.json                      ids of the own artwork
  assets/data/tovaka_concepts.json                        concept of each picture
  assets/images/tovaka/<id>.png                           the pictures
Writes tools/starter_boards/boards/<language>.json (the built-in sets) and boards/templates.json (the templates of
all three languages): lists of sync items as the program pushes them.
Run by hand after changing the lists below; see README.md.
"""

import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
DATA = REPO / "assets" / "data"
OUT = HERE / "boards"

# Every item carries this time as "client_updated_at" (and the boards and tiles as their times). Devices download
# a built-in board again only when this time changes, so raise it whenever the output changes.
REVISION = "2026-12-16T00:00:00.000Z"

LANGUAGES = ["he", "ar", "en"]
KEYBOARD_TARGET = "builtin:keyboard"
BOARD_BACKGROUND = "#FAF8F5"  # the program's default board background

# Words by their English form; "word#id" picks one picture where the English table has several for the word.
CORE_WORDS = [
    "I", "you", "want", "need", "like", "more", "yes", "no",
    "go", "come", "eat", "drink", "play", "help", "stop", "again",
    "look", "open", "give", "sleep", "wait", "all done", "toilet", "good",
    "please", "thank you", "hello", "goodbye", "what", "where", "big", "small",
]

TOPICS = [
    # (key, picture of its navigation tile, words)
    ("people", "family", [
        "I", "you", "he", "she", "we", "they", "mom", "dad", "brother", "sister", "baby", "grandma",
        "grandpa", "friend", "teacher", "doctor", "boy", "girl", "family", "man", "woman", "everyone", "people",
    ]),
    ("food", "food", [
        "food", "drink", "water", "milk", "juice", "bread", "egg", "cheese", "apple", "banana", "orange#100280",
        "grapes", "watermelon", "rice", "pasta", "pizza", "chicken", "soup", "salad", "sandwich", "cookie",
        "cake", "ice cream",
    ]),
    ("feelings", "happy", [
        "happy", "sad", "angry", "scared", "tired", "sick", "hungry", "thirsty", "bored", "surprised",
        "excited", "calm", "worried", "embarrassed", "proud", "love", "it hurts", "confused", "laugh", "cry",
        "yummy", "quiet", "OK",
    ]),
    ("places", "home", [
        "home", "school", "kindergarten", "playground", "toilet", "bedroom", "kitchen", "shop", "supermarket",
        "hospital", "clinic", "beach", "swimming pool", "tree", "here", "there", "in", "out", "up", "down",
        "on", "under", "near",
    ]),
    ("actions", "run", [
        "go", "come", "eat", "drink", "sleep", "play", "look", "listen", "read", "write", "draw", "sing",
        "dance", "run", "walk", "jump", "sit", "stand", "wash", "open", "close", "give", "take",
    ]),
    ("questions", "question", [
        "what", "where", "who", "when", "why", "how", "how many", "which", "want", "can", "yes", "no",
        "maybe", "I don't know", "again", "help",
    ]),
    ("time", "watch#101244", [
        "now", "later", "today", "tomorrow", "yesterday", "morning", "night", "day", "before", "after", "wait",
        "again", "time", "watch#101244", "finish", "start",
    ]),
]

KEYBOARD_PICTURE = "keyboard#101476"
BACK_PICTURE = "go back"

# The sets whose core board opens the device's keyboard: the Hebrew one only (see above).
KEYBOARD_LANGUAGES = {"he"}

# The starter templates, by key: (grid columns, rows, words by their English form, row by row).
TEMPLATES = [
    ("yes-no", 2, 2, ["yes", "no", "maybe", "I don't know"]),
    ("meal", 5, 3, [
        "I", "want", "more", "all done", "help",
        "eat", "drink", "water", "juice", "milk",
        "bread", "apple", "banana", "cheese", "yummy",
    ]),
    ("play", 5, 3, [
        "my turn", "your turn", "again", "stop", "help",
        "play", "ball", "toy", "book", "music",
        "puzzle", "bubbles", "car", "tablet", "all done",
    ]),
    ("morning", 4, 2, [
        "wake up", "toilet", "wash hands", "brush teeth",
        "get dressed", "breakfast", "shoes", "school",
    ]),
]

NAMES = {
    "core": {"he": "מילות ליבה", "ar": "كلمات أساسية", "en": "Core words"},
    "people": {"he": "אנשים", "ar": "ناس", "en": "People"},
    "food": {"he": "אוכל ושתייה", "ar": "طعام وشراب", "en": "Food and drink"},
    "feelings": {"he": "רגשות", "ar": "مشاعر", "en": "Feelings"},
    "places": {"he": "מקומות", "ar": "أماكن", "en": "Places"},
    "actions": {"he": "פעולות", "ar": "أفعال", "en": "Actions"},
    "questions": {"he": "שאלות", "ar": "أسئلة", "en": "Questions"},
    "time": {"he": "זמן", "ar": "وقت", "en": "Time"},
    "keyboard": {"he": "מקלדת", "ar": "لوحة المفاتيح", "en": "Keyboard"},
    "back": {"he": "חזרה", "ar": "رجوع", "en": "Back"},
    # The template folders carry the name of their language in that language.
    "templates": {"he": "עברית", "ar": "العربية", "en": "English"},
    "yes-no": {"he": "כן או לא", "ar": "نعم أو لا", "en": "Yes or no"},
    "meal": {"he": "ארוחה", "ar": "وقت الطعام", "en": "Mealtime"},
    "play": {"he": "זמן משחק", "ar": "وقت اللعب", "en": "Play time"},
    "morning": {"he": "שגרת בוקר", "ar": "روتين الصباح", "en": "Morning routine"},
}

# Colours of the template folders, from the program's folder colours: green, blue, orange.
FOLDER_COLORS = ["#5A9A5A", "#1E88E5", "#FB8C00"]

CORE_GRID = (8, 5)  # columns, rows: four rows of words, the bottom row opens the other boards
TOPIC_GRID = (6, 4)


def fail(message):
    print("starter boards: " + message, file=sys.stderr)
    sys.exit(1)


def load(name):
    with open(DATA / name, encoding="utf-8") as f:
        return json.load(f)


class Catalog:
    def __init__(self):
        self.words = {
            "he": [(w["word_hebrew"], w) for w in load("words.json")],
            "ar": [(w["word"], w) for w in load("words.ar.json")],
            "en": [(w["word"], w) for w in load("words.en.json")],
        }
        # The program keeps, for each own id, the ARASAAC id read last from the map.
        self.arasaac_for = {}
        for arasaac, own in load("tovaka_id_map.json").items():
            self.arasaac_for[int(own)] = int(arasaac)
        self.artwork = set(load("tovaka_pictograms.json"))
        self.concept_of = {}
        for concept in load("tovaka_concepts.json")["concepts"]:
            for image in concept["images"]:
                self.concept_of.setdefault(image["tovaka_id"], concept["id"])

    def has_picture(self, tovaka_id):
        return (tovaka_id in self.arasaac_for and tovaka_id in self.artwork
                and (REPO / "assets" / "images" / "tovaka" / f"{tovaka_id}.png").is_file())

    def picture(self, english):
        """The own picture id of an English word (or "word#id")."""
        word, _, wanted = english.partition("#")
        for text, entry in self.words["en"]:
            if text == word and (not wanted or entry["tovaka_id"] == int(wanted)):
                if self.has_picture(entry["tovaka_id"]):
                    return entry["tovaka_id"]
        fail(f"no English word {english!r} with a picture in the catalog")

    def word(self, language, tovaka_id):
        """The word of a picture in a language, with its category."""
        for text, entry in self.words[language]:
            if entry["tovaka_id"] == tovaka_id:
                return text, entry["word_category"]
        fail(f"no {language} word for picture {tovaka_id}")


def tile(catalog, language, board_id, index, column, row, label, category, picture, action="addWord", target=None):
    return {
        "id": f"{board_id}-{index:02d}",
        "boardId": board_id,
        "wordHebrew": label,
        "wordCategory": category,
        "imageSource": "arasaac",
        "imagePath": f"assets/images/tovaka/{picture}.png",
        "tovakaId": picture,
        "conceptId": catalog.concept_of.get(picture),
        "imagePinned": False,
        "arasaacId": catalog.arasaac_for[picture],
        "source": "unknown",
        "soundSource": "tts",
        "soundPath": None,
        "backgroundColor": None,
        "textColor": None,
        "borderColor": None,
        "borderWidth": None,
        "tileShape": None,
        "tileAction": action,
        "navigationBoardId": target,
        "textScale": None,
        "imageScale": None,
        "displayMode": None,
        "speakOnNavigate": False,
        "isAnchored": False,
        "isCorePack": False,
        "isDynamicRow": False,
        "nikudText": None,
        "animationPlayMode": None,
        "animationLineMode": None,
        "animationShowBackground": None,
        "gridColumn": column,
        "gridRow": row,
        "gridColumnSpan": 1,
        "gridRowSpan": 1,
        "sortOrder": index,
        "createdAt": REVISION,
        "updatedAt": REVISION,
        "deletedAt": None,
    }


def board(board_id, name, columns, rows, sort_order, **changes):
    """A board with the settings of a new board; `changes` replaces some of them."""
    fields = {
        "id": board_id,
        "name": name,
        "description": None,
        "gridColumns": columns,
        "gridRows": rows,
        "backgroundColor": BOARD_BACKGROUND,
        "keepBackgroundOnNavigation": False,
        "showReadingLine": True,
        "readingLinePosition": "top",
        "readingLineDisplayMode": "pictureAndWord",
        "defaultTileShape": "rounded",
        "defaultTextScale": 1.0,
        "defaultImageScale": 1.0,
        "tileDisplayMode": "pictureAndWord",
        "visibleColumns": 0,
        "corePackColumns": 0,
        "dynamicRowEnabled": False,
        "dynamicRowColor": None,
        "creationMethod": "template",
        "isTemplate": False,
        "isLocked": False,
        "sortOrder": sort_order,
        "isFolder": False,
        "folderId": None,
        "folderColor": None,
        "cardBorderColor": None,
        "createdAt": REVISION,
        "updatedAt": REVISION,
        "deletedAt": None,
    }
    for key, value in changes.items():
        if key not in fields:
            fail(f"a board has no field {key!r}")
        fields[key] = value
    return fields


def item(board_json, tiles):
    return {
        "id": board_json["id"],
        "name": board_json["name"],
        "payload": {"board": board_json, "tiles": tiles},
        "schema_version": 4,
        "client_updated_at": REVISION,
        "deleted_at": None,
        "sort_order": board_json["sortOrder"],
    }


def word_tiles(catalog, language, board_id, words, columns, first_cell):
    tiles = []
    for offset, english in enumerate(words):
        cell = first_cell + offset
        picture = catalog.picture(english)
        label, category = catalog.word(language, picture)
        tiles.append(tile(catalog, language, board_id, cell, cell % columns, cell // columns, label, category,
                          picture))
    return tiles


def language_set(catalog, language):
    def board_id(key):
        return f"starter-{language}-{key}"

    columns, rows = CORE_GRID
    words_cells = columns * (rows - 1)
    if len(CORE_WORDS) > words_cells or len(TOPICS) + 1 > columns:
        fail("the core board's lists do not fit its grid")
    core_id = board_id("core")
    core_tiles = word_tiles(catalog, language, core_id, CORE_WORDS, columns, 0)
    navigation = [(key, picture, board_id(key)) for key, picture, _ in TOPICS]
    if language in KEYBOARD_LANGUAGES:
        navigation.append(("keyboard", KEYBOARD_PICTURE, KEYBOARD_TARGET))
    for column, (key, english, target) in enumerate(navigation):
        cell = words_cells + column
        core_tiles.append(tile(catalog, language, core_id, cell, column, rows - 1, NAMES[key][language], "folder",
                               catalog.picture(english), action="navigate", target=target))
    items = [item(board(core_id, NAMES["core"][language], columns, rows, 100), core_tiles)]

    topic_columns, topic_rows = TOPIC_GRID
    for order, (key, _, words) in enumerate(TOPICS):
        if len(words) + 1 > topic_columns * topic_rows:
            fail(f"the {key} board's words do not fit its grid")
        topic_id = board_id(key)
        back = tile(catalog, language, topic_id, 0, 0, 0, NAMES["back"][language], "functionWord",
                    catalog.picture(BACK_PICTURE), action="goBack")
        tiles = [back] + word_tiles(catalog, language, topic_id, words, topic_columns, 1)
        items.append(item(board(topic_id, NAMES[key][language], topic_columns, topic_rows, 90 - order), tiles))
    return items


def template_set(catalog):
    """One template folder per language with the templates inside, newest language last in the home's order."""
    items = []
    for rank, language in enumerate(LANGUAGES):
        folder_id = f"template-{language}-folder"
        folder_order = 10 * (len(LANGUAGES) - rank)
        items.append(item(board(folder_id, NAMES["templates"][language], 4, 4, folder_order, creationMethod="unknown",
                                isTemplate=True, isFolder=True, folderColor=FOLDER_COLORS[rank]), []))
        for order, (key, columns, rows, words) in enumerate(TEMPLATES):
            if len(words) != columns * rows:
                fail(f"the {key} template's words do not fill its grid")
            template_id = f"template-{language}-{key}"
            tiles = word_tiles(catalog, language, template_id, words, columns, 0)
            items.append(item(board(template_id, NAMES[key][language], columns, rows,
                                    folder_order - 1 - order, isTemplate=True, folderId=folder_id), tiles))
    return items


def dump(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def write(items):
    """A list of items with one tile per line, so a change shows as a small diff."""
    lines = ["["]
    for i, entry in enumerate(items):
        head = {k: v for k, v in entry.items() if k in ("id", "name")}
        tail = {k: v for k, v in entry.items() if k not in ("id", "name", "payload")}
        lines.append(" " + dump(head)[:-1] + ",")
        lines.append('  "payload": {"board": ' + dump(entry["payload"]["board"]) + ",")
        lines.append('   "tiles": [')
        tiles = entry["payload"]["tiles"]
        for j, t in enumerate(tiles):
            lines.append("    " + dump(t) + ("," if j + 1 < len(tiles) else ""))
        lines.append("   ]},")
        lines.append("  " + dump(tail)[1:] + ("," if i + 1 < len(items) else ""))
    lines.append("]")
    text = "\n".join(lines) + "\n"
    if json.loads(text) != items:
        fail("the written form does not read back as the items")
    return text


def save(name, items):
    path = OUT / name
    path.write_text(write(items), encoding="utf-8")
    tiles = sum(len(i["payload"]["tiles"]) for i in items)
    print(f"{path.relative_to(REPO)}: {len(items)} boards, {tiles} tiles")


def main():
    catalog = Catalog()
    OUT.mkdir(exist_ok=True)
    for language in LANGUAGES:
        save(f"{language}.json", language_set(catalog, language))
    save("templates.json", template_set(catalog))


if __name__ == "__main__":
    main()
