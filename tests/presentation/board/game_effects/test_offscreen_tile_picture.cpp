/*
 * Checks OffscreenTilePicture, which holds a view in a top-level window that is kept off screen
 * and paints that view's content into whatever rect a painter is given. With a loaded tile it
 * emits changed and draws through the painter's transform, so turns apply. Without a view it draws
 * nothing. Its window is gone once it is destroyed.
 */
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board/game_effects/offscreen_tile_picture.h"
#include "presentation/widgets/tile_image.h"
#include "support/animated_webp.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using tovaka::test::solidPicture;
using tovaka::test::TilePictureFixture;

namespace {

// Paints onto a white 120 x 120 image with the origin at the centre, rotated by turn degrees, into
// a 60 x 60 square around that centre, so an unturned picture covers 30 to 90 on both axes.
QImage drawn(OffscreenTilePicture& picture, double turn) {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(60, 60);
    painter.rotate(turn);
    picture.paint(painter, QRectF(-30, -30, 60, 60));
    return image;
}

// Each channel may differ by up to 15, which tolerates scaling and antialiasing at edges.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

}  // namespace

class TestOffscreenTilePicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A real tile picture loads in the window that never shows, reports it, and is drawn turned where asked.
    void loadsAndDrawsATilePicture() {
        TilePictureFixture f;
        const QString stored = f.writeMediaFile("media/images/photo.png", solidPicture(Qt::blue, QSize(40, 40)));
        const TileEntity tile = TilePictureFixture::tile(ImageSource::custom, stored);
        // The picture receives the TileImage for this tile, and the spy counts its changed signal.
        OffscreenTilePicture picture(new TileImage(f.services(), tile, TileAnimationContext::still), 60);
        QSignalSpy changed(&picture, &OffscreenTilePicture::changed);
        QVERIFY(picture.view()->isVisible());
        // Loading is asynchronous, so QTRY polls until the centre turns blue.
        QTRY_VERIFY(near(drawn(picture, 0).pixelColor(60, 60), Qt::blue));
        QVERIFY(changed.count() > 0);
        const QImage turned = drawn(picture, 45);
        QVERIFY(near(turned.pixelColor(60, 60), Qt::blue));
        // A corner of the unturned square lies outside the turned one.
        QVERIFY(near(turned.pixelColor(33, 33), Qt::white));
        // Turned by 45 degrees, the square becomes a diamond reaching about 42 px from the centre
        // along each axis. (33, 33) lies 27 + 27 = 54 away and stays white; (60, 22) lies 38 away,
        // outside the unturned square, and is blue.
        QVERIFY(near(turned.pixelColor(60, 22), Qt::blue));
    }

    // With a null view the painter is left untouched, so the centre pixel stays white.
    void withoutAViewNothingIsDrawn() {
        OffscreenTilePicture picture(nullptr, 60);
        QVERIFY(!picture.view());
        QCOMPARE(drawn(picture, 0).pixelColor(60, 60), QColor(Qt::white));
    }

    // Exactly one top-level widget is added while the picture lives and removed when it leaves
    // scope.
    void leavesNoWindowBehind() {
        const auto before = QApplication::topLevelWidgets().size();
        {
            OffscreenTilePicture picture(new QWidget, 40);
            QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        }
        QCOMPARE(QApplication::topLevelWidgets().size(), before);
    }
};

QTEST_MAIN(TestOffscreenTilePicture)
#include "test_offscreen_tile_picture.moc"
