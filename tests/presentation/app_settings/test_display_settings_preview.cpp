/*
 * Qt Test cases for DisplaySettingsPreview, covering its static sample tiles and a live view bound
 * to UserSettingsState over an in-memory settings repository. The Preview fixture loads the
 * settings and waits for them before it builds the view. change() pushes edited settings through
 * the repository, so the state passes them on to the view the way a real settings change would.
 * The tests check sample words and ids, that each sample picture is in the shipped pictogram list,
 * tile gaps and geometry, picture scale, high contrast, and category colour overrides.
 */
#include <QFile>
#include <QTest>
#include <set>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette.h"
#include "core/theme/category_colors.h"
#include "data/providers/user_settings_state.h"
#include "presentation/app_settings/display_settings_preview.h"
#include "presentation/widgets/word_tile.h"
#include "support/tile_picture_fixture.h"

namespace tovaka {

using test::MemoryUserSettingsRepository;

namespace {

struct Preview {
    explicit Preview(QSize size = QSize(380, 260)) {
        // Only the id and timestamps are given; every other setting keeps the UserSettings
        // default.
        repository.current =
            UserSettings{.id = QStringLiteral("s"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
        state.start();
        // Loading may finish later than start(), and the view must be built only once settings are
        // in place.
        QTRY_VERIFY(state.isLoaded());
        view = std::make_unique<DisplaySettingsPreview>(
            DisplayPreviewServices{.settings = state, .categoryColors = colors});
        view->resize(size);
        view->show();
    }

    void change(const std::function<void(UserSettings&)>& edit) {
        // Copies the current settings so that only the fields the edit touches change before the
        // push.
        UserSettings next = repository.current;
        edit(next);
        repository.push(next);
    }

    QStringList words() const {
        QStringList out;
        for (const WordTile* tile : view->tiles()) out << tile->tile().wordHebrew;
        return out;
    }

    MemoryUserSettingsRepository repository;
    // repository is declared before state because state holds a reference to it; view is last, so
    // it is destroyed first.
    UserSettingsState state{repository};
    CategoryColors colors;
    std::unique_ptr<DisplaySettingsPreview> view;
};

}  // namespace

class TestDisplaySettingsPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samplesFollowTheAccessibleChoice() {
        const AppLocalizations& en = AppLocalizations::forLanguage(AppLanguage::en);
        // samples is static: it takes the accessible flag and a localization and builds the tiles
        // without a view.
        const auto plain = DisplaySettingsPreview::samples(false, en);
        const auto accessible = DisplaySettingsPreview::samples(true, en);
        QStringList words;
        for (const TileEntity& t : plain) words << t.wordHebrew;
        QCOMPARE(words, (QStringList{"Person", "Want", "Love", "Water", "Big", "Yes"}));
        QCOMPARE(plain[0].wordCategory, WordCategory::person);
        QCOMPARE(plain[4].wordCategory, WordCategory::adjective);
        QCOMPARE(plain[5].wordCategory, WordCategory::functionWord);
        QCOMPARE(accessible[0].wordHebrew, QStringLiteral("Walker"));
        QCOMPARE(accessible[0].id, QStringLiteral("display-preview-17869"));
        QCOMPARE(accessible[4].wordHebrew, QStringLiteral("Wheelchair"));
        QCOMPARE(accessible[4].id, QStringLiteral("display-preview-16023"));
        QCOMPARE(accessible[0].wordCategory, WordCategory::noun);
        QCOMPARE(accessible[4].wordCategory, WordCategory::noun);
        // Only indexes 0 and 4 differ between the two lists; the other four samples keep the same
        // ids.
        for (int i : {1, 2, 3, 5}) QCOMPARE(accessible[i].id, plain[i].id);
        QCOMPARE(plain[3].id, QStringLiteral("display-preview-7167"));
        QCOMPARE(plain[3].boardId, QStringLiteral("settings-preview"));
    }

