#pragma once

#include <QList>
#include <QString>
#include <array>
#include <string_view>

#include "domain/entities/enums.h"

namespace tovaka {

// One example idea for AI board generation: a short title for its chip and the prompt it puts into the prompt box.
// Only the Hebrew prompt is written out; the English and Arabic prompts are built around the title.
struct AiPromptExample {
    int id = 0;     // 1..100; also names the chip
    int group = 0;  // theme group 1..10, ten consecutive examples each
    std::u16string_view titleHe;
    std::u16string_view promptHe;
    std::u16string_view titleEn;
    std::u16string_view titleAr;

    // The prompt in a board language.
    QString prompt(AppLanguage language) const;
    // The chip's title in a board language.
    QString title(AppLanguage language) const;
};

// The fixed catalogue, in id order.
extern const std::array<AiPromptExample, 100> aiPromptExamples;

// Three examples from three different theme groups, picked at random afresh on every call.
QList<const AiPromptExample*> chooseAiPromptExamples();

}  // namespace tovaka
