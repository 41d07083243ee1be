/*
 * Tests AppIcons, which reads named drawings from an asset bundle and hands out tinted pixmaps and
 * QIcons. The checks read the source tree named by TOVAKA_SOURCE_DIR: the name list in
 * tools/icons/icons.tsv, the shipped SVG files and the licence files must all agree. Rendered
 * pixmaps are scored by coverage(), which sums ink and flags pixels whose colour strays from the
 * tint by more than premultiplied-alpha rounding allows. One test uses a MemoryAssetBundle to show
 * that a drawing that does not parse counts as missing and is read only once.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <memory>

#include "platform/file_asset_bundle.h"
#include "presentation/widgets/app_icons.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

namespace {

// Returns an empty string when the file cannot be opened, so callers treat a missing file as empty
// content.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The first column of the generator's list, without its header, blank lines and comments.
QStringList listedNames(const QString& sourceRoot) {
    QStringList names;
    bool header = true;
    for (const QString& line : readFile(sourceRoot + QStringLiteral("/tools/icons/icons.tsv")).split(u'\n')) {
        // Blank and # lines are skipped before the header check, so the first line left after any
        // leading comments is taken as the header.
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        if (header) {
            header = false;
            continue;
        }
        // Only the text before the first tab is kept: "home\tx" gives "home".
        names.append(line.section(u'\t', 0, 0).trimmed());
    }
    // Sorted so the list can be compared with AppIcons::names() and the sorted file list.
    names.sort();
    return names;
}

struct Coverage {
    int covered = 0;      // pixels with the colour's full alpha
    int transparent = 0;  // pixels left empty
    double ink = 0;       // total coverage, in fully covered pixels
    // Highest alpha seen; for a tint with alpha 128 it should be exactly 128.
    int maxAlpha = 0;
    int wrongColour = 0;  // pixels whose colour differs from the expected one
};

// Opaque pixels must have exactly the expected colour; other pixels covered at least half must have it within the
// rounding of premultiplied alpha.
Coverage coverage(const QPixmap& pixmap, const QColor& expected) {
    Coverage c;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int alpha = qAlpha(p);
            c.maxAlpha = std::max(c.maxAlpha, alpha);
            // Alpha is added as a fraction, so two half-covered pixels add 1.
            c.ink += alpha / 255.0;
            if (alpha == 0) ++c.transparent;
            // Only an exact match of the tint's alpha counts as covered; for a tint of alpha 128,
            // a pixel at 255 does not count.
            if (alpha == expected.alpha()) ++c.covered;
            // Pixels under half the tint's alpha are too faint to judge; with tint alpha 255,
            // alpha 127 and below are skipped.
            if (2 * alpha < expected.alpha()) continue;
            // The tolerance widens as alpha falls, because unpremultiplying magnifies rounding:
            // alpha 255 allows 0, alpha 128 gives 382/128 = 2, plus 1, so 3, and alpha 64 allows
            // 5.
            const int tolerance = alpha == 255 ? 0 : (255 + alpha - 1) / alpha + 1;
            if (std::abs(qRed(p) - expected.red()) > tolerance || std::abs(qGreen(p) - expected.green()) > tolerance ||
                std::abs(qBlue(p) - expected.blue()) > tolerance)
                ++c.wrongColour;
        }
    }
    return c;
}

}  // namespace

class TestAppIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Every file check reads from the source tree this variable names.
        root_ = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(!root_.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        assets_ = std::make_unique<FileAssetBundle>(root_);
        icons_ = std::make_unique<AppIcons>(*assets_);
        listed_ = listedNames(root_);
        // Fails if the list parses to fewer than 30 names, for example when the file is missing.
        QVERIFY2(listed_.size() >= 30, "tools/icons/icons.tsv lists too few icons");
    }

    // The list, the shipped index and the shipped files are the same set of names.
    void shippedIconsMatchTheList() {
        QCOMPARE(icons_->names(), listed_);
        QStringList files = QDir(root_ + QStringLiteral("/assets/icons")).entryList({"*.svg"}, QDir::Files);
        // chop(4) strips ".svg", so file names compare with icon names.
        for (QString& file : files) file.chop(4);
        files.sort();
        QCOMPARE(files, listed_);
        // Each of these names must be in the list.
        for (const char* needed :
             {"check_circle",  "error",        "info",          "keyboard_hide",  "add",      "arrow_back",
              "arrow_forward", "close",        "visibility",    "visibility_off", "language", "mail",
              "lock",          "home",         "settings",      "edit",           "delete",   "refresh",
              "open_in_new",   "chevron_left", "chevron_right", "warning",        "play",     "stop",
              "backspace",     "volume_up",    "search",        "person",         "logout",   "help"})
            QVERIFY2(listed_.contains(QLatin1String(needed)), needed);
    }

    void everyListedIconRenders_data() {
        QTest::addColumn<QString>("name");
        // Reads the list again from the environment and makes one row per name.
        for (const QString& name : listedNames(qEnvironmentVariable("TOVAKA_SOURCE_DIR")))
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyListedIconRenders() {
        QFETCH(QString, name);
        QVERIFY(icons_->has(name));
        const QColor black(Qt::black);
        const QPixmap pixmap = icons_->pixmap(name, black, 24);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        const Coverage c = coverage(pixmap, black);
        // At 24x24 (576 pixels), the ink must add up to at least 12 full pixels, and at least 24
        // pixels must stay fully transparent.
        QVERIFY2(c.ink >= 12, "the icon draws (almost) nothing");
        QVERIFY2(c.transparent >= 24, "the icon fills its whole square");
        QCOMPARE(c.wrongColour, 0);
        const QIcon icon = icons_->icon(name, black);
        QVERIFY(!icon.isNull());
        // The icon keeps its name, also through a copy, so a screen's controls tell which drawing they show; a
        // mirrored one is the same drawing turned left to right, and says so.
        QCOMPARE(QIcon(icon).name(), name);
        const QIcon mirrored = icons_->icon(name, black, true);
        QCOMPARE(mirrored.name(), name + QStringLiteral(".mirrored"));
        // The mirrored icon's pixmap must equal the plain one flipped left to right, pixel for
        // pixel.
        QCOMPARE(mirrored.pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32),
                 icon.pixmap(24).toImage().mirrored(true, false).convertToFormat(QImage::Format_ARGB32));
    }

    void tintIsTheColourOfCoveredPixels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("home red") << "home" << QColor(220, 30, 40) << 1.0;
        QTest::newRow("check_circle green") << "check_circle" << QColor(20, 160, 70) << 1.0;
        QTest::newRow("warning amber 2x") << "warning" << QColor(250, 180, 0) << 2.0;
        QTest::newRow("settings white 1.5x") << "settings" << QColor(Qt::white) << 1.5;
        QTest::newRow("play half-transparent blue") << "play" << QColor(0, 80, 200, 128) << 1.0;
    }
    void tintIsTheColourOfCoveredPixels() {
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QFETCH(qreal, ratio);
        const QPixmap pixmap = icons_->pixmap(name, color, 24, ratio);
        // The size scales with the ratio: 24 at 1.5 gives 36 device pixels, and 24 at 2.0 gives
        // 48.
        QCOMPARE(pixmap.size(), QSize(qRound(24 * ratio), qRound(24 * ratio)));
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const Coverage c = coverage(pixmap, color);
        // The strongest pixel reaches the tint's alpha exactly, for example 128 for the
        // half-transparent blue.
        QCOMPARE(c.maxAlpha, color.alpha());
        QVERIFY(c.covered > 0);
        QCOMPARE(c.wrongColour, 0);
        // The same request again is the same picture (from the cache).
        QCOMPARE(icons_->pixmap(name, color, 24, ratio).toImage(), pixmap.toImage());
    }

    void iconDrawsAtAnySizeAndDimsWhenDisabled() {
        const QColor color(120, 40, 200);
        const QIcon icon = icons_->icon(QStringLiteral("delete"), color);
        QVERIFY(!icon.isNull());
        // The QIcon renders at each requested side with the tint intact.
        for (const int side : {16, 48, 96}) {
            const QPixmap normal = icon.pixmap(QSize(side, side));
            QCOMPARE(normal.size(), QSize(side, side));
            const Coverage c = coverage(normal, color);
            QVERIFY(c.covered > 0);
            QCOMPARE(c.wrongColour, 0);
        }
        const Coverage disabled = coverage(icon.pixmap(QSize(48, 48), QIcon::Disabled), color);
        // A disabled pixmap is faded: some ink remains, but nothing reaches half opacity.
        QVERIFY(disabled.maxAlpha > 0);
        QVERIFY(disabled.maxAlpha < 128);

        // Painted into a widget-like surface at 2x, the drawing is sharp and tinted.
        QImage surface(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A 64x64 image at ratio 2 is a 32x32 logical surface, so the 32x32 rect is painted at
        // device resolution.
        surface.setDevicePixelRatio(2.0);
        surface.fill(Qt::transparent);
        {
            QPainter painter(&surface);
            icon.paint(&painter, QRect(0, 0, 32, 32));
        }
        const Coverage painted = coverage(QPixmap::fromImage(surface), color);
        QVERIFY(painted.covered > 0);
        QCOMPARE(painted.wrongColour, 0);
    }

    void unknownOrBadRequestsGiveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("color");
        // Names outside the index (unknown, empty, with an extension, in the wrong case, a path,
        // the index file's own name) must give a null pixmap, as must a zero or huge size and an
        // invalid colour.
        QTest::newRow("unknown") << "no_such_icon" << 24 << QColor(Qt::black);
        QTest::newRow("empty") << "" << 24 << QColor(Qt::black);
        QTest::newRow("with extension") << "home.svg" << 24 << QColor(Qt::black);
        QTest::newRow("upper case") << "Home" << 24 << QColor(Qt::black);
        QTest::newRow("path") << "../licenses/ICONS" << 24 << QColor(Qt::black);
        QTest::newRow("index") << "index" << 24 << QColor(Qt::black);
        QTest::newRow("zero size") << "home" << 0 << QColor(Qt::black);
        QTest::newRow("huge size") << "home" << 100000 << QColor(Qt::black);
        QTest::newRow("invalid colour") << "home" << 24 << QColor();
    }
    void unknownOrBadRequestsGiveNothing() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QColor, color);
        QVERIFY(icons_->pixmap(name, color, size).isNull());
        // The home rows differ only in size or colour, so has() and icon() are checked only for
        // the other names.
        if (name != QLatin1String("home")) {
            QVERIFY(!icons_->has(name));
            QVERIFY(icons_->icon(name, color).isNull());
        }
    }

    // A drawing that does not parse counts as missing, and is read only once.
    void brokenDrawingIsMissingAndReadOnce() {
        MemoryAssetBundle bundle;
        const QString key = AppIcons::keyFor(QStringLiteral("broken"));
        QCOMPARE(key, QStringLiteral("assets/icons/broken.svg"));
        bundle.insert(key, QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d="));
        // The index lists broken twice plus a path; names() keeps broken once and zeta, and drops
        // ../x.
        bundle.insert(QStringLiteral("assets/icons/index.txt"), QByteArrayLiteral("broken\nzeta\n../x\nbroken\n"));
        AppIcons icons(bundle);
        QVERIFY(!icons.has(QStringLiteral("broken")));
        QVERIFY(icons.pixmap(QStringLiteral("broken"), Qt::black, 24).isNull());
        QVERIFY(icons.icon(QStringLiteral("broken"), Qt::black).isNull());
        // Three failed lookups read the asset only once, so the parse failure is remembered.
        QCOMPARE(bundle.readCount(key), 1);
        QCOMPARE(icons.names(), QStringList({"broken", "zeta"}));
    }

    // Every shipped drawing is attributed, with the set's name and its licence.
    void everyShippedIconIsAttributed() {
        const QString attribution = readFile(root_ + QStringLiteral("/assets/licenses/ICONS.md"));
        QVERIFY2(!attribution.isEmpty(), "assets/licenses/ICONS.md is missing");
        QVERIFY(attribution.contains(QLatin1String("Material Symbols")));
        QVERIFY(attribution.contains(QLatin1String("Apache License")));
        QVERIFY(attribution.contains(QLatin1String("TERMS AND CONDITIONS")));  // the full licence text
        const QStringList files = QDir(root_ + QStringLiteral("/assets/icons")).entryList({"*.svg"}, QDir::Files);
        QVERIFY(!files.isEmpty());
        // Each shipped file must appear in the attribution as a table cell, "| name.svg |".
        for (const QString& file : files)
            QVERIFY2(attribution.contains(QStringLiteral("| %1 |").arg(file)), qPrintable(file));
        // The top-level licence index must point to the icon attribution file.
        QVERIFY(readFile(root_ + QStringLiteral("/assets/LICENSES.md")).contains(QLatin1String("licenses/ICONS.md")));
    }

private:
    // Set in initTestCase and shared by every test.
    QString root_;
    std::unique_ptr<FileAssetBundle> assets_;
    std::unique_ptr<AppIcons> icons_;
    QStringList listed_;
};

QTEST_MAIN(TestAppIcons)
#include "test_app_icons.moc"