    // Each sample names a picture of the shipped own set, so the preview never shows blank tiles.
    void everySamplePictureShips() {
        // The path comes from the TOVAKA_SOURCE_DIR environment variable, so the open below fails
        // when the test runs without it.
        QFile list(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/data/tovaka_pictograms.json"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const nlohmann::ordered_json ids = nlohmann::ordered_json::parse(list.readAll().toStdString());
        // The JSON is read as an array of integer ids and put into a set for lookup.
        const std::set<int> shipped(ids.begin(), ids.end());
        const AppLocalizations& en = AppLocalizations::forLanguage(AppLanguage::en);
        for (bool accessible : {false, true}) {
            for (const TileEntity& tile : DisplaySettingsPreview::samples(accessible, en)) {
                // A tile with no tovakaId fails too; the failure message is the tile's word.
                QVERIFY2(tile.tovakaId && shipped.count(*tile.tovakaId), qPrintable(tile.wordHebrew));
                QCOMPARE(tile.imageSource, ImageSource::arasaac);
            }
        }
    }

    void turningAccessibleImagesOnSwapsTwoSamples() {
        Preview p;
        // The live view shows six tiles in the same order as samples(false, ...).
        QCOMPARE(p.words(), (QStringList{"אדם", "רוצה", "אהבה", "מים", "גדול", "כן"}));
        p.change([](UserSettings& s) { s.accessibleImages = true; });
        // QTRY waits for the pushed setting to travel from the repository through the state to the
        // view.
        QTRY_COMPARE(p.words(), (QStringList{"הליכון", "רוצה", "אהבה", "מים", "כיסא גלגלים", "כן"}));
    }

    void gapFollowsStyleAndScale_data() {
        QTest::addColumn<TileStyle>("style");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("gap");
        // A scale of 0 gives no gap whatever the style, simple at 1.0 gives none either, and the
        // last two rows both give 8 × 0.6 = 4.8.
        QTest::newRow("none") << TileStyle::tovaka << 0.0 << 0.0;
        QTest::newRow("simple at 100%") << TileStyle::simple << 1.0 << 0.0;
        QTest::newRow("usual") << TileStyle::tovaka << 1.0 << 8.0 * 0.6;  // a small window counts as a phone
        QTest::newRow("simple at 200%") << TileStyle::simple << 2.0 << 8.0 * 0.6;
    }

    void gapFollowsStyleAndScale() {
        QFETCH(TileStyle, style);
        QFETCH(double, scale);
        QFETCH(double, gap);
        Preview p;
        p.change([style](UserSettings& s) { s.tileStyle = style; });
        // Waits until the state reports the pushed style, so gap() is read under that style.
        QTRY_COMPARE(p.state.tileStyle(), style);
        // The first argument drives the gap; the second is the picture scale that
        // pictureScaleReachesEveryTile checks.
        p.view->setScales(scale, 1.0);
        QCOMPARE(p.view->gap(), gap);
        const QRect first = p.view->tiles()[0]->geometry();
        const QRect second = p.view->tiles()[1]->geometry();
        // With three columns, tile 3 opens the second row directly below tile 0.
        const QRect below = p.view->tiles()[3]->geometry();
        // In reading order: the second tile lies at the first one's end side.
        const int across =
            second.left() > first.left() ? second.left() - first.right() - 1 : first.left() - second.right() - 1;
        // Cells are rounded out to whole pixels.
        QVERIFY2(std::abs(across - gap) <= 2, qPrintable(QString::number(across)));
        // The same measure taken downwards: the top of the tile below minus the bottom of the
        // first, minus one.
        QVERIFY(std::abs(below.top() - first.bottom() - 1 - gap) <= 2);
    }

    // A wide gap on a small preview still leaves two rows and three columns of tiles.
    void wideGapIsLimitedOnASmallPreview() {
        Preview p(QSize(200, 160));
        // A gap scale of 6 on a 200 × 160 preview forces the limit to apply.
        p.view->setScales(6.0, 1.0);
        const QRectF area = p.view->gridArea();
        // The 1e-9 allows for floating-point rounding when the gap sits exactly at its limit.
        QVERIFY(p.view->gap() <= area.width() / 4 + 1e-9);
        QVERIFY(p.view->gap() <= area.height() / 2 + 1e-9);
        for (const WordTile* tile : p.view->tiles()) {
            QVERIFY(tile->width() > 0 && tile->height() > 0);
            // Each tile keeps a positive size and lies wholly inside the box.
            QVERIFY(p.view->box()->rect().contains(tile->geometry()));
        }
    }

    void pictureScaleReachesEveryTile() {
        Preview p;
        p.view->setScales(1.0, 1.5);
        for (const WordTile* tile : p.view->tiles()) QCOMPARE(tile->effectivePictureScale(), 1.5);
    }

    void highContrastDarkensTheBoxAndTheTiles() {
        Preview p;
        p.change([](UserSettings& s) { s.highContrastMode = true; });
        QTRY_VERIFY(p.view->tiles()[0]->style().highContrast);
        const QImage image = p.view->box()->grab().toImage();
        // Samples a pixel inside the box's left margin, halfway down, where no tile is drawn, so
        // it shows the box background.
        QCOMPARE(image.pixelColor(DisplaySettingsPreview::kMargin / 2 + 2, image.height() / 2),
                 AppPalette::highContrast().background);
    }

    void categoryOverrideRecoloursItsTiles() {
        Preview p;
        // Accessible images make tile 0 a noun, so three tiles of the noun category are on show.
        p.change([](UserSettings& s) { s.accessibleImages = true; });
        QTRY_COMPARE(p.view->tiles()[0]->tile().wordCategory, WordCategory::noun);
        const QColor before = p.view->tiles()[1]->look().border;
        CategoryColorSets overrides;
        // The set's second colour is the one that shows up as the tile border below.
        overrides.set(WordCategory::noun, CategoryColorSet{QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)});
        p.colors.setOverrides(overrides);
        // No QTRY here: the override reaches the tiles as soon as setOverrides returns.
        for (int i : {0, 3, 4}) QCOMPARE(p.view->tiles()[i]->look().border, QColor(4, 5, 6));
        QCOMPARE(p.view->tiles()[1]->look().border, before);  // a verb keeps its colours
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestDisplaySettingsPreview)
#include "test_display_settings_preview.moc"
