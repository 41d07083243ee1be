#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tovaka {

// One catalog hit.
struct ImageSuggestion {
    QString word;
    QString imagePath;
    std::optional<int> tovakaId;
    std::optional<int> arasaacId;
    std::optional<QString> wordCategory;  // a WordCategory name, as the catalog has it

    friend bool operator==(const ImageSuggestion&, const ImageSuggestion&) = default;
};

// Pictures for words from the built-in catalogs (Hebrew, Arabic, English).
class AacImageProvider {
public:
    virtual ~AacImageProvider() = default;

    // The picture a new tile gets for the word, or the empty text when nothing fits. `category` is a
    // WordCategory name or empty; `language` is "he", "ar" or "en" (any other code means Hebrew).
    virtual QCoro::Task<QString> getImagePath(QString word, QString category,
                                              QString language = QStringLiteral("he")) = 0;
    // Ranked pictures for what the user types.
    virtual QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) = 0;
    // The distinct pictures offered for a word, exact matches first. With `allowedTovakaIds`, exact matches
    // are limited to those own ids.
    virtual QCoro::Task<QList<ImageSuggestion>> searchImageChoices(
        QString query, std::optional<QSet<int>> allowedTovakaIds = std::nullopt) = 0;
    // The catalog words of an own pictogram id, in catalog order.
    virtual QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString language) = 0;
};

}  // namespace tovaka
