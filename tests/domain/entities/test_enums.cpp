/*
 * Tests the enum helpers for each enum: the name each value is stored under, reading a name back,
 * the diagnostic text, the value count and the declared order. It also covers the case rules of
 * the readers and parseWordCategory's lenient mapping. A table of stored names drives a
 * data-driven test with one row per value. dispatch turns a type name from that table into a call
 * of a generic lambda with the matching enum type, so one template check serves every type.
 * theStoredNamesCoverEveryValue ties the table to enumCount, so adding a value without a table
 * entry fails.
 */
#include <QTest>

#include "domain/entities/enums.h"

using namespace tovaka;

namespace {

// Checks value at `index` of E against its name as stored: the value writes that name, the name reads back
// to the value and writes the same name again, and the diagnostic text is "Type.name".
template <StoredEnum E>
void checkStoredName(int index, const QString& type, const QString& name) {
    // The index is checked first so the cast to E below stays within the declared values.
    QVERIFY(index >= 0 && index < static_cast<int>(enumCount<E>));
    const E value = static_cast<E>(index);
    // allValues lists the values in declared order, so the position index must hold the value with
    // that index.
    QCOMPARE(allValues<E>().at(static_cast<std::size_t>(index)), value);
    QCOMPARE(storedName(value), name);
    const std::optional<E> readBack = enumFromName<E>(name);
    QVERIFY(readBack.has_value());
    QCOMPARE(*readBack, value);
    QCOMPARE(storedName(*readBack), name);
    // The diagnostic text joins type and name with a dot: "TileShape" and "ellipse" give
    // "TileShape.ellipse".
    QCOMPARE(enumDebugText(value), type + QLatin1Char('.') + name);
}

// The stored names of every value of every type, written out in declared order. Stored data depends on them:
// a renamed value would no longer read what earlier versions wrote.
const QList<std::pair<const char*, QStringList>>& storedNames() {
    // A function-local static, built once on the first call; the returned reference stays valid
    // for the whole run. Type names are plain char pointers because addRow formats them with %s.
    static const QList<std::pair<const char*, QStringList>> names{
        {"WordCategory",
         {"noun", "verb", "adjective", "person", "emotion", "functionWord", "folder", "red", "orange", "teal", "brown",
          "gray", "white", "rainbow", "sunset", "ocean", "forest", "candy"}},
        {"TileShape", {"square", "rounded", "circle", "ellipse", "folder"}},
        {"TileAction",
         {"addWord",          "addLetter",      "backspace",   "navigate",     "navigateAndReturn", "playReadingLine",
          "clearReadingLine", "deleteLastWord", "goHome",      "goBack",       "openKeyboard",      "loadDynamicRow",
          "confetti",         "diceRoll",       "coinToss",    "spinAndShake", "fireworks",         "bubblePop",
          "emojiRain",        "drumroll",       "scratchCard", "revealTimer",  "openCamera",        "openApp",
          "openUrl",          "goToHomeScreen"}},
        {"ImageSource", {"arasaac", "custom", "aiGenerated", "pixabay", "animation"}},
        {"SoundSource", {"tts", "recorded", "custom"}},
        {"ReadingLinePosition", {"top", "bottom"}},
        {"ReadingLineDisplayMode", {"pictureAndWord", "wordOnly", "pictureOnly"}},
        {"TileDisplayMode", {"pictureAndWord", "wordOnly", "pictureOnly"}},
        {"UserGender", {"male", "female", "doNotMention"}},
        {"PictogramSet", {"arasaac", "tovaka"}},
        {"AppLanguage", {"he", "ar", "en"}},
        {"BoardSyncMode", {"synced", "localOnly"}},
        {"TileStyle", {"tovaka", "simple"}},
    };
    return names;
}

// The enum types by name, so that one data-driven test covers all thirteen.
template <typename F>
bool dispatch(const QString& type, F&& f) {
    // The comma operator calls f for its effect and then yields true. An unlisted name falls
    // through to false, so callers can assert that the type is known. Only the tag's type matters,
    // never its value.
    if (type == u"WordCategory") return f(WordCategory{}), true;
    if (type == u"TileShape") return f(TileShape{}), true;
    if (type == u"TileAction") return f(TileAction{}), true;
    if (type == u"ImageSource") return f(ImageSource{}), true;
    if (type == u"SoundSource") return f(SoundSource{}), true;
    if (type == u"ReadingLinePosition") return f(ReadingLinePosition{}), true;
    if (type == u"ReadingLineDisplayMode") return f(ReadingLineDisplayMode{}), true;
    if (type == u"TileDisplayMode") return f(TileDisplayMode{}), true;
    if (type == u"UserGender") return f(UserGender{}), true;
    if (type == u"PictogramSet") return f(PictogramSet{}), true;
    if (type == u"AppLanguage") return f(AppLanguage{}), true;
    if (type == u"BoardSyncMode") return f(BoardSyncMode{}), true;
    if (type == u"TileStyle") return f(TileStyle{}), true;
    return false;
}

}  // namespace

