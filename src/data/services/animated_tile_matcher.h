#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/repositories/concept_catalog.h"
#include "data/services/animated_pictogram_set.h"

namespace tovaka {

class AacImageProvider;
class TovakaIdMap;

// Finds the built-in animation that fits a tile: by the own pictogram id of its picture, else by that id's
// concept, else by its word. Where two animations share a key, the earlier one in the list wins.
class AnimatedTileMatcher {
public:
    // The id map must outlive the matcher; its current content is used at each match.
    AnimatedTileMatcher(const QList<AnimatedPictogram>& pictograms, ConceptCatalog catalog, const TovakaIdMap& idMap);

    std::optional<AnimatedPictogram> clipFor(const QString& imagePath, const QString& word) const;

    // The comparison form of a word: Hebrew points and cantillation (U+0591..U+05C7) removed, trimmed, runs of
    // white space made one blank. Case is kept.
    static QString normalizeWord(const QString& word);

private:
    QHash<int, AnimatedPictogram> byId_;
    QHash<QString, AnimatedPictogram> byWord_;
    QHash<QString, AnimatedPictogram> byConcept_;
    ConceptCatalog catalog_;
    const TovakaIdMap& idMap_;
};

// The words that have an animation in a language ("he", "ar" or "en"), without duplicates, in list order: for
// Hebrew each animation's own word, then for every language the catalog words of its id. A failed catalog
// lookup only leaves that animation's catalog words out. The provider must outlive the call.
QCoro::Task<QStringList> animatedWordsFor(QList<AnimatedPictogram> pictograms, AacImageProvider& catalog,
                                          QString language);

}  // namespace tovaka
