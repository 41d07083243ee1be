/*
 * Gives each catalogue example its prompt and chip title in a board language, and draws three
 * examples at random for the composer. The English and Arabic prompts put the title inside a fixed
 * sentence. Hebrew, and any language value the switch does not name, falls through to the
 * written-out Hebrew text. The draw shuffles the distinct theme groups and takes one random member
 * from each of the first three.
 */
#include "presentation/board_creation/ai_prompt_examples.h"

#include <QRandomGenerator>
#include <algorithm>
#include <random>
#include <vector>

namespace tovaka {

namespace {

// The length is passed explicitly, so the view needs no terminating zero.
QString text(std::u16string_view view) { return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size())); }

}  // namespace

QString AiPromptExample::prompt(AppLanguage language) const {
    switch (language) {
        case AppLanguage::en:
            return QStringLiteral("A communication board about ") + text(titleEn) +
                   QStringLiteral(", with useful vocabulary for choices, actions, feelings and requests.");
        case AppLanguage::ar:
            return QString::fromUtf16(u"لوحة تواصل حول ") + text(titleAr) +
                   QString::fromUtf16(u"، مع كلمات مفيدة للاختيار والأفعال والمشاعر والطلبات.");
        case AppLanguage::he:
            break;
    }
    return text(promptHe);
}

QString AiPromptExample::title(AppLanguage language) const {
    switch (language) {
        case AppLanguage::en:
            return text(titleEn);
        case AppLanguage::ar:
            return text(titleAr);
        case AppLanguage::he:
            break;
    }
    return text(titleHe);
}

QList<const AiPromptExample*> chooseAiPromptExamples() {
    // Seeded from Qt's global generator on every call, so two calls give independent draws.
    std::mt19937 random(QRandomGenerator::global()->generate());
    std::vector<int> groups;
    // Collects each group once, in catalogue order, before shuffling.
    for (const AiPromptExample& example : aiPromptExamples)
        if (std::find(groups.begin(), groups.end(), example.group) == groups.end()) groups.push_back(example.group);
    std::shuffle(groups.begin(), groups.end(), random);
    QList<const AiPromptExample*> chosen;
    // With fewer than three groups the list is shorter, and an empty catalogue gives none.
    for (std::size_t i = 0; i < 3 && i < groups.size(); ++i) {
        std::vector<const AiPromptExample*> members;
        for (const AiPromptExample& example : aiPromptExamples)
            if (example.group == groups[i]) members.push_back(&example);
        // members is never empty, because each group was taken from an example that carries it, so
        // the range 0..size-1 is valid.
        std::uniform_int_distribution<std::size_t> pick(0, members.size() - 1);
        chosen.append(members[pick(random)]);
    }
    return chosen;
}

}  // namespace tovaka
