/*
 * Provides an in-memory settings repository and a fixture that wires the tile-picture services
 * over memory assets. The repository keeps one current record and weak handles to its watchers;
 * push() replaces the record and calls each watcher that is still alive. The constructor builds
 * the services in dependency order, registers solid icons and writes the artwork list and id map.
 * addArtwork and mapArasaac append to in-memory lists and rewrite both assets each time.
 * services() hands out references to the fixture's members, so the fixture must outlive whatever
 * uses them.
 */
#include "support/tile_picture_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "data/repositories/tovaka_id.h"
#include "presentation/widgets/tile_placeholder_icon.h"
#include "support/animated_webp.h"

namespace tovaka::test {

namespace {

// Icons that fill their whole box, so a test can find their colour.
const QByteArray kSolidIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
    "fill=\"currentColor\"><rect x=\"0\" y=\"0\" width=\"24\" height=\"24\"/></svg>";

}  // namespace

// Returns a copy, so later pushes never change a record a caller already holds.
QCoro::Task<UserSettings> MemoryUserSettingsRepository::getSettings() { co_return UserSettings(current); }

Watched<UserSettings> MemoryUserSettingsRepository::watchSettings() {
    // The subscription owns its watcher; the repository only looks at it while it lives.
    class Subscription : public WatchSubscription {
    public:
        // The subscription holds the only strong reference; watchers_ keeps weak ones, so
        // destroying the subscription expires the watcher and pushes skip it from then on.
        explicit Subscription(std::shared_ptr<Watcher> watcher) : watcher_(std::move(watcher)) {}

    private:
        std::shared_ptr<Watcher> watcher_;
    };
    // The error callback is unnamed and never used; this repository never reports errors.
    return Watched<UserSettings>([this](Watched<UserSettings>::OnValue onValue, Watched<UserSettings>::OnError) {
        auto watcher = std::make_shared<Watcher>(std::move(onValue));
        watchers_.push_back(watcher);
        // A zero-delay timer sends the first value from the event loop. The value sent is current
        // as it stands when the timer fires, and the weak pointer means a subscription dropped
        // before then receives nothing.
        QTimer::singleShot(0, [this, weak = std::weak_ptr<Watcher>(watcher)] {
            if (const auto live = weak.lock()) (*live)(current);
        });
        return std::make_unique<Subscription>(std::move(watcher));
    });
}

// Watchers are notified synchronously, before the returned task completes.
QCoro::Task<> MemoryUserSettingsRepository::updateSettings(UserSettings settings) {
    push(settings);
    co_return;
}

// Applies the changes to the current record and returns the record as it stands after the push.
QCoro::Task<UserSettings> MemoryUserSettingsRepository::patchSettings(UserSettings::Changes changes) {
    push(current.copyWith(changes));
    co_return UserSettings(current);
}

void MemoryUserSettingsRepository::push(const UserSettings& settings) {
    current = settings;
    // Pruning on each push keeps dropped subscriptions from piling up in the list.
    std::erase_if(watchers_, [](const std::weak_ptr<Watcher>& w) { return w.expired(); });
    const auto watchers = watchers_;  // a watcher may subscribe or unsubscribe others
    for (const auto& weak : watchers)
        if (const auto live = weak.lock()) (*live)(current);
}

TilePictureFixture::TilePictureFixture() {
    // The record is set before UserSettingsState is built over the repository.
    settingsRepository.current =
        UserSettings{.id = QStringLiteral("settings"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
    settings = std::make_unique<UserSettingsState>(settingsRepository);
    idMap = std::make_unique<TovakaIdMap>(assets);
    pictogramSet = std::make_unique<TovakaPictogramSet>(assets, *idMap);
    concepts = std::make_unique<ConceptCatalogLoader>(assets);
    // Pack downloads and media storage share the root "<dir>/data".
    const QString root = dir.path() + QStringLiteral("/data");
    packs = std::make_unique<PackDownloadService>([root] { return root; });
    resolver = std::make_unique<CatalogResolverState>(*settings, *pictogramSet, *concepts, *packs, assets, *idMap);
    client = std::make_unique<TovakaApiClient>(&network, server.baseUrl().toString());
    media = std::make_unique<MediaStorageService>(nullptr, nullptr, &uuids, &network,
                                                  QUrl(server.baseUrl().toString() + QStringLiteral("/api")));
    media->initialize(root);
    MediaStorageService* mediaService = media.get();
    // Image search always reports language "en", fetches images through the media service's
    // ensurePixabayImage, and ignores the last callback.
    imageSearch = std::make_unique<ImageSearchService>(
        *client, [] { return QStringLiteral("en"); },
        [mediaService](QString id) { return mediaService->ensurePixabayImage(id); }, [](const QString&) {});
    imageLoader =
        std::make_unique<AuthenticatedImageLoader>(&network, server.baseUrl().toString(), [] { return QString(); });
    animations = std::make_unique<AnimatedPictogramSet>(assets);
    // The icon assets are inserted before AppIcons is built over the bundle.
    assets.insert(AppIcons::keyFor(TilePlaceholderIcon::pictureIconName()), kSolidIcon);
    assets.insert(AppIcons::keyFor(TilePlaceholderIcon::folderIconName()), kSolidIcon);
    icons = std::make_unique<AppIcons>(assets);
    pictures = std::make_unique<TilePictureCache>(assets);
    // Writing the lists here means both assets exist from the start, as "[]" and "{}".
    writeLists();
}

TilePictureFixture::~TilePictureFixture() = default;

// Rewrites both assets from the lists. Example: artwork 3 and 7 gives "[3,7]"; pairs (10,3) and
// (11,7) give {"10":3,"11":7}. Keys are quoted because JSON object keys must be strings.
void TilePictureFixture::writeLists() {
    QByteArray list = "[";
    for (qsizetype i = 0; i < artwork_.size(); ++i) list += (i ? "," : "") + QByteArray::number(artwork_[i]);
    assets.insert(TovakaPictogramSet::assetKey(), list + "]");
    QByteArray map = "{";
    for (qsizetype i = 0; i < idPairs_.size(); ++i)
        map +=
            (i ? ",\"" : "\"") + QByteArray::number(idPairs_[i].first) + "\":" + QByteArray::number(idPairs_[i].second);
    assets.insert(TovakaIdMap::assetKey(), map + "}");
}

// Appends without checking, so a repeated id is listed twice.
void TilePictureFixture::addArtwork(int tovakaId, const QColor& color, QSize size) {
    artwork_.append(tovakaId);
    assets.insert(tovakaImageAssetKey(tovakaId), solidPicture(color, size));
    writeLists();
}

// Appends without checking; mapping one ARASAAC id twice writes the key twice in the map object.
void TilePictureFixture::mapArasaac(int arasaacId, int tovakaId) {
    idPairs_.append({arasaacId, tovakaId});
    writeLists();
}

// Posters and animations only get their asset; neither appears in the lists writeLists builds.
void TilePictureFixture::addPoster(int id, const QColor& color, QSize size) {
    assets.insert(animationPosterPath(id), solidPicture(color, size));
}

void TilePictureFixture::addAnimation(int id, const QList<QColor>& frames, int frameMs) {
    assets.insert(animationAssetPath(id), animatedWebp(frames, QSize(16, 16), frameMs));
}

// Parent folders are created first so nested relative paths work. The relative path is returned as
// given, which is the form a tile stores.
QString TilePictureFixture::writeMediaFile(const QString& relativePath, const QByteArray& bytes) {
    const QString path = media->mediaRoot() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return relativePath;
}

TileEntity TilePictureFixture::tile(ImageSource source, QString imagePath, std::optional<int> arasaacId,
                                    std::optional<int> tovakaId) {
    // Every tile built here has the same fixed id, board id and word, with default timestamps.
    return TileEntity{
        .id = QStringLiteral("tile-1"),
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = QStringLiteral("word"),
        .wordCategory = WordCategory::noun,
        .imageSource = source,
        .imagePath = std::move(imagePath),
        .tovakaId = tovakaId,
        .arasaacId = arasaacId,
        .createdAt = Timestamp(),
        .updatedAt = Timestamp(),
    };
}

// Uses the fixture's own categoryColors, the same object services() hands out.
QColor TilePictureFixture::placeholderColor(const TileEntity& tile) const {
    return TilePlaceholderIcon::colorFor(categoryColors, tile);
}

// The reduceAnimations lambda reads the member on each call, so a test can flip it after taking
// the services.
TilePictureServices TilePictureFixture::services() {
    return TilePictureServices{
        .catalogResolver = *resolver,
        .assets = assets,
        .mediaStorage = *media,
        .animatedPictograms = *animations,
        .idMap = *idMap,
        .categoryColors = categoryColors,
        .icons = *icons,
        .imageSearch = *imageSearch,
        .thumbHints = thumbHints,
        .imageLoader = *imageLoader,
        .pictures = *pictures,
        .settings = settings.get(),
        .reduceAnimations = [this] { return reduceAnimations; },
    };
}

}  // namespace tovaka::test
