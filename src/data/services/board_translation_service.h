#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tovaka {

class AacImageProvider;
class TovakaIdMap;

// One tile to translate, as the caller takes it from the tile.
struct TileTranslationInput {
    QString id;
    QString word;      // the displayed word
    QString category;  // the WordCategory name
    std::optional<int> tovakaId;
    std::optional<int> arasaacId;
    QString imagePath;

    // The own pictogram id: the tile's own, else the one mapped from its ARASAAC id (the field or a built-in
    // ARASAAC picture path), else the id of a built-in own picture path. The map must be loaded.
    std::optional<int> effectiveTovakaId(const TovakaIdMap& idMap) const;
};

struct TileTranslationUpdate {
    QString id;
    QString word;
    std::optional<QString> nikud;

    friend bool operator==(const TileTranslationUpdate&, const TileTranslationUpdate&) = default;
};

struct BoardTranslationResult {
    std::optional<QString> newName;
    QList<TileTranslationUpdate> updates;
    int untranslatedCount = 0;  // tiles that needed the backend and got nothing

    bool isEmpty() const { return !newName && updates.isEmpty(); }
};

// Works out a board's words and name in another language ("he", "ar" or "en"); writes nothing. Known
// pictograms take the catalogue word; the rest goes to the backend's machine translation in batches.
class BoardTranslationService {
public:
    static constexpr int kBatchSize = 200;

    // (texts, source language, target language) → one answer or nothing per text.
    using TranslateFunction = std::function<QCoro::Task<std::vector<std::optional<QString>>>(
        QStringList texts, QString sourceLanguage, QString targetLanguage)>;
    // (word, category name) → the pointed Hebrew form, if known.
    using NikudFunction = std::function<QCoro::Task<std::optional<QString>>(QString word, QString category)>;

    // The picture lookup and the id map must outlive every translation started here.
    BoardTranslationService(AacImageProvider& pictures, TovakaIdMap& idMap, TranslateFunction translate,
                            NikudFunction nikudFor);

    // `tiles` in board order. A failing backend batch leaves its texts untranslated; failures of the
    // catalogue lookup or the vowel points fail the whole translation.
    QCoro::Task<BoardTranslationResult> translateBoard(QString boardName, QString targetLanguage,
                                                       QList<TileTranslationInput> tiles);

private:
    static QCoro::Task<BoardTranslationResult> run(AacImageProvider* pictures, TovakaIdMap* idMap,
                                                   TranslateFunction translate, NikudFunction nikudFor,
                                                   QString boardName, QString targetLanguage,
                                                   QList<TileTranslationInput> tiles);

    AacImageProvider& pictures_;
    TovakaIdMap& idMap_;
    TranslateFunction translate_;
    NikudFunction nikudFor_;
};

}  // namespace tovaka
