#pragma once

#include <QAnyStringView>
#include <QString>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tovaka {

// Every value is stored and exchanged by its name only, never by its position; the declared order still
// matters (pickers and the organizer go by it), so values are only ever appended.

enum class WordCategory {
    noun,
    verb,
    adjective,
    person,
    emotion,
    functionWord,
    folder,
    red,
    orange,
    teal,
    brown,
    gray,
    white,
    rainbow,
    sunset,
    ocean,
    forest,
    candy,
};

enum class TileShape { square, rounded, circle, ellipse, folder };

enum class TileAction {
    addWord,
    addLetter,
    backspace,
    navigate,
    navigateAndReturn,
    playReadingLine,
    clearReadingLine,
    deleteLastWord,
    goHome,
    goBack,
    openKeyboard,
    loadDynamicRow,
    confetti,
    diceRoll,
    coinToss,
    spinAndShake,
    fireworks,
    bubblePop,
    emojiRain,
    drumroll,
    scratchCard,
    revealTimer,
    openCamera,
    openApp,
    openUrl,
    goToHomeScreen,
};

enum class ImageSource { arasaac, custom, aiGenerated, pixabay, animation };

enum class SoundSource { tts, recorded, custom };

enum class ReadingLinePosition { top, bottom };

enum class ReadingLineDisplayMode { pictureAndWord, wordOnly, pictureOnly };

enum class TileDisplayMode { pictureAndWord, wordOnly, pictureOnly };

enum class UserGender { male, female, doNotMention };

// Never stored: derived from the active image pack.
enum class PictogramSet { arasaac, tovaka };

// The value names double as language codes.
enum class AppLanguage { he, ar, en };

enum class BoardSyncMode { synced, localOnly };

enum class TileStyle { tovaka, simple };

// Names of each enum, indexed by the value's position. Specialised below for every stored enum.
template <typename E>
struct EnumNames;

template <typename E>
concept StoredEnum = requires {
    { EnumNames<E>::typeName } -> std::convertible_to<std::string_view>;
    EnumNames<E>::values;
};

#define TOVAKA_ENUM_NAMES(Type, ...)                                                                 \
    template <>                                                                                      \
    struct EnumNames<Type> {                                                                         \
        static constexpr std::string_view typeName = #Type;                                          \
        static constexpr std::array<std::string_view, std::size({__VA_ARGS__})> values{__VA_ARGS__}; \
    }

TOVAKA_ENUM_NAMES(WordCategory, "noun", "verb", "adjective", "person", "emotion", "functionWord", "folder", "red",
                  "orange", "teal", "brown", "gray", "white", "rainbow", "sunset", "ocean", "forest", "candy");
TOVAKA_ENUM_NAMES(TileShape, "square", "rounded", "circle", "ellipse", "folder");
TOVAKA_ENUM_NAMES(TileAction, "addWord", "addLetter", "backspace", "navigate", "navigateAndReturn", "playReadingLine",
                  "clearReadingLine", "deleteLastWord", "goHome", "goBack", "openKeyboard", "loadDynamicRow",
                  "confetti", "diceRoll", "coinToss", "spinAndShake", "fireworks", "bubblePop", "emojiRain", "drumroll",
                  "scratchCard", "revealTimer", "openCamera", "openApp", "openUrl", "goToHomeScreen");
TOVAKA_ENUM_NAMES(ImageSource, "arasaac", "custom", "aiGenerated", "pixabay", "animation");
TOVAKA_ENUM_NAMES(SoundSource, "tts", "recorded", "custom");
TOVAKA_ENUM_NAMES(ReadingLinePosition, "top", "bottom");
TOVAKA_ENUM_NAMES(ReadingLineDisplayMode, "pictureAndWord", "wordOnly", "pictureOnly");
TOVAKA_ENUM_NAMES(TileDisplayMode, "pictureAndWord", "wordOnly", "pictureOnly");
TOVAKA_ENUM_NAMES(UserGender, "male", "female", "doNotMention");
TOVAKA_ENUM_NAMES(PictogramSet, "arasaac", "tovaka");
TOVAKA_ENUM_NAMES(AppLanguage, "he", "ar", "en");
TOVAKA_ENUM_NAMES(BoardSyncMode, "synced", "localOnly");
TOVAKA_ENUM_NAMES(TileStyle, "tovaka", "simple");

#undef TOVAKA_ENUM_NAMES

template <StoredEnum E>
inline constexpr std::size_t enumCount = EnumNames<E>::values.size();

// All values in declared order.
template <StoredEnum E>
constexpr std::array<E, enumCount<E>> allValues() {
    std::array<E, enumCount<E>> result{};
    for (std::size_t i = 0; i < result.size(); ++i) result[i] = static_cast<E>(i);
    return result;
}

template <StoredEnum E>
constexpr std::string_view storedNameView(E value) {
    return EnumNames<E>::values.at(static_cast<std::size_t>(value));
}

// The stored name, e.g. "functionWord".
template <StoredEnum E>
QString storedName(E value) {
    const std::string_view name = storedNameView(value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// For logs and diagnostics: "TileAction.navigate".
template <StoredEnum E>
QString enumDebugText(E value) {
    const std::string_view type = EnumNames<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + QLatin1Char('.') + storedName(value);
}

// Exact, case-sensitive match against the stored names; first match in declared order.
template <StoredEnum E>
std::optional<E> enumFromName(QAnyStringView name) {
    const auto& names = EnumNames<E>::values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (QAnyStringView::equal(name, QLatin1StringView(names[i].data(), static_cast<qsizetype>(names[i].size()))))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <StoredEnum E>
E enumFromName(QAnyStringView name, E fallback) {
    return enumFromName<E>(name).value_or(fallback);
}

// Lenient category reading: case-insensitive, with the legacy names "descriptor", "social", "question" and
// "misc". A missing text, or one that names nothing, gives the fallback.
WordCategory parseWordCategory(const std::optional<QString>& name, WordCategory fallback = WordCategory::functionWord);

// Exact match; `synced` for any other or a missing text.
BoardSyncMode boardSyncModeFromName(const std::optional<QString>& name);

// Exact match; `tovaka` for any other or a missing text.
TileStyle tileStyleFromName(const std::optional<QString>& name);

}  // namespace tovaka