class TestEnums : public QObject {
    Q_OBJECT

private slots:
    void everyValueRoundTripsByName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        for (const auto& [type, names] : storedNames()) {
            // Each value becomes a row named "Type.name", with its position in the list as the
            // expected enum value.
            for (int index = 0; index < names.size(); ++index)
                QTest::addRow("%s.%s", type, qPrintable(names[index]))
                    << QString::fromLatin1(type) << index << names[index];
        }
    }
    void everyValueRoundTripsByName() {
        QFETCH(QString, type);
        QFETCH(int, index);
        QFETCH(QString, name);
        // decltype(tag) is the enum type, so the template is instantiated for each type and picked
        // at run time by name.
        const bool known = dispatch(type, [&](auto tag) { checkStoredName<decltype(tag)>(index, type, name); });
        QVERIFY(known);
    }

    // The table above lists every type and every value, so no value goes untested.
    void theStoredNamesCoverEveryValue() {
        // Thirteen types, one per branch of dispatch; a type added to one must be added to the
        // other.
        QCOMPARE(storedNames().size(), 13);
        for (const auto& [type, names] : storedNames()) {
            const bool known = dispatch(QString::fromLatin1(type), [&](auto tag) {
                // A failing QCOMPARE inside the lambda returns from the lambda only, but QtTest
                // still records the failure.
                QCOMPARE(static_cast<int>(enumCount<decltype(tag)>), static_cast<int>(names.size()));
            });
            QVERIFY2(known, type);
        }
    }

    // Positions are used by pickers and the organizer: pin the count and some names at their positions.
    void declaredOrder_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("WordCategory 5") << "WordCategory" << 18 << 5 << "functionWord";
        QTest::newRow("WordCategory 17") << "WordCategory" << 18 << 17 << "candy";
        QTest::newRow("TileShape 4") << "TileShape" << 5 << 4 << "folder";
        QTest::newRow("TileAction 3") << "TileAction" << 26 << 3 << "navigate";
        QTest::newRow("TileAction 21") << "TileAction" << 26 << 21 << "revealTimer";
        QTest::newRow("TileAction 25") << "TileAction" << 26 << 25 << "goToHomeScreen";
        QTest::newRow("ImageSource 2") << "ImageSource" << 5 << 2 << "aiGenerated";
        QTest::newRow("SoundSource 2") << "SoundSource" << 3 << 2 << "custom";
        QTest::newRow("ReadingLinePosition 1") << "ReadingLinePosition" << 2 << 1 << "bottom";
        QTest::newRow("ReadingLineDisplayMode 2") << "ReadingLineDisplayMode" << 3 << 2 << "pictureOnly";
        QTest::newRow("TileDisplayMode 1") << "TileDisplayMode" << 3 << 1 << "wordOnly";
        QTest::newRow("UserGender 2") << "UserGender" << 3 << 2 << "doNotMention";
        QTest::newRow("PictogramSet 1") << "PictogramSet" << 2 << 1 << "tovaka";
        QTest::newRow("AppLanguage 2") << "AppLanguage" << 3 << 2 << "en";
        QTest::newRow("BoardSyncMode 1") << "BoardSyncMode" << 2 << 1 << "localOnly";
        QTest::newRow("TileStyle 1") << "TileStyle" << 2 << 1 << "simple";
    }
    void declaredOrder() {
        QFETCH(QString, type);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, name);
        dispatch(type, [&](auto tag) {
            using E = decltype(tag);
            // Both the count and the name at a fixed position must match, so inserting a value
            // before index shifts the names and fails here.
            QCOMPARE(static_cast<int>(enumCount<E>), count);
            QCOMPARE(storedName(static_cast<E>(index)), name);
        });
    }

    void exactReadingIsCaseSensitive() {
        // The one-argument enumFromName matches exactly and gives nullopt on any miss, including a
        // case difference or an empty name.
        QCOMPARE(enumFromName<ReadingLinePosition>("bottom"), std::optional(ReadingLinePosition::bottom));
        QCOMPARE(enumFromName<ReadingLinePosition>("Bottom"), std::nullopt);
        QCOMPARE(enumFromName<ReadingLinePosition>("Top"), std::nullopt);
        QCOMPARE(enumFromName<ReadingLinePosition>(""), std::nullopt);
        // "Top" gives top only because top is the fallback.
        QCOMPARE(enumFromName(QStringLiteral("Top"), ReadingLinePosition::top), ReadingLinePosition::top);
        // With a fallback argument a miss such as "Bottom" returns the fallback, top, rather than
        // bottom; the overload also takes a std::string.
        QCOMPARE(enumFromName(QStringLiteral("Bottom"), ReadingLinePosition::top), ReadingLinePosition::top);
        QCOMPARE(enumFromName(std::string("pictureOnly"), TileDisplayMode::pictureAndWord),
                 TileDisplayMode::pictureOnly);
    }

    // parseWordCategory matches names without regard to case. It also maps a few other names
    // whatever the fallback: Descriptor to adjective, and MISC, social and Question to
    // functionWord.
    void parseWordCategory_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<WordCategory>("fallback");
        QTest::addColumn<WordCategory>("expected");
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        const auto fn = WordCategory::functionWord;
        QTest::newRow("Descriptor") << text("Descriptor") << fn << WordCategory::adjective;
        QTest::newRow("descriptor ignores fallback")
            << text("descriptor") << WordCategory::noun << WordCategory::adjective;
        QTest::newRow("MISC") << text("MISC") << fn << WordCategory::functionWord;
        QTest::newRow("social ignores fallback") << text("social") << WordCategory::noun << WordCategory::functionWord;
        QTest::newRow("Question ignores fallback")
            << text("Question") << WordCategory::emotion << WordCategory::functionWord;
        QTest::newRow("Noun") << text("Noun") << fn << WordCategory::noun;
        QTest::newRow("FunctionWord") << text("FunctionWord") << WordCategory::noun << WordCategory::functionWord;
        QTest::newRow("functionword") << text("functionword") << WordCategory::noun << WordCategory::functionWord;
        QTest::newRow("CANDY") << text("CANDY") << fn << WordCategory::candy;
        // An empty, unknown or missing name gives the fallback.
        QTest::newRow("empty gives fallback") << text("") << WordCategory::person << WordCategory::person;
        QTest::newRow("unknown gives fallback") << text("animal") << WordCategory::noun << WordCategory::noun;
        QTest::newRow("unknown default fallback") << text("animal") << fn << WordCategory::functionWord;
        QTest::newRow("missing gives fallback") << std::optional<QString>() << WordCategory::verb << WordCategory::verb;
        // Leading spaces are not trimmed, so " noun" misses and gives the fallback.
        QTest::newRow("padded is not trimmed") << text(" noun") << WordCategory::verb << WordCategory::verb;
    }
    void parseWordCategory() {
        QFETCH(std::optional<QString>, name);
        QFETCH(WordCategory, fallback);
        QFETCH(WordCategory, expected);
        QCOMPARE(tovaka::parseWordCategory(name, fallback), expected);
    }

    void parseWordCategoryDefaultFallback() {
        // Without a fallback argument, a missing name gives functionWord.
        QCOMPARE(tovaka::parseWordCategory(std::nullopt), WordCategory::functionWord);
        QCOMPARE(tovaka::parseWordCategory(QStringLiteral("Verb")), WordCategory::verb);
    }

    void namedReaders() {
        // These readers are case-sensitive: "localonly" and "Simple" miss and fall back, as does a
        // missing name, to synced and to TileStyle's first value.
        QCOMPARE(boardSyncModeFromName(QStringLiteral("localOnly")), BoardSyncMode::localOnly);
        QCOMPARE(boardSyncModeFromName(QStringLiteral("localonly")), BoardSyncMode::synced);
        QCOMPARE(boardSyncModeFromName(std::nullopt), BoardSyncMode::synced);
        QCOMPARE(tileStyleFromName(QStringLiteral("simple")), TileStyle::simple);
        QCOMPARE(tileStyleFromName(QStringLiteral("Simple")), TileStyle::tovaka);
        QCOMPARE(tileStyleFromName(std::nullopt), TileStyle::tovaka);
    }
};

// Generates main without a GUI application and runs TestEnums.
QTEST_GUILESS_MAIN(TestEnums)
#include "test_enums.moc"
