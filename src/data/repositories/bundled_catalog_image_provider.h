#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "data/repositories/catalog_word_list.h"
#include "domain/repositories/aac_image_provider.h"

namespace tovaka {

class AssetBundle;
class WordOverrides;
class WordReplacements;

// Word-to-picture lookup over the three built-in word catalogs: Hebrew (the main one, with word overrides,
// present forms, verb forms and the word replacements applied), Arabic and English. The catalogs are decoded and
// indexed at first use and kept for the object's life; the Hebrew list is rebuilt when the replacements change.
// A catalog that cannot be read fails the operation with CatalogReadException; callers take that as no picture.
class BundledCatalogImageProvider : public AacImageProvider {
public:
    using LanguageGetter = std::function<QString()>;
    // Must not be a coroutine lambda with captures: return the task of a member or free function instead.
    using PictogramIdsGetter = std::function<QCoro::Task<QSet<int>>()>;

    static QString catalogAssetKey(const QString& language);

    // `uiLanguage` gives "he", "ar" or "en" at each call; `pictogramIds` the own ids that have artwork.
    // The bundle, overrides and replacements must outlive this object.
    BundledCatalogImageProvider(const AssetBundle& assets, LanguageGetter uiLanguage, PictogramIdsGetter pictogramIds,
                                WordOverrides& overrides, WordReplacements& replacements);

    QCoro::Task<QString> getImagePath(QString word, QString category, QString language = QStringLiteral("he")) override;
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) override;
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(
        QString query, std::optional<QSet<int>> allowedTovakaIds = std::nullopt) override;
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString language) override;

    // How many search results beyond the exact matches searchImageChoices appends.
    static constexpr int kChoiceTailLimit = 30;

private:
    static QString searchLanguageFor(const QString& query, const QString& uiCode);
    using ListPtr = std::shared_ptr<const CatalogWordList>;

    // "ar" and "en" are themselves; every other code is Hebrew.
    static QString catalogLanguage(const QString& language);
    static CatalogWordList::Normalizer normalizerFor(const QString& language);

    QCoro::Task<ListPtr> listFor(QString language);
    QCoro::Task<ListPtr> effectiveHebrewList();
    ListPtr foreignList(const QString& language);
    ListPtr readList(const QString& language) const;

    QCoro::Task<QString> hebrewImagePath(QString word, QString category);
    QString foreignImagePath(const CatalogWordList& list, const QString& language, const QString& word,
                             const QString& category) const;

    const AssetBundle& assets_;
    LanguageGetter uiLanguage_;
    PictogramIdsGetter pictogramIds_;
    WordOverrides& overrides_;
    WordReplacements& replacements_;

    ListPtr rawHebrew_;
    ListPtr effectiveHebrew_;
    int effectiveCounter_ = -1;  // no change counter takes this value
    QHash<QString, ListPtr> foreign_;
};

}  // namespace tovaka
