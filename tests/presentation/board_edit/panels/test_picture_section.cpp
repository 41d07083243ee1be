/*
 * Tests the picture section of ContentPanel by opening a whole panel over a Fixture and returning
 * its PictureSection. The doubles are a catalog whose searches can be held and released, tables of
 * word overrides, a bank of earlier images and animated clips, and a MediaStorageService over a
 * temporary folder driven by a fake file selector. As in the panel's own tests, the sink records
 * each change, applies it to a TileEditState and feeds the rebuilt inputs back, so a click's
 * effect can be read straight from state. The cases cover the static mapping from stored picture
 * to starting mode, the current-picture row, the web mode, the chips' look, clearing the picture,
 * search ordering, matching the picture to the word, gallery and bank uploads, and clip
 * preselection.
 */
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/category_colors.h"
#include "core/utils/neutral_text_language.h"
#include "data/services/media_storage_service.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/image_mode_chip.h"
#include "presentation/board_edit/panels/picture_section.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "support/fake_aac_image_provider.h"
#include "support/fake_file_selector.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using tovaka::test::FakeAacImageProvider;

// ImageMode is registered so it can be a QTest data column.
Q_DECLARE_METATYPE(ImageMode)

namespace {

// These coroutines are declared here because the Fixture's lambdas call them, but they need the
// complete Fixture to reach its fields.
struct Fixture;
QCoro::Task<std::optional<WordOverrideImage>> overrideFor(Fixture* f, QString word, QString category);
QCoro::Task<std::optional<QString>> pickThroughMedia(Fixture* f);
QCoro::Task<QStringList> bankOf(Fixture* f);
QCoro::Task<QList<AnimatedPictogram>> clipsOf(Fixture* f);

// Builds a suggestion with no category, so choosing one leaves the tile's category as it was.
ImageSuggestion hit(const QString& word, const QString& path, int tovakaId, int arasaacId) {
    return ImageSuggestion{
        .word = word, .imagePath = path, .tovakaId = tovakaId, .arasaacId = arasaacId, .wordCategory = std::nullopt};
}

struct Fixture {
    FakeAacImageProvider catalog;
    CategoryColors colors;
    NeutralTextLanguage neutral;
    TextController word;
    TileEditState state;
    bool editing = true;
    // Plugs in a web mode (an empty seat): its chip and the web mode's picture row are the section's own.
    bool withWeb = false;
    // Every change the panel sent, in order, recorded before it is applied.
    std::vector<ContentChange> changes;
    // overrideFor looks up by word alone and ignores the category it is passed.
    QHash<QString, WordOverrideImage> overrides;  // by word
    QStringList bank;
    QList<AnimatedPictogram> clips;
    // photoAdded appends "source|tileId" entries here; the gallery test expects exactly one.
    QStringList photos;  // "source|tileId"
    // This folder is the media root; the gallery test checks that the copied file exists under it.
    QTemporaryDir root;
    FakeFileSelector selector;
    FakeUuidGenerator uuids;
    QNetworkAccessManager network;
    // Built from selector, uuids and network, which are declared above it; members are initialised
    // in declaration order, so moving it up would pass members that are not yet built.
    MediaStorageService media{&selector, nullptr, &uuids, &network, QUrl(QStringLiteral("http://127.0.0.1:9/api"))};
    QWidget window;
    ContentPanel* panel = nullptr;

    // The media root is set before any panel opens, so copies land inside the temporary folder.
    Fixture() {
        media.initialize(root.path());
        window.resize(500, 900);
        window.setLocale(QLocale(QLocale::English));
        state.tileId = QStringLiteral("tile-1");
    }

    // Rebuilt from state on each call, including the animation modes; isEditing comes from the
    // editing flag.
    ContentPanelInputs inputs() const {
        return ContentPanelInputs{.category = state.category,
                                  .imagePath = state.imagePath,
                                  .imageSource = state.imageSource,
                                  .tovakaId = state.tovakaId,
                                  .arasaacId = state.arasaacId,
                                  .imagePinned = state.imagePinned,
                                  .soundPath = state.soundPath,
                                  .soundSource = state.soundSource,
                                  .nikudText = state.nikudText,
                                  .animationPlayMode = state.animationPlayMode,
                                  .animationLineMode = state.animationLineMode,
                                  .isEditing = editing,
                                  .tileId = state.tileId};
    }

