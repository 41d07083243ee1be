#pragma once

#include <array>
#include <string_view>

#include "core/localization/message_id.h"
#include "domain/entities/enums.h"

namespace tovaka {

// Rows of the per-language tables under arb/. Texts are UTF-16 literals with Qt-style placeholders %1, %2, …

struct MessageText {
    MessageId id;
    std::u16string_view text;
};

// An empty form means the language has no such form; a count of that category takes `other`.
struct PluralForms {
    std::u16string_view zero{};
    std::u16string_view one{};
    std::u16string_view two{};
    std::u16string_view few{};
    std::u16string_view many{};
    std::u16string_view other{};
};

struct PluralText {
    PluralMessageId id;
    PluralForms forms;
};

using MessageTable = std::array<MessageText, kMessageCount>;
using PluralTable = std::array<PluralText, kPluralMessageCount>;

// Compile-time checks the tables run on themselves; a failing one stops the build at the table.
namespace catalogue_checks {

consteval bool listsEveryMessageInOrder(const MessageTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].id != static_cast<MessageId>(i)) return false;
    }
    return true;
}

consteval bool hasNoEmptyText(const MessageTable& table) {
    for (const MessageText& row : table) {
        if (row.text.empty()) return false;
    }
    return true;
}

consteval bool listsEveryPluralInOrder(const PluralTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].id != static_cast<PluralMessageId>(i)) return false;
    }
    return true;
}

// Exactly the forms the language's plural rule uses: Arabic all six, the others one and other. A form the
// rule never picks would be dead text; a missing one would silently fall back to `other`.
consteval bool pluralFormsFitLanguage(const PluralTable& table, AppLanguage language) {
    const bool sixForms = language == AppLanguage::ar;
    for (const PluralText& row : table) {
        const PluralForms& f = row.forms;
        if (f.one.empty() || f.other.empty()) return false;
        if (f.zero.empty() == sixForms || f.two.empty() == sixForms || f.few.empty() == sixForms ||
            f.many.empty() == sixForms)
            return false;
    }
    return true;
}

// Bit n - 1 set for every placeholder %n (1..9) in the text.
constexpr unsigned placeholderMask(std::u16string_view text) {
    unsigned mask = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') mask |= 1u << (text[i + 1] - u'1');
    }
    return mask;
}

// Every message takes the same placeholders in both tables.
consteval bool samePlaceholders(const MessageTable& a, const MessageTable& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (placeholderMask(a[i].text) != placeholderMask(b[i].text)) return false;
    }
    return true;
}

// Plural forms use no placeholder but the count, %1.
consteval bool pluralsUseOnlyTheCount(const PluralTable& table) {
    for (const PluralText& row : table) {
        for (std::u16string_view form :
             {row.forms.zero, row.forms.one, row.forms.two, row.forms.few, row.forms.many, row.forms.other}) {
            if ((placeholderMask(form) & ~1u) != 0) return false;
        }
    }
    return true;
}

// Runs every check on one language's tables.
#define TOVAKA_CHECK_CATALOGUE(messages, plurals, language)                                             \
    static_assert(::tovaka::catalogue_checks::listsEveryMessageInOrder(messages),                       \
                  "each MessageId needs exactly one text, in the order of the enum");                   \
    static_assert(::tovaka::catalogue_checks::hasNoEmptyText(messages), "a message has an empty text"); \
    static_assert(::tovaka::catalogue_checks::listsEveryPluralInOrder(plurals),                         \
                  "each PluralMessageId needs exactly one row, in the order of the enum");              \
    static_assert(::tovaka::catalogue_checks::pluralFormsFitLanguage(plurals, language),                \
                  "plural forms must be exactly those of the language's plural rule");                  \
    static_assert(::tovaka::catalogue_checks::pluralsUseOnlyTheCount(plurals),                          \
                  "plural forms may use only the count placeholder %1")

}  // namespace catalogue_checks

}  // namespace tovaka
