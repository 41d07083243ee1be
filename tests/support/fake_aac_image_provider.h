#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "domain/repositories/aac_image_provider.h"

namespace tovaka::test {

// One held search of FakeAacImageProvider.
class FakeCatalogGate : public QObject {
    Q_OBJECT
public:
    QString query;
    bool open = false;
signals:
    void opened();
};

// A catalog whose answers the test writes. With `holdSearches` every search waits until the test releases it
// (in any order), so overlapping searches can answer out of order.
class FakeAacImageProvider : public AacImageProvider {
public:
    using Gate = FakeCatalogGate;

    QHash<QString, QList<ImageSuggestion>> hits;  // searchImages / searchImageChoices by query
    QHash<QString, QString> paths;                // getImagePath by "word|category|language"
    bool holdSearches = false;
    QStringList searched;         // every searchImages query, in order
    QStringList choicesSearched;  // every searchImageChoices query
    std::vector<std::optional<QSet<int>>> choiceSets;
    QStringList pathLookups;  // "word|category|language"
    std::vector<std::shared_ptr<Gate>> gates;

    // Answers the oldest held search for the query.
    void release(const QString& query) {
        for (const auto& gate : gates) {
            if (gate->query == query && !gate->open) {
                gate->open = true;
                emit gate->opened();
                return;
            }
        }
    }

    QCoro::Task<QString> getImagePath(QString word, QString category, QString language) override {
        const QString key = word + QLatin1Char('|') + category + QLatin1Char('|') + language;
        pathLookups.append(key);
        co_return paths.value(key);
    }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) override {
        searched.append(query);
        if (holdSearches) {
            auto gate = std::make_shared<Gate>();
            gate->query = query;
            gates.push_back(gate);
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return hits.value(query);
    }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString query, std::optional<QSet<int>> allowed) override {
        choicesSearched.append(query);
        choiceSets.push_back(allowed);
        if (holdSearches) {
            auto gate = std::make_shared<Gate>();
            gate->query = query;
            gates.push_back(gate);
            co_await qCoro(gate.get(), &Gate::opened);
        }
        co_return hits.value(query);
    }
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int, QString) override { co_return {}; }
};

}  // namespace tovaka::test