    // Events are processed after showing so that the section's start-up work has run before the
    // test reads it.
    PictureSection* open(const QString& text) {
        word.setText(text);
        ContentPanelServices services{
            .catalog = catalog,
            .categoryColors = colors,
            .neutralText = &neutral,
            .imageFor = [this](QString w, QString c) { return overrideFor(this, w, c); },
            .pickFromGallery = [this] { return pickThroughMedia(this); },
            .customImages = [this] { return bankOf(this); },
            .animatedPictograms = [this] { return clipsOf(this); },
            .arasaacForTovaka = [](int id) { return std::optional(id + 1000); },
            .effectiveTovakaId = [](std::optional<int> t, std::optional<int>) { return t; },
            .photoAdded = [this](QString source, QString tileId) { photos.append(source + QLatin1Char('|') + tileId); },
        };
        // A web mode exists only when withWeb is set. Its seat is an empty widget parented to the
        // section, which adds the web chip without any real searching.
        if (withWeb) {
            services.webSearch = [](const WebSearchValues&, std::function<void(const ContentChange&)>,
                                    QWidget* parent) {
                WebSearchSeat seat;
                seat.widget = new QWidget(parent);
                return seat;
            };
        }
        panel = new ContentPanel(
            services, word, inputs(),
            [this](const ContentChange& change) {
                changes.push_back(change);
                tile_edit::applyContentChange(state, change);
                panel->setInputs(inputs());
            },
            &window);
        panel->resize(window.size());
        window.show();
        QCoreApplication::processEvents();
        return panel->pictureSection();
    }
};

QCoro::Task<std::optional<WordOverrideImage>> overrideFor(Fixture* f, QString word, QString) {
    if (f->overrides.contains(word)) co_return f->overrides.value(word);
    co_return std::nullopt;
}

// Picks through the real media service, so the selector's queued answers decide whether a file is
// copied or the pick is cancelled.
QCoro::Task<std::optional<QString>> pickThroughMedia(Fixture* f) {
    auto picking = f->media.pickImageFromGallery();
    co_return co_await picking;
}

QCoro::Task<QStringList> bankOf(Fixture* f) { co_return f->bank; }
QCoro::Task<QList<AnimatedPictogram>> clipsOf(Fixture* f) { co_return f->clips; }

QString en(MessageId id) { return AppLocalizations::forLanguage(AppLanguage::en).text(id); }

}  // namespace

