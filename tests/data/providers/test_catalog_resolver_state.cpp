#include <QSignalSpy>
#include <QtTest>

#include "data/providers/catalog_resolver_state.h"
#include "data/services/tovaka_pictogram_set.h"
#include "support/await_task.h"
#include "support/tile_picture_fixture.h"

namespace tovaka {

using test::awaitTask;
using test::TilePictureFixture;

namespace {

std::optional<ResolvedCatalogImage> resolve(CatalogResolverState& state, const CatalogImageKey& key) {
    const std::shared_ptr<const CatalogImageResolver> resolver = awaitTask(state.current());
    return awaitTask(resolver->resolveKey(key));
}

std::optional<ResolvedCatalogImage> ownArtwork(int id) {
    return ResolvedCatalogImage{QStringLiteral("assets/images/tovaka/%1.png").arg(id), CatalogImageLocation::asset};
}

}  // namespace

class TestCatalogResolverState : public QObject {
    Q_OBJECT

private slots:
    // A first read of the artwork list that fails must not leave every picture out for the rest of the run.
    void aResolverBuiltWithoutTheArtworkListIsNotKept() {
        TilePictureFixture f;
        f.addArtwork(100, Qt::red);
        f.mapArasaac(5100, 100);
        const QByteArray list = *f.assets.readBytes(TovakaPictogramSet::assetKey());
        f.assets.insert(TovakaPictogramSet::assetKey(), "not a list");
        QCOMPARE(resolve(*f.resolver, {.tovakaId = 100}), std::nullopt);

        f.assets.insert(TovakaPictogramSet::assetKey(), list);
        QCOMPARE(resolve(*f.resolver, {.tovakaId = 100}), ownArtwork(100));
        // Once read, the resolver is kept while the preferences stay.
        const std::shared_ptr<const CatalogImageResolver> first = awaitTask(f.resolver->current());
        QVERIFY(first == awaitTask(f.resolver->current()));
    }

    void picturesAreDecidedOnceWhatDecidesThemIsIn() {
        TilePictureFixture f;
        f.addArtwork(100, Qt::red);
        f.mapArasaac(5100, 100);
        f.mapArasaac(5300, 300);
        f.settings->start();
        QTRY_VERIFY(f.settings->isLoaded());
        const CatalogImageKey drawn{.tovakaId = 100};
        const CatalogImageKey legacy{.tovakaId = 300, .imagePath = QStringLiteral("assets/images/arasaac/5300.png")};

        QSignalSpy changed(f.resolver.get(), &CatalogResolverState::pictureFactsChanged);
        QVERIFY(!f.resolver->hasPicture(drawn));
        f.resolver->prepare();
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(f.resolver->hasPicture(drawn));
        QVERIFY(!f.resolver->hasPicture(legacy));
        QVERIFY(!f.resolver->hasPicture({.tovakaId = 999}));
        // Known: nothing more to load, nothing more to say.
        f.resolver->prepare();
        QCOMPARE(changed.count(), 1);

        // The fill-in with ARASAAC pictures comes from the settings as they are now.
        UserSettings settings = f.settingsRepository.current;
        settings.tovakaFallbackToArasaac = true;
        f.settingsRepository.push(settings);
        QVERIFY(f.resolver->hasPicture(legacy));
    }

    // After a failed read of the artwork list, the next preparation reads it again and says so.
    void aLaterReadOfTheArtworkListDecidesAgain() {
        TilePictureFixture f;
        f.addArtwork(100, Qt::red);
        f.mapArasaac(5100, 100);
        const QByteArray list = *f.assets.readBytes(TovakaPictogramSet::assetKey());
        f.assets.insert(TovakaPictogramSet::assetKey(), "[broken");
        QSignalSpy changed(f.resolver.get(), &CatalogResolverState::pictureFactsChanged);
        f.resolver->prepare();
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!f.resolver->hasPicture({.tovakaId = 100}));

        f.assets.insert(TovakaPictogramSet::assetKey(), list);
        f.resolver->prepare();
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(f.resolver->hasPicture({.tovakaId = 100}));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestCatalogResolverState)
#include "test_catalog_resolver_state.moc"
