#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace tovaka {

// Common present-tense forms (unpointed, as typed) mapped to the catalog word that pictures them: mostly the
// infinitive, a few nouns, phrases or a synonym. Keys match exactly, without normalising.
const QHash<QString, QString>& hebrewPresentForms();

// Candidate catalog words (mostly infinitives) for a Hebrew verb form, best first, without repeats. Nothing here
// checks that a candidate is a real word: the caller tries them in order against the catalog. Expects a plain
// or normalised word; a point at a tested position defeats the prefix and suffix rules.
QStringList resolveHebrewVerbCandidates(const QString& word);

}  // namespace tovaka