class TestPictureSection : public QObject {
    Q_OBJECT

private slots:
    // The rows map stored fields to a mode. No path with pinned and no id gives none, but with an
    // id gives search. pixabay gives webSearch and animation gives animation. An unpinned custom
    // or aiGenerated file gives external, yet a custom source whose path is only spaces gives
    // fromText. A pinned arasaac path gives search, and an unpinned one gives fromText.
    void theInitialModeFollowsTheStoredPicture_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("ids");
        QTest::addColumn<ImageMode>("mode");
        QTest::newRow("stored without a picture")
            << int(ImageSource::arasaac) << "" << true << false << ImageMode::none;
        QTest::newRow("pinned, empty, with an id")
            << int(ImageSource::arasaac) << "" << true << true << ImageMode::search;
        QTest::newRow("web") << int(ImageSource::pixabay) << "pixabay://1" << true << false << ImageMode::webSearch;
        QTest::newRow("animation") << int(ImageSource::animation) << "a.webp" << true << true << ImageMode::animation;
        QTest::newRow("uploaded") << int(ImageSource::custom) << "media/images/a.png" << false << false
                                  << ImageMode::external;
        QTest::newRow("generated") << int(ImageSource::aiGenerated) << "media/images/b.png" << false << false
                                   << ImageMode::external;
        QTest::newRow("custom without a file")
            << int(ImageSource::custom) << "  " << false << false << ImageMode::fromText;
        QTest::newRow("chosen symbol") << int(ImageSource::arasaac) << "p.png" << true << true << ImageMode::search;
        QTest::newRow("text matched") << int(ImageSource::arasaac) << "p.png" << false << true << ImageMode::fromText;
    }
    // initialModeFor is static, so no panel is needed. The ids column sets only tovakaId to 4.
    void theInitialModeFollowsTheStoredPicture() {
        QFETCH(int, source);
        QFETCH(QString, path);
        QFETCH(bool, pinned);
        QFETCH(bool, ids);
        QFETCH(ImageMode, mode);
        ContentPanelInputs in;
        in.imageSource = ImageSource(source);
        in.imagePath = path;
        in.imagePinned = pinned;
        if (ids) in.tovakaId = 4;
        QCOMPARE(PictureSection::initialModeFor(in), mode);
    }

    // A pinned picture with an id opens on the search chip, labelled Selected with the reset
    // enabled. An unpinned picture in a second Fixture reads Current with the reset disabled.
    void aChosenSymbolReadsSelectedWithTheResetEnabled() {
        Fixture f;
        f.state.imagePath = QStringLiteral("p.png");
        f.state.imagePinned = true;
        f.state.tovakaId = 4;
        PictureSection* section = f.open(QStringLiteral("dog"));
        QCOMPARE(section->selectedChip(), ImageChip::search);
        QVERIFY(section->currentRow());
        QCOMPARE(section->currentRow()->label()->text(), en(MessageId::teImageSelected));
        QVERIFY(section->currentRow()->resetButton()->isEnabled());

        Fixture g;
        g.state.imagePath = QStringLiteral("p.png");
        section = g.open(QStringLiteral("dog"));
        QCOMPARE(section->currentRow()->label()->text(), en(MessageId::teImageCurrent));
        QVERIFY(!section->currentRow()->resetButton()->isEnabled());
    }

    // The web mode's picture row stands for a web picture only: a symbol or an uploaded file chosen before is not
    // what the web mode selected.
    void inTheWebModeOnlyAWebPictureIsTheSelectedOne_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("row");
        QTest::newRow("a chosen symbol") << int(ImageSource::arasaac) << "p.png" << false;
        QTest::newRow("an uploaded file") << int(ImageSource::custom) << "media/images/a.png" << false;
        QTest::newRow("a web picture") << int(ImageSource::pixabay) << "pixabay://5" << true;
    }
    // Every row is pinned and only the source and path change; after switching to the web chip,
    // the row must appear for the pixabay picture alone.
    void inTheWebModeOnlyAWebPictureIsTheSelectedOne() {
        QFETCH(int, source);
        QFETCH(QString, path);
        QFETCH(bool, row);
        Fixture f;
        f.withWeb = true;
        f.state.imageSource = ImageSource(source);
        f.state.imagePath = path;
        f.state.imagePinned = true;
        PictureSection* section = f.open(QStringLiteral("dog"));
        QVERIFY(section->chipButton(ImageChip::web));
        section->chipButton(ImageChip::web)->click();
        QCOMPARE(section->effectiveMode(), ImageMode::webSearch);
        CurrentPictureRow* shown = section->currentRow();
        QCOMPARE(shown != nullptr, row);
        if (row) {
            QCOMPARE(shown->label()->text(), en(MessageId::teImageSelected));
            QVERIFY(shown->resetButton()->isEnabled());
        }
    }

    // Each mode chip has its icon above its label; the chosen one is framed and tinted in the accent colour, the
    // others stay on the card.
    void theModeChipsStackIconOverLabelAndTintTheChosenOne() {
        // All five chips are checked, so the web chip is plugged in. The pinned picture with an id
        // makes search the chosen chip.
        Fixture f;
        f.withWeb = true;
        f.state.imagePath = QStringLiteral("p.png");
        f.state.imagePinned = true;
        f.state.tovakaId = 4;
        PictureSection* section = f.open(QStringLiteral("dog"));
        QCoreApplication::processEvents();
        // For each chip: icon strictly above label, centres within 1 pixel horizontally, both
        // inside the chip, and only the search chip selected.
        for (ImageChip chip :
             {ImageChip::search, ImageChip::web, ImageChip::external, ImageChip::video, ImageChip::none}) {
            ImageModeChip* button = section->chipButton(chip);
            QVERIFY(button && button->isVisible());
            QVERIFY2(button->iconRect().bottom() < button->labelRect().top(), button->objectName().toLatin1());
            QVERIFY(qAbs(button->iconRect().center().x() - button->labelRect().center().x()) <= 1);
            QVERIFY(button->rect().contains(button->iconRect()) && button->rect().contains(button->labelRect()));
            QCOMPARE(button->isSelected(), chip == ImageChip::search);
        }
        const AppPalette& colors = AppPaletteContext::colors(section);
        QColor tint = colors.primary;
        tint.setAlphaF(0.15);
        // Works out the alpha composite of a colour over the card, rounded. For example, red 200
        // at alpha 0.15 over card red 255 gives 30 + 216.75 + 0.5, which becomes 247.
        const auto blendOnCard = [&colors](const QColor& over) {
            const double a = over.alphaF();
            return QColor(int(over.red() * a + colors.card.red() * (1 - a) + 0.5),
                          int(over.green() * a + colors.card.green() * (1 - a) + 0.5),
                          int(over.blue() * a + colors.card.blue() * (1 - a) + 0.5));
        };
        // Allows up to 3 per channel, which covers rounding in rendering.
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
        };
        // fillOf samples the top-centre pixel 4 down, inside the fill; frameOf samples x = 1 at
        // mid height, where the frame is drawn.
        const auto fillOf = [](ImageModeChip* chip) { return chip->grab().toImage().pixelColor(chip->width() / 2, 4); };
        const auto frameOf = [](ImageModeChip* chip) {
            return chip->grab().toImage().pixelColor(1, chip->height() / 2);
        };
        const QColor chosenFill = fillOf(section->chipButton(ImageChip::search));
        QVERIFY2(near(chosenFill, blendOnCard(tint)), qPrintable(chosenFill.name()));
        QVERIFY2(near(frameOf(section->chipButton(ImageChip::search)), colors.primary),
                 qPrintable(frameOf(section->chipButton(ImageChip::search)).name()));
        const QColor otherFill = fillOf(section->chipButton(ImageChip::external));
        QVERIFY2(near(otherFill, colors.card), qPrintable(otherFill.name()));

        // Choosing another mode moves the tint.
        section->chipButton(ImageChip::none)->click();
        QVERIFY(section->chipButton(ImageChip::none)->isSelected());
        QVERIFY(!section->chipButton(ImageChip::search)->isSelected());
        QVERIFY(near(fillOf(section->chipButton(ImageChip::none)), blendOnCard(tint)));
        QVERIFY(near(fillOf(section->chipButton(ImageChip::search)), colors.card));
    }

    // Choosing none pins an empty path and clears both ids, and initialModeFor maps the panel's
    // new inputs back to none, so the choice survives a reopen.
    void noneStoresAPinnedEmptyPicture() {
        Fixture f;
        f.state.imagePath = QStringLiteral("p.png");
        f.state.tovakaId = 4;
        f.state.arasaacId = 5;
        PictureSection* section = f.open(QStringLiteral("dog"));
        QVERIFY(!section->chipButton(ImageChip::web));  // no web search plugged in
        section->chipButton(ImageChip::none)->click();
        QVERIFY(f.state.imagePinned);
        QVERIFY(f.state.imagePath.isEmpty());
        QVERIFY(!f.state.tovakaId && !f.state.arasaacId);
        QCOMPARE(section->selectedChip(), ImageChip::none);
        QCOMPARE(PictureSection::initialModeFor(f.panel->inputs()), ImageMode::none);
    }

    // Searches are held until released. "cat" is answered before "ca", so the stale "ca" answer
    // that arrives later must not replace the results, though both searches were issued.
    void theSymbolSearchShowsOnlyTheNewestAnswer() {
        Fixture f;
        f.catalog.holdSearches = true;
        f.catalog.hits[QStringLiteral("ca")] = {hit(QStringLiteral("stale"), QStringLiteral("s.png"), 1, 1)};
        f.catalog.hits[QStringLiteral("cat")] = {hit(QStringLiteral("cat"), QStringLiteral("c.png"), 2, 3)};
        PictureSection* section = f.open(QStringLiteral("dog"));
        section->searchField()->setText(QStringLiteral("ca"));
        section->searchField()->setText(QStringLiteral("cat"));
        f.catalog.release(QStringLiteral("cat"));
        QTRY_COMPARE(section->results().size(), 1);
        f.catalog.release(QStringLiteral("ca"));
        QCoreApplication::processEvents();
        QCOMPARE(section->results().first().word, QStringLiteral("cat"));
        QCOMPARE(f.catalog.choicesSearched, (QStringList{QStringLiteral("ca"), QStringLiteral("cat")}));

        // One letter clears the results, and a search still under way is dropped.
        section->searchField()->setText(QStringLiteral("do"));
        // Dropping to one letter empties the results at once.
        section->searchField()->setText(QStringLiteral("d"));
        QVERIFY(section->results().isEmpty());
        // The "do" hits are set only after the search was issued; when it is released, its answer
        // must still be dropped.
        f.catalog.hits[QStringLiteral("do")] = {hit(QStringLiteral("dog"), QStringLiteral("d.png"), 5, 6)};
        f.catalog.release(QStringLiteral("do"));
        QCoreApplication::processEvents();
        QVERIFY(section->results().isEmpty());
    }

    // Choosing a result stores its path and both ids, pins it, and keeps the noun category because
    // the hit has none. It also clears the results, keeps the typed query and stays in search
    // mode.
    void choosingASymbolPinsIt() {
        Fixture f;
        f.catalog.hits[QStringLiteral("cat")] = {hit(QStringLiteral("cat"), QStringLiteral("c.png"), 2, 3)};
        PictureSection* section = f.open(QStringLiteral("dog"));
        section->searchField()->setText(QStringLiteral("cat"));
        QTRY_COMPARE(section->results().size(), 1);
        section->chooseResult(0);
        QCOMPARE(f.state.imagePath, QStringLiteral("c.png"));
        QVERIFY(f.state.imagePinned);
        QCOMPARE(f.state.tovakaId, std::optional(2));
        QCOMPARE(f.state.arasaacId, std::optional(3));
        QCOMPARE(f.state.category, WordCategory::noun);
        QCOMPARE(section->effectiveMode(), ImageMode::search);
        QVERIFY(section->results().isEmpty());
        QCOMPARE(section->searchField()->text(), QStringLiteral("cat"));
    }

    // Rows: for a new tile, an override beats the search, otherwise the first hit is used, and no
    // hit clears the picture. While editing, one letter clears, an unchanged word keeps kept.png,
    // and the forced reset matches again anyway.
    void thePictureFollowsTheWord_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("picture");
        QTest::newRow("override wins over the search") << false << "dog" << false << "override.png";
        QTest::newRow("first search hit") << false << "cat" << false << "cat1.png";
        QTest::newRow("no hit clears") << false << "zzz" << false << "";
        QTest::newRow("one letter clears") << true << "d" << false << "";
        QTest::newRow("unchanged word keeps the picture") << true << "start" << false << "kept.png";
        QTest::newRow("the reset rematches even then") << true << "start" << true << "start.png";
    }
    // Every row opens on "start" with kept.png stored, then changes the word. The forced row first
    // clicks the search chip, which must leave the picture alone, then runs the match with force
    // set.
    void thePictureFollowsTheWord() {
        QFETCH(bool, editing);
        QFETCH(QString, typed);
        QFETCH(bool, force);
        QFETCH(QString, picture);
        Fixture f;
        f.editing = editing;
        f.state.imagePath = QStringLiteral("kept.png");
        f.overrides[QStringLiteral("dog")] =
            WordOverrideImage{.arasaacId = 9, .tovakaId = 8, .path = QStringLiteral("override.png")};
        f.catalog.hits[QStringLiteral("dog")] = {hit(QStringLiteral("dog"), QStringLiteral("dog1.png"), 1, 1)};
        f.catalog.hits[QStringLiteral("cat")] = {hit(QStringLiteral("cat"), QStringLiteral("cat1.png"), 2, 3),
                                                 hit(QStringLiteral("cat"), QStringLiteral("cat2.png"), 4, 5)};
        f.catalog.hits[QStringLiteral("start")] = {hit(QStringLiteral("start"), QStringLiteral("start.png"), 6, 7)};
        PictureSection* section = f.open(QStringLiteral("start"));
        f.word.setText(typed);
        if (force) {
            QVERIFY(section->currentRow());
            section->chipButton(ImageChip::search)->click();
            QCoreApplication::processEvents();
            QCOMPARE(f.state.imagePath, QStringLiteral("kept.png"));
            // The reset is only offered for a chosen picture; run what it runs.
            auto matching = section->autoMatchImageFromText(true);
            Q_UNUSED(matching);
        } else {
            f.panel->commitText();
        }
        // Matching is asynchronous, hence QTRY; every row must end with the picture unpinned.
        QTRY_COMPARE(f.state.imagePath, picture);
        QVERIFY(!f.state.imagePinned);
        // The override also carries its tovaka id 8 into state.
        if (picture == QStringLiteral("override.png")) QCOMPARE(f.state.tovakaId, std::optional(8));
    }

    // The picture is copied under media/images and stored relative to the app data folder.
    void aGalleryPictureIsCopiedUnderTheMediaFolder() {
        Fixture f;
        QTemporaryDir outside;
        const QString source = outside.filePath(QStringLiteral("holiday.png"));
        // The image is saved outside the media root, so reaching media/images proves it was
        // copied.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(source));
        // Queued answers: the first pick returns the file, the second returns std::nullopt to act
        // as a cancelled pick.
        f.selector.answers.push_back(source);
        f.selector.answers.push_back(std::nullopt);
        PictureSection* section = f.open(QStringLiteral("dog"));
        section->chipButton(ImageChip::external)->click();
        QVERIFY(section->galleryButton()->isVisible());
        section->galleryButton()->click();
        QTRY_COMPARE(f.state.imageSource, ImageSource::custom);
        QVERIFY2(f.state.imagePath.startsWith(QStringLiteral("media/images/")), qPrintable(f.state.imagePath));
        QVERIFY(QFileInfo::exists(f.root.filePath(f.state.imagePath)));
        // photoAdded is reported once, with the gallery source and the tile's id.
        QCOMPARE(f.photos, QStringList{QStringLiteral("gallery|tile-1")});
        QCOMPARE(section->selectedChip(), ImageChip::external);
        QVERIFY(section->currentRow());

        // A cancelled pick changes nothing.
        const QString kept = f.state.imagePath;
        const auto count = f.changes.size();
        section->galleryButton()->click();
        // Waiting for the second request confirms the cancelled pick ran before checking that no
        // change was sent.
        QTRY_COMPARE(f.selector.imageRequests, 2);
        QCoreApplication::processEvents();
        QCOMPARE(f.changes.size(), count);
        QCOMPARE(f.state.imagePath, kept);
    }

    // Choosing an image from the bank stores its path with the custom source and closes the sheet,
    // even for a path named like a generated image.
    void aPreviousPictureIsStoredAsUploaded() {
        Fixture f;
        f.bank = {QStringLiteral("media/images/old.png"), QStringLiteral("media/images/ai.png")};
        PictureSection* section = f.open(QStringLiteral("dog"));
        section->chipButton(ImageChip::external)->click();
        QTRY_VERIFY(section->previousImagesButton()->isVisible());
        section->previousImagesButton()->click();
        QTRY_VERIFY(section->imageBankSheet());
        section->chooseFromBank(QStringLiteral("media/images/ai.png"));
        QCOMPARE(f.state.imagePath, QStringLiteral("media/images/ai.png"));
        QCOMPARE(f.state.imageSource, ImageSource::custom);
        QTRY_VERIFY(!section->imageBankSheet());
    }

    // Rows: tovaka id 30 is a clip id, so that clip wins although the word "run" names clip 10. An
    // id of 99 matches no clip, so the word picks clip 10. "fly" matches nothing.
    void theVideoChipPreselectsTheMatchingClip_data() {
        QTest::addColumn<std::optional<int>>("tovakaId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<int>>("clip");
        QTest::newRow("the picture's id wins wherever it stands") << std::optional(30) << "run" << std::optional(30);
        QTest::newRow("else the word") << std::optional(99) << "run" << std::optional(10);
        QTest::newRow("nothing matches") << std::optional(99) << "fly" << std::optional<int>();
    }
    void theVideoChipPreselectsTheMatchingClip() {
        QFETCH(std::optional<int>, tovakaId);
        QFETCH(QString, typed);
        QFETCH(std::optional<int>, clip);
        Fixture f;
        f.clips = {{.id = 10, .word = QStringLiteral("run")}, {.id = 30, .word = QStringLiteral("jump")}};
        f.state.imagePath = QStringLiteral("p.png");
        f.state.tovakaId = tovakaId;
        PictureSection* section = f.open(typed);
        section->chipButton(ImageChip::video)->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A chosen clip stores the animation source, its asset path, its id as tovaka id, and id +
        // 1000 as arasaac id through the double above.
        if (clip) {
            QTRY_COMPARE(f.state.imageSource, ImageSource::animation);
            QCOMPARE(f.state.imagePath, animationAssetPath(*clip));
            QCOMPARE(f.state.tovakaId, clip);
            QCOMPARE(f.state.arasaacId, std::optional(*clip + 1000));
        } else {
            QCOMPARE(f.state.imagePath, QStringLiteral("p.png"));
            QVERIFY(f.changes.empty());
        }
        // The video chip stays selected whether or not a clip was found.
        QCOMPARE(section->selectedChip(), ImageChip::video);
    }
};

QTEST_MAIN(TestPictureSection)
#include "test_picture_section.moc"
