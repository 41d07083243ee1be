#pragma once

#include <QImage>
#include <QtTest>
#include <memory>

#include "core/fonts/bundled_fonts.h"
#include "core/utils/neutral_text_language.h"
#include "presentation/board/board_watches.h"
#include "presentation/home/board_preview.h"
#include "support/animated_webp.h"
#include "support/board_store_fixture.h"
#include "support/tile_picture_fixture.h"

namespace tovaka::test {

// Everything a board preview reads: a real board store (optionally one that cannot open), the picture services
// over memory assets with a one-colour mascot, and the settings record in memory.
struct PreviewFixture {
    static constexpr QRgb mascotColor = 0xFFFF0000;

    explicit PreviewFixture(bool unopenable = false)
        : store(BoardStoreFixture::Store::own, unopenable), watches(store.boards(), store.tiles()) {
        pictures.assets.insert(BoardPreview::mascotAsset, solidPicture(QColor::fromRgba(mascotColor), QSize(32, 32)));
        pictures.mapArasaac(1, 100001);  // the id map must know the own id 100001 that tests draw
        pictures.settings->start();
        QTRY_VERIFY(pictures.settings->isLoaded());
    }

    BoardPreviewServices services() {
        return BoardPreviewServices{.boardWatches = watches,
                                    .settings = *pictures.settings,
                                    .neutralText = neutral,
                                    .pictures = pictures.services()};
    }

    void updateSettings(const std::function<void(UserSettings&)>& change) {
        UserSettings settings = pictures.settingsRepository.current;
        change(settings);
        pictures.settingsRepository.push(settings);
    }

    static void loadFonts() {
        const QString folder = qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts");
        QCOMPARE(loadBundledFonts(folder), QStringList());
    }

    TilePictureFixture pictures;
    BoardStoreFixture store;
    BoardWatches watches;
    NeutralTextLanguage neutral;
};

// The preview drawn at its size once its tiles and pictures have arrived.
inline QImage settledImage(BoardPreview& preview) {
    if (!QTest::qWaitFor([&preview] {
            return preview.tilesState() != BoardPreview::TilesState::loading && !preview.hasPendingPictures();
        }))
        return {};
    QImage image(preview.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    preview.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Every channel within `tolerance`.
inline bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of `area` are near `color`.
inline int countNear(const QImage& image, const QRect& area, QColor color, int tolerance = 12) {
    int n = 0;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) n += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return n;
}

}  // namespace tovaka::test
