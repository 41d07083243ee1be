/*
 * Tests the ReadingLine bar: its height and the placement of chips and round buttons for each
 * screen size, which buttons show, the signals they emit, colours read back from rendered images,
 * and how chips are built, reused, scrolled and ordered by sentence direction. Each test builds a
 * Screen, which places a ReadingLine with animations off at the top or bottom of a vertical layout
 * in a shown window, then settles the layout before measuring. Tiles come from tile() and words(),
 * and a picture factory returns flat FakePicture widgets so renders can locate them. The icons are
 * loaded once in initTestCase and shared by every test.
 */
#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "core/utils/neutral_text_language.h"
#include "platform/file_asset_bundle.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/reading_line.h"
#include "presentation/widgets/tile_play_trigger.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

// Opaque colour that every FakePicture fills with; chipContent reads it back from a render to find
// a picture-only chip's picture.
constexpr QRgb pictureColour = 0xFF1040C0;

// A flat picture, so chips with a picture can be told apart in renders.
class FakePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(pictureColour)); }
};

// Factory for the line's chip pictures. When given a counter, it bumps it once per picture built,
// which unchangedChipsAreKept uses to prove chips are kept rather than rebuilt.
ReadingLine::PictureFactory fakePictures(int* built = nullptr) {
    return [built](const TileEntity&, TilePlayTrigger&, QWidget* parent) -> QWidget* {
        if (built) ++*built;
        auto* picture = new FakePicture(parent);
        // The name chipPicture lets tests find the picture inside a chip with findChild.
        picture->setObjectName(QStringLiteral("chipPicture"));
        return picture;
    };
}

// Makes a noun tile with a fixed timestamp and an id unique over the whole run (t1, t2, ...), so
// tiles with the same word are still distinct items.
std::shared_ptr<const TileEntity> tile(const QString& word, bool picture = false) {
    // Never reset, so ids keep rising from one test to the next.
    static int next = 0;
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
    // Only a tile made with picture set gets an image path; the empty path is the no-picture case
    // in chipContent's rows.
    return std::make_shared<const TileEntity>(TileEntity{
        .id = QStringLiteral("t%1").arg(++next),
        .boardId = QStringLiteral("b"),
        .wordHebrew = word,
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::custom,
        .imagePath = picture ? QStringLiteral("images/x.png") : QString(),
        .createdAt = at,
        .updatedAt = at,
    });
}

// One tile per word, in order, all with pictures or all without.
TileList words(const QStringList& list, bool pictures = false) {
    TileList tiles;
    for (const QString& w : list) tiles.push_back(tile(w, pictures));
    return tiles;
}

// A window of the given size with the line along its bottom (or top).
struct Screen {
    QWidget window;
    NeutralTextLanguage neutral;
    ReadingLine* line = nullptr;

    // Direction and locale are set on the window before the line is built, so the line inherits
    // them. The config is applied before layout, and atTop decides whether the stretch goes below
    // or above the line.
    Screen(const AppIcons& icons, QSize windowSize, const ReadingLineConfig& config,
           Qt::LayoutDirection ui = Qt::LeftToRight, ReadingLine::PictureFactory pictures = fakePictures()) {
        window.setLayoutDirection(ui);
        window.setLocale(QLocale(QLocale::English));
        window.resize(windowSize);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        line = new ReadingLine(icons, neutral, std::move(pictures));
        // With animations off, geometry set by setConfig and setTiles is final at once instead of
        // after a transition.
        line->setAnimationsEnabled(false);
        line->setConfig(config);
        if (config.atTop) {
            layout->addWidget(line);
            layout->addStretch();
        } else {
            layout->addStretch();
            layout->addWidget(line);
        }
        window.show();
        settle();
    }

    // Forces the pending layout now and lets queued events run, so sizes read right after
    // construction are the laid-out ones.
    void settle() {
        window.layout()->activate();
        QCoreApplication::processEvents();
    }

    QWidget* child(const char* name) const { return line->findChild<QWidget*>(QString::fromLatin1(name)); }

    // findChildren order need not follow the sentence, for example once a held-ready chip is
    // taken, so chips are sorted by their chipIndex property. Only widgets named readingLineChip
    // are listed, which leaves the held-ready chip out.
    QList<QWidget*> chips() const {
        QList<QWidget*> list = line->findChildren<QWidget*>(QStringLiteral("readingLineChip"));
        std::sort(list.begin(), list.end(), [](QWidget* a, QWidget* b) {
            return a->property("chipIndex").toInt() < b->property("chipIndex").toInt();
        });
        return list;
    }

    // In the line's coordinates.
    QRect rectOf(QWidget* widget) const { return QRect(widget->mapTo(line, QPoint(0, 0)), widget->size()); }

    // A click where the chip shows, through the window (the chip lets it through to its row).
    void tapChip(int index) {
        // The index is into the sorted chips, so it is the word's position in the sentence.
        QWidget* chip = chips().at(index);
        test::Finger(window).click(test::centreInWindow(*chip));
    }

    // Magenta under the render shows through wherever the line leaves a pixel unpainted.
    QImage render() const {
        QImage image(line->size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        line->render(&image);
        return image;
    }
};

// Paint events per widget, and the area each one painted.
class PaintLog : public QObject {
public:
    // Paint event count per watched object.
    QHash<QObject*, int> paints;
    // Union of the regions each object was asked to paint.
    QHash<QObject*, QRegion> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets every event go on to its widget, so logging does not change what is
        // drawn.
        return false;
    }
};

// A portrait phone gives the two-row layout; a landscape phone and the tablet give one row, as
// layoutByScreen checks.
const QSize phonePortrait(390, 844);
const QSize phoneLandscape(844, 390);
const QSize tablet(1280, 800);

// Compares only red, green and blue, each within the tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// `over` at alpha/255 on `under`.
QRgb blend(QRgb over, QRgb under, int alpha) {
    // Per channel: 239 over 255 at alpha 60 gives 255 − 16 × 60 / 255 ≈ 251.2, rounded to 251.
    const auto mix = [alpha](int o, int u) { return qRound(u + (o - u) * alpha / 255.0); };
    return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)), mix(qBlue(over), qBlue(under)));
}

}  // namespace

class TestReadingLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The asset root must come from the TOVAKA_SOURCE_DIR environment variable; without it every
    // test fails here. The icons are built once and shared by all tests.
    void initTestCase() {
        const QString root = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        assets_ = std::make_unique<FileAssetBundle>(root);
        icons_ = std::make_unique<AppIcons>(*assets_);
    }

    // A new word draws its chip; the round buttons, whose look did not change, are not drawn again.
    void aNewWordLeavesTheRoundButtonsAlone() {
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("אני")});
        config.editable = true;
        config.editTapOffered = true;
        Screen screen(*icons_, tablet, config);
        // Waits for exposure and another 50 ms so the first paints are over before the log starts
        // counting.
        QVERIFY(QTest::qWaitForWindowExposed(&screen.window));
        QTest::qWait(50);
        PaintLog log;
        // The line itself is watched too, to show the change was drawn at all.
        screen.line->installEventFilter(&log);
        const QList<QWidget*> buttons = {
            screen.child("readingLineHomeOrBackButton"), screen.child("readingLineClearButton"),
            screen.child("readingLineBackspaceButton"), screen.child("readingLineSpeakButton")};
        for (QWidget* button : buttons) {
            QVERIFY(button);
            button->installEventFilter(&log);
        }

        // The sentence keeps its first word's item, as the line's state does, and gains one.
        config.tiles.push_back(words({QStringLiteral("רוצה")}).front());
        // setConfig receives the same first tile object plus the new one.
        screen.line->setConfig(config);
        QTRY_COMPARE(screen.chips().size(), 2);
        QWidget* added = screen.chips().at(1);
        QTRY_VERIFY(added->isVisible());
        QTest::qWait(50);
        // The line repainted while each round button received no paint event.
        QVERIFY(log.paints.value(screen.line) > 0);
        for (QWidget* button : buttons) QCOMPARE(log.paints.value(button), 0);
    }

    void layoutByScreen_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<ReadingLineDisplayMode>("mode");
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<double>("inset");
        QTest::addColumn<bool>("twoRows");
        QTest::addColumn<int>("height");
        const auto pw = ReadingLineDisplayMode::pictureAndWord;
        const auto wo = ReadingLineDisplayMode::wordOnly;
        // Two rows: 8 + chips row + 4 + button + 8 (+ inset at the bottom).
        QTest::newRow("phone portrait") << phonePortrait << pw << false << 0.0 << true << 162;
        QTest::newRow("phone portrait, words only") << phonePortrait << wo << false << 0.0 << true << 146;
        QTest::newRow("phone portrait, inset") << phonePortrait << pw << false << 34.0 << true << 196;
        // At the top the inset is not added, so the height stays 162.
        QTest::newRow("phone portrait at top ignores inset") << phonePortrait << pw << true << 34.0 << true << 162;
        // One row on a phone: max(16 + button, minimum) (+ inset).
        QTest::newRow("phone landscape") << phoneLandscape << pw << false << 0.0 << false << 92;
        QTest::newRow("phone landscape, words only") << phoneLandscape << wo << false << 0.0 << false << 68;
        QTest::newRow("phone landscape, inset") << phoneLandscape << pw << false << 20.0 << false << 112;
        // On the tablet, 16 + 78 = 94 for words only and 120 with pictures; the inset is never
        // added there.
        QTest::newRow("tablet") << tablet << pw << false << 0.0 << false << 120;
        QTest::newRow("tablet, words only") << tablet << wo << false << 0.0 << false << 94;
        QTest::newRow("tablet ignores inset") << tablet << pw << false << 30.0 << false << 120;
    }
    void layoutByScreen() {
        QFETCH(QSize, window);
        QFETCH(ReadingLineDisplayMode, mode);
        QFETCH(bool, atTop);
        QFETCH(double, inset);
        QFETCH(bool, twoRows);
        QFETCH(int, height);
        ReadingLineConfig config;
        config.displayMode = mode;
        config.atTop = atTop;
        config.bottomSafeInset = inset;
        config.editTapOffered = true;
        Screen screen(*icons_, window, config);
        QCOMPARE(screen.line->isTwoRowLayout(), twoRows);
        QCOMPARE(screen.line->height(), height);

        const QRect home = screen.rectOf(screen.child("readingLineHomeOrBackButton"));
        const QRect chips = screen.rectOf(screen.child("readingLineChips"));
        const QRect speak = screen.rectOf(screen.child("readingLineSpeakButton"));
        // The home button starts 12 in from the start edge in both layouts.
        QCOMPARE(home.left(), 12);
        if (twoRows) {
            // Chips above the buttons, or below them when the bar is at the top.
            QCOMPARE(chips.top(), atTop ? 8 + home.height() + 4 : 8);
            QCOMPARE(home.top(), atTop ? 8 : 8 + chips.height() + 4);
            QCOMPARE(chips.height(), mode == ReadingLineDisplayMode::wordOnly ? 74 : 90);
            // In two rows the chips span the full width inside 12-pixel margins.
            QCOMPARE(chips.left(), 12);
            QCOMPARE(chips.right() + 1, window.width() - 12);
        } else {
            // In one row the chips end 8 above the bottom, plus the inset only on the landscape
            // phone; the tablet ignores it.
            QCOMPARE(chips.top(), 8);
            QCOMPARE(chips.bottom() + 1, height - 8 - (window == phoneLandscape ? int(inset) : 0));
            // Between backspace (+12) and speak (-8).
            const QRect backspace = screen.rectOf(screen.child("readingLineBackspaceButton"));
            QCOMPARE(chips.left(), backspace.right() + 1 + 12);
            QCOMPARE(chips.right() + 1, speak.left() - 8);
        }
        // The edit button touches the end edge.
        const QRect edit = screen.rectOf(screen.line->editButton());
        // The edit button's right edge is the line's right edge, with no margin.
        QCOMPARE(edit.right() + 1, window.width());
        const QRect magnifier = screen.rectOf(screen.child("readingLineMagnifierButton"));
        if (screen.child("readingLineMagnifierButton")->isVisibleTo(screen.line)) {
            // The magnifier sits 8 after speak and ends 60 from the edge in either layout, since
            // 12 + 48 and 12 + 44 + 4 are both 60.
            QCOMPARE(speak.right() + 1, magnifier.left() - 8);
            // Room for the edit button and a 4 gap (48 in two rows) inside the 12 margin.
            QCOMPARE(window.width() - (magnifier.right() + 1), 12 + (twoRows ? 48 : 44 + 4));
        } else {
            // Without the magnifier, speak ends 12 + 62 + 4 = 78 from the edge.
            QCOMPARE(window.width() - (speak.right() + 1), 12 + 62 + 4);
        }
    }

    void editButtonPlacement_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<QRect>("expected");  // in the line, left-to-right interface
        // Single row: 10 from the top and 10 + inset from the bottom; 62 wide on a tablet.
        QTest::newRow("tablet") << tablet << false << QRect(1280 - 62, 10, 62, 100);
        // The bar is 92 + 20 = 112 with the inset, so the button is 112 − 10 − (10 + 20) = 72 high
        // and 44 wide.
        QTest::newRow("phone landscape") << phoneLandscape << false << QRect(844 - 44, 10, 44, 92 + 20 - 20 - 20);
        // Two rows: as high as the buttons, 8 from the bottom (plus inset) or from the top.
        QTest::newRow("phone portrait") << phonePortrait << false << QRect(390 - 44, 162 + 20 - 8 - 20 - 52, 44, 52);
        // At the top the button is 8 from the top edge and no inset applies.
        QTest::newRow("phone portrait at top") << phonePortrait << true << QRect(390 - 44, 8, 44, 52);
    }
    void editButtonPlacement() {
        QFETCH(QSize, window);
        QFETCH(bool, atTop);
        QFETCH(QRect, expected);
        ReadingLineConfig config;
        config.editTapOffered = true;
        config.atTop = atTop;
        // Every row uses an inset of 20, which the expected rectangles above already account for.
        config.bottomSafeInset = 20;
        Screen screen(*icons_, window, config);
        QCOMPARE(screen.rectOf(screen.line->editButton()), expected);
    }

    void buttonScale_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("size");
        // Phones hold the button side between 44 and 64; the tablet's 78 scales freely, so 2.0
        // gives 156.
        QTest::newRow("phone 1") << phoneLandscape << 1.0 << 52;
        QTest::newRow("phone 2 is held at 64") << phoneLandscape << 2.0 << 64;
        QTest::newRow("phone 0.5 is held at 44") << phoneLandscape << 0.5 << 44;
        QTest::newRow("tablet 1") << tablet << 1.0 << 78;
        QTest::newRow("tablet 2") << tablet << 2.0 << 156;
    }
    void buttonScale() {
        QFETCH(QSize, window);
        QFETCH(double, scale);
        QFETCH(int, size);
        ReadingLineConfig config;
        config.buttonScale = scale;
        Screen screen(*icons_, window, config);
        for (const char* name : {"readingLineHomeOrBackButton", "readingLineClearButton", "readingLineBackspaceButton",
                                 "readingLineSpeakButton"})
            QCOMPARE(screen.child(name)->size(), QSize(size, size));
        // A tablet bar grows with its buttons.
        QCOMPARE(screen.line->height(), std::max(window == tablet ? 120 : 92, size + 16));
    }

    void buttonsShown_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("editOffered");
        QTest::addColumn<bool>("clearAndBackspace");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("magnifier");
        // In these rows clear and backspace need an editable or keyboard board, the edit button
        // needs an editable board with editing offered, and the magnifier appears only at phone
        // sizes.
        QTest::newRow("tablet, editable board") << tablet << true << false << true << true << true << false;
        QTest::newRow("tablet, no edit handler") << tablet << true << false << false << true << false << false;
        QTest::newRow("tablet, keyboard board") << tablet << false << true << true << true << false << false;
        QTest::newRow("tablet, neither") << tablet << false << false << true << false << false << false;
        QTest::newRow("phone, editable board") << phoneLandscape << true << false << true << true << true << true;
        QTest::newRow("phone portrait, inspection") << phonePortrait << true << false << false << true << false << true;
    }
    void buttonsShown() {
        QFETCH(QSize, window);
        QFETCH(bool, editable);
        QFETCH(bool, keyboard);
        QFETCH(bool, editOffered);
        QFETCH(bool, clearAndBackspace);
        QFETCH(bool, edit);
        QFETCH(bool, magnifier);
        ReadingLineConfig config;
        config.editable = editable;
        config.isKeyboard = keyboard;
        config.editTapOffered = editOffered;
        config.tiles = words({QStringLiteral("שלום")});
        Screen screen(*icons_, window, config);
        // Visibility is taken relative to the line.
        const auto shown = [&](const char* name) { return screen.child(name)->isVisibleTo(screen.line); };
        QVERIFY(shown("readingLineHomeOrBackButton"));
        QVERIFY(shown("readingLineSpeakButton"));
        QCOMPARE(shown("readingLineClearButton"), clearAndBackspace);
        QCOMPARE(shown("readingLineBackspaceButton"), clearAndBackspace);
        QCOMPARE(shown("readingLineEditButton"), edit);
        QCOMPARE(screen.line->editButton() != nullptr, edit);
        QCOMPARE(shown("readingLineMagnifierButton"), magnifier);
        if (!clearAndBackspace) {
            // The chips follow the home button directly.
            QCOMPARE(screen.rectOf(screen.child("readingLineChips")).left(),
                     screen.rectOf(screen.child("readingLineHomeOrBackButton")).right() + 1 + 8);
        }
    }

    // With no tiles, clear, backspace and speak stay shown but disabled while home stays enabled.
    // A click on the disabled speak emits nothing, and a single tile enables all three.
    void emptyLineDisablesButtons() {
        ReadingLineConfig config;
        Screen screen(*icons_, tablet, config);
        QVERIFY(screen.chips().isEmpty());
        QVERIFY(screen.child("readingLineHomeOrBackButton")->isEnabled());
        for (const char* name : {"readingLineClearButton", "readingLineBackspaceButton", "readingLineSpeakButton"}) {
            QVERIFY(screen.child(name)->isVisibleTo(screen.line));
            QVERIFY(!screen.child(name)->isEnabled());
        }
        QSignalSpy speak(screen.line, &ReadingLine::speakRequested);
        QTest::mouseClick(screen.child("readingLineSpeakButton"), Qt::LeftButton);
        QCOMPARE(speak.count(), 0);

        // No selected index is passed.
        screen.line->setTiles(words({QStringLiteral("אני")}), std::nullopt);
        for (const char* name : {"readingLineClearButton", "readingLineBackspaceButton", "readingLineSpeakButton"})
            QVERIFY(screen.child(name)->isEnabled());
        QCOMPARE(screen.chips().size(), 1);
    }

    void buttonsCallBack_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("argument");
        QTest::newRow("home") << "readingLineHomeOrBackButton" << false << -1 << "homeOrBack" << -1;
        QTest::newRow("clear") << "readingLineClearButton" << false << -1 << "clear" << -1;
        QTest::newRow("speak") << "readingLineSpeakButton" << false << -1 << "speak" << -1;
        QTest::newRow("magnifier") << "readingLineMagnifierButton" << false << -1 << "magnifier" << -1;
        QTest::newRow("backspace, nothing selected")
            << "readingLineBackspaceButton" << false << -1 << "deleteLast" << -1;
        QTest::newRow("backspace, chip selected") << "readingLineBackspaceButton" << false << 1 << "chip" << 1;
        // Backspace emits deleteLastRequested with nothing selected, chipTapped with the selected
        // index when a chip is selected, and backspaceLetterRequested on a keyboard board even
        // with a selection.
        QTest::newRow("backspace, keyboard board") << "readingLineBackspaceButton" << true << 1 << "letter" << -1;
    }
    void buttonsCallBack() {
        QFETCH(QString, button);
        QFETCH(bool, keyboard);
        QFETCH(int, selected);
        QFETCH(QString, signal);
        QFETCH(int, argument);
        ReadingLineConfig config;
        config.isKeyboard = keyboard;
        // Editable whenever it is not a keyboard board, so backspace is shown in every row.
        config.editable = !keyboard;
        config.tiles = words({QStringLiteral("אני"), QStringLiteral("רוצה"), QStringLiteral("לשחק")});
        if (selected >= 0) config.selectedIndex = selected;
        // Landscape phone size, so the magnifier row has a button to click.
        Screen screen(*icons_, phoneLandscape, config);

        QStringList fired;
        QList<int> chipArguments;
        ReadingLine* line = screen.line;
        connect(line, &ReadingLine::homeOrBackRequested, this, [&] { fired << "homeOrBack"; });
        connect(line, &ReadingLine::clearRequested, this, [&] { fired << "clear"; });
        connect(line, &ReadingLine::speakRequested, this, [&] { fired << "speak"; });
        connect(line, &ReadingLine::magnifierToggleRequested, this, [&] { fired << "magnifier"; });
        connect(line, &ReadingLine::deleteLastRequested, this, [&] { fired << "deleteLast"; });
        connect(line, &ReadingLine::backspaceLetterRequested, this, [&] { fired << "letter"; });
        connect(line, &ReadingLine::chipTapped, this, [&](int i) {
            fired << "chip";
            chipArguments << i;
        });

        QWidget* target = screen.child(qPrintable(button));
        // A press that ends outside is cancelled.
        test::Finger pointer(screen.window);
        // Press at the centre, then release 20 pixels beyond the bottom-right corner.
        pointer.press(test::centreInWindow(*target));
        pointer.release(test::inWindowOf(*target, target->rect().bottomRight() + QPoint(20, 20)));
        QVERIFY(fired.isEmpty());

        // fired must hold only the row's signal, and only once.
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(fired, QStringList{signal});
        if (argument >= 0) QCOMPARE(chipArguments, QList<int>{argument});
    }

    void homeOrBackSymbol() {
        // The filled button: green with a white symbol; yellow with a black one in high-contrast mode.
        ReadingLineConfig config;
        Screen screen(*icons_, tablet, config);
        QWidget* home = screen.child("readingLineHomeOrBackButton");
        QCOMPARE(home->accessibleName(), QStringLiteral("Home"));
        QImage image = screen.render();
        // 39, 5 from the button's top-left lands near the top centre of the 78-wide tablet button,
        // inside its fill.
        const QPoint ring = screen.rectOf(home).topLeft() + QPoint(39, 5);
        QVERIFY(near(image.pixel(ring), 0xFF5A9A5A));

        config.canGoBack = true;
        config.highContrastMode = true;
        screen.line->setConfig(config);
        // canGoBack switches the accessible name to Back.
        QCOMPARE(home->accessibleName(), QStringLiteral("Back"));
        image = screen.render();
        QVERIFY(near(image.pixel(ring), 0xFFFFEB3B));
        // The bar turns black with the setting.
        QVERIFY(near(image.pixel(4, 4), 0xFF000000));
    }

    void barColour_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QColor>("expected");
        // The rows show light colours losing 5 % per channel (255 → 242, 200 → 190), and dark ones
        // moving 8 % toward white (0 → 20, 128 → 128 + 127 × 0.08 ≈ 138).
        QTest::newRow("white darkens 5 %") << QColor(Qt::white) << false << QColor(242, 242, 242);
        QTest::newRow("black lightens 8 %") << QColor(Qt::black) << false << QColor(20, 20, 20);
        QTest::newRow("navy is dark") << QColor(0, 0, 128) << false << QColor(20, 20, 138);
        QTest::newRow("light blue") << QColor(200, 220, 255) << false << QColor(190, 209, 242);
        // High contrast gives black whatever the background.
        QTest::newRow("high contrast") << QColor(Qt::white) << true << QColor(Qt::black);
    }
    void barColour() {
        QFETCH(QColor, background);
        QFETCH(bool, highContrast);
        QFETCH(QColor, expected);
        QCOMPARE(ReadingLine::barColorFor(background, highContrast).rgb(), expected.rgb());

        ReadingLineConfig config;
        config.backgroundColor = background;
        config.highContrastMode = highContrast;
        Screen screen(*icons_, tablet, config);
        // Pixel 3, 3 lies in the bar's margin, clear of buttons and chips.
        QCOMPARE(screen.render().pixel(3, 3), expected.rgb());
    }

    void chipTapsAndSelection() {
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("אני"), QStringLiteral("רוצה"), QStringLiteral("לשחק")});
        config.selectedIndex = 1;
        Screen screen(*icons_, tablet, config);
        const QList<QWidget*> chips = screen.chips();
        QCOMPARE(chips.size(), 3);
        // Selection shows both in the chip's selected property and in its accessible state.
        QCOMPARE(chips[0]->property("selected").toBool(), false);
        QCOMPARE(chips[1]->property("selected").toBool(), true);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chips[1]);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("רוצה"));
        QVERIFY(accessible->state().selected);

        // Taps report the tapped chip's index in tap order, whatever chip is selected.
        QSignalSpy taps(screen.line, &ReadingLine::chipTapped);
        screen.tapChip(2);
        screen.tapChip(0);
        QCOMPARE(taps.count(), 2);
        QCOMPARE(taps.at(0).at(0).toInt(), 2);
        QCOMPARE(taps.at(1).at(0).toInt(), 0);

        // The selected chip's frame is full green, the others' half transparent, 1.5 wide.
        const QImage image = screen.render();
        const QRect selected = screen.rectOf(chips[1]);
        const QRect plain = screen.rectOf(chips[0]);
        const QRgb bar = ReadingLine::barColorFor(Qt::white, false).rgb();
        // Sampled one pixel inside the top edge so the 1.5-wide frame is hit; the tolerance of 6
        // allows for antialiasing.
        QVERIFY(near(image.pixel(selected.center().x(), selected.top() + 1), 0xFF7CB67C, 6));
        const QRgb plainEdge = image.pixel(plain.center().x(), plain.top());
        QVERIFY(!near(plainEdge, 0xFF7CB67C, 6));
        // The plain chip's edge is neither the selected colour nor the bare bar colour.
        QVERIFY(!near(plainEdge, bar, 3));
    }

    void chipReplayCounter() {
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("כדור")}, true);
        QList<TilePlayTrigger*> triggers;
        // Records each replay trigger handed to the factory.
        auto factory = [&triggers](const TileEntity&, TilePlayTrigger& replay, QWidget* parent) -> QWidget* {
            triggers << &replay;
            return new FakePicture(parent);
        };
        Screen screen(*icons_, tablet, config, Qt::LeftToRight, factory);
        QCOMPARE(triggers.size(), 1);
        // Once right after the chip is first shown, then once per tap, before the tap is reported.
        QTRY_COMPARE(triggers[0]->value(), 1);
        int valueAtTap = -1;
        // Read inside the slot, so the value is the one at the moment the tap is reported.
        connect(screen.line, &ReadingLine::chipTapped, this, [&] { valueAtTap = triggers[0]->value(); });
        screen.tapChip(0);
        QCOMPARE(valueAtTap, 2);
    }

    void chipDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("ui");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<bool>("chipsRightToLeft");
        const QStringList hebrew{QStringLiteral("אני"), QStringLiteral("רוצה"), QStringLiteral("לשחק")};
        const QStringList english{QStringLiteral("I"), QStringLiteral("want"), QStringLiteral("play")};
        QTest::newRow("Hebrew line, English interface") << Qt::LeftToRight << hebrew << true;
        QTest::newRow("Hebrew line, Hebrew interface") << Qt::RightToLeft << hebrew << true;
        QTest::newRow("English line, Hebrew interface") << Qt::RightToLeft << english << false;
        QTest::newRow("English line, English interface") << Qt::LeftToRight << english << false;
    }
    void chipDirection() {
        QFETCH(Qt::LayoutDirection, ui);
        QFETCH(QStringList, line);
        QFETCH(bool, chipsRightToLeft);
        ReadingLineConfig config;
        config.tiles = words(line);
        Screen screen(*icons_, tablet, config, ui);
        // The sentence direction follows the words' script, not the interface: Hebrew words run
        // right to left even in an English interface.
        QCOMPARE(screen.line->sentenceDirection(), chipsRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

        const QList<QWidget*> chips = screen.chips();
        QWidget* row = screen.child("readingLineChips");
        // Neighbouring chips are 4 pixels apart, in the sentence's direction.
        for (int i = 1; i < chips.size(); ++i) {
            if (chipsRightToLeft)
                QCOMPARE(chips[i]->geometry().right() + 1 + 4, chips[i - 1]->geometry().left());
            else
                QCOMPARE(chips[i - 1]->geometry().right() + 1 + 4, chips[i]->geometry().left());
        }
        // The first chip sits at the line's start edge.
        if (chipsRightToLeft)
            QCOMPARE(chips[0]->geometry().right() + 1, row->width());
        else
            QCOMPARE(chips[0]->geometry().left(), 0);

        // The buttons follow the interface: the home button at its start, speak towards its end.
        const QRect home = screen.rectOf(screen.child("readingLineHomeOrBackButton"));
        const QRect speak = screen.rectOf(screen.child("readingLineSpeakButton"));
        if (ui == Qt::RightToLeft) {
            // In a right-to-left interface the home button ends 12 before the right edge, and
            // speak lies to its left.
            QCOMPARE(home.right() + 1, screen.line->width() - 12);
            QVERIFY(speak.left() < home.left());
        } else {
            QCOMPARE(home.left(), 12);
            QVERIFY(speak.left() > home.left());
        }
    }

    void chipContent_data() {
        QTest::addColumn<ReadingLineDisplayMode>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<std::optional<TileDisplayMode>>("tileMode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("wordPixels");  // 0: the word is not shown
        const auto pw = ReadingLineDisplayMode::pictureAndWord;
        const auto wo = ReadingLineDisplayMode::wordOnly;
        const auto po = ReadingLineDisplayMode::pictureOnly;
        // The tile has no display mode of its own.
        const std::optional<TileDisplayMode> none;
        // The word sizes across the rows: 16 under a picture, 30 alone, 40 for up to two letters
        // and 30 for three.
        QTest::newRow("picture and word") << pw << "כדור" << true << none << true << 16;
        QTest::newRow("words only hides the picture") << wo << "כדור" << true << none << false << 30;
        QTest::newRow("picture only") << po << "כדור" << true << none << true << 0;
        QTest::newRow("picture only without a picture shows the word") << po << "כדור" << false << none << false << 30;
        QTest::newRow("two letters at 2.0") << wo << "לא" << false << none << false << 40;
        QTest::newRow("one letter at 2.0") << pw << "א" << false << none << false << 40;
        QTest::newRow("three letters at 1.5") << pw << "כן!" << false << none << false << 30;
        // A tile's own pictureOnly mode overrides the line's words-only mode.
        QTest::newRow("the tile's own mode wins")
            << wo << "כדור" << true << std::optional(TileDisplayMode::pictureOnly) << true << 0;
    }
    void chipContent() {
        QFETCH(ReadingLineDisplayMode, mode);
        QFETCH(QString, word);
        QFETCH(bool, hasPicture);
        QFETCH(std::optional<TileDisplayMode>, tileMode);
        QFETCH(bool, picture);
        QFETCH(int, wordPixels);
        // A copy of a shared tile, so displayMode can be set on a non-const entity.
        auto entity = std::make_shared<TileEntity>(*tile(word, hasPicture));
        entity->displayMode = tileMode;
        ReadingLineConfig config;
        config.displayMode = mode;
        config.tiles = {entity};
        Screen screen(*icons_, tablet, config);
        QWidget* chip = screen.chips().value(0);
        QVERIFY(chip);
        QWidget* pictureView = chip->findChild<QWidget*>(QStringLiteral("chipPicture"));
        QCOMPARE(pictureView != nullptr, picture);
        if (wordPixels > 0) QCOMPARE(chip->property("wordPixelSize").toInt(), wordPixels);
        if (picture) {
            // 65 on a tablet below a word, 79 alone; 4 from the top, 12 from the sides.
            const int side = wordPixels > 0 ? 65 : 79;
            QCOMPARE(pictureView->geometry().size(), QSize(side, side));
            QCOMPARE(pictureView->geometry().top(), 4);
            if (wordPixels == 0) {
                // Picture only: 79 + 24 = 103 wide and 79 + 8 = 87 high.
                QCOMPARE(chip->size(), QSize(side + 24, side + 8));
                const QImage image = screen.render();
                // The centre of the picture must be exactly the fake picture's colour.
                QCOMPARE(image.pixel(screen.rectOf(pictureView).center()), pictureColour);
            }
        }
    }

    void chipsScaleDownOnPhones() {
        // Picture and word need 4 + 52 + 2 + text + 4 > 76, the single-row phone bar's inner height.
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("כדור")}, true);
        Screen screen(*icons_, phoneLandscape, config);
        QWidget* chip = screen.chips().value(0);
        QWidget* row = screen.child("readingLineChips");
        // The row is 92 − 16 = 76 high.
        QCOMPARE(row->height(), 76);
        QVERIFY(chip->height() <= 76);
        // The chip fits within 76 but loses at most 2, and its picture shrinks below 52 to make
        // room.
        QVERIFY(chip->height() >= 74);
        QWidget* pictureView = chip->findChild<QWidget*>(QStringLiteral("chipPicture"));
        QVERIFY(pictureView->height() < 52);

        // A tablet grows the bar instead.
        Screen large(*icons_, tablet, config);
        QCOMPARE(large.chips().value(0)->findChild<QWidget*>(QStringLiteral("chipPicture"))->height(), 65);
    }

    void addingScrollsToTheEnd_data() {
        QTest::addColumn<QStringList>("line");
        // Enough words with pictures to overflow the landscape phone's chip row in both
        // directions.
        QTest::newRow("right to left") << QStringList{"אני", "רוצה", "לשחק", "עם", "הכדור", "הגדול", "בחצר", "עכשיו"};
        QTest::newRow("left to right") << QStringList{"I", "want", "to", "play", "with", "the", "big", "ball", "now"};
    }
    void addingScrollsToTheEnd() {
        QFETCH(QStringList, line);
        ReadingLineConfig config;
        config.tiles = words(line, true);
        Screen screen(*icons_, phoneLandscape, config);
        // Right after showing, the offset equals the maximum.
        QVERIFY(screen.line->chipMaxScrollOffset() > 0);
        // Shown with more items than before: at the end, the last chip fully in view.
        QCOMPARE(screen.line->chipScrollOffset(), screen.line->chipMaxScrollOffset());
        QWidget* row = screen.child("readingLineChips");
        const QRect last = screen.chips().last()->geometry();
        QVERIFY(row->rect().contains(last));

        // Scrolled back to the start, the first chip is fully in view.
        screen.line->setChipScrollOffset(0);
        const QRect first = screen.chips().first()->geometry();
        QVERIFY(row->rect().contains(first));
        // Removing does not scroll.
        TileList fewer = config.tiles;
        fewer.pop_back();
        screen.line->setTiles(fewer, std::nullopt);
        // After scrolling to the start, removing the last tile leaves the offset at 0.
        QCOMPARE(screen.line->chipScrollOffset(), 0.0);
        // Adding does.
        fewer.push_back(tile(QStringLiteral("עוד")));
        screen.line->setTiles(fewer, std::nullopt);
        QCOMPARE(screen.line->chipScrollOffset(), screen.line->chipMaxScrollOffset());
    }

    void dragScrollsWithoutTapping_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void dragScrollsWithoutTapping() {
        QFETCH(bool, touch);
        ReadingLineConfig config;
        config.tiles = words({"I", "want", "to", "play", "with", "the", "big", "ball", "now"}, true);
        Screen screen(*icons_, phoneLandscape, config);
        screen.line->setChipScrollOffset(0);
        QWidget* row = screen.child("readingLineChips");
        QSignalSpy taps(screen.line, &ReadingLine::chipTapped);
        const QPoint from = test::centreInWindow(*row);
        // test::Pointer sends mouse or touch events according to the row.
        test::Pointer pointer(screen.window, touch);
        pointer.press(from);
        // A 60-pixel glide to the left.
        pointer.glide(from, from - QPoint(60, 0));
        pointer.release(from - QPoint(60, 0));
        QCOMPARE(taps.count(), 0);
        // The drag moves the offset by exactly those 60 pixels and reports no tap.
        QCOMPARE(screen.line->chipScrollOffset(), 60.0);
    }

    // Once a word comes, a chip is held ready for the next: shown ahead with no size and no word, and not one of
    // the line's chips. The next word takes it, shows only its own word and plays its picture once.
    void theNextWordTakesTheChipHeldReady() {
        QList<TilePlayTrigger*> triggers;
        QStringList pictured;
        auto factory = [&](const TileEntity& t, TilePlayTrigger& replay, QWidget* parent) -> QWidget* {
            triggers << &replay;
            pictured << t.wordHebrew;
            return new FakePicture(parent);
        };
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("אני")}, true);
        Screen screen(*icons_, tablet, config, Qt::LeftToRight, factory);
        TileList more = config.tiles;
        more.push_back(tile(QStringLiteral("רוצה"), true));
        screen.line->setTiles(more, std::nullopt);
        QWidget* ready = nullptr;
        // The assignment inside QTRY_VERIFY keeps the chip once it appears; the extra parentheses
        // mark the assignment as intended.
        QTRY_VERIFY((ready = screen.line->findChild<QWidget*>(QStringLiteral("readingLineChipHeldReady"))));
        QVERIFY(ready->isVisible());
        // Held ready: shown but zero-sized and nameless, while chips() still counts 2 because its
        // object name differs.
        QVERIFY(ready->size().isEmpty());
        QVERIFY(ready->accessibleName().isEmpty());
        QCOMPARE(screen.chips().size(), 2);
        // Lets pending events run before the next word arrives.
        QCoreApplication::processEvents();

        more.push_back(tile(QStringLiteral("לשחק"), true));
        // Cleared so only pictures built for the next word are recorded.
        pictured.clear();
        screen.line->setTiles(more, std::nullopt);
        const QList<QWidget*> chips = screen.chips();
        QCOMPARE(chips.size(), 3);
        // The held-ready widget itself becomes the third chip.
        QCOMPARE(chips[2], ready);
        QCOMPARE(ready->accessibleName(), QStringLiteral("לשחק"));
        QVERIFY(!ready->size().isEmpty());
        // The factory runs once, only for the new word.
        QCOMPARE(pictured, QStringList{QStringLiteral("לשחק")});
        TilePlayTrigger* replay = triggers.last();
        QTRY_COMPARE(replay->value(), 1);
        QTest::qWait(20);
        // Twenty more milliseconds later the replay count is still 1.
        QCOMPARE(replay->value(), 1);
    }

    void unchangedChipsAreKept() {
        int built = 0;
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("אני"), QStringLiteral("רוצה")}, true);
        Screen screen(*icons_, tablet, config, Qt::LeftToRight, fakePictures(&built));
        const QList<QWidget*> before = screen.chips();
        QCOMPARE(built, 2);

        TileList more = config.tiles;
        more.push_back(tile(QStringLiteral("לשחק"), true));
        screen.line->setTiles(more, std::nullopt);
        const QList<QWidget*> after = screen.chips();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[1]);
        // Adding one word builds one picture, 3 in all, and the first two chips are the same
        // widgets as before.
        QCOMPARE(built, 3);

        // Removing the first keeps the others' chips too.
        more.erase(more.begin());
        screen.line->setTiles(more, std::nullopt);
        QCOMPARE(screen.chips().value(0), before[1]);
        // Removing the first word builds nothing, and the old second chip moves to the front.
        QCOMPARE(built, 3);
    }

    void spaceIndicator() {
        ReadingLineConfig config;
        config.tiles = words({QStringLiteral("שלו")});
        config.isKeyboard = true;
        config.editable = false;
        config.showSpaceIndicator = true;
        Screen screen(*icons_, tablet, config);
        QWidget* space = screen.child("readingLineSpaceIndicator");
        QVERIFY(space->isVisibleTo(screen.line));
        // The indicator is 20 by 44.
        QCOMPARE(space->size(), QSize(20, 44));
        // It follows the last chip (the line runs right to left).
        const QRect chip = screen.chips().value(0)->geometry();
        // The Hebrew word runs right to left, so the indicator sits 4 pixels to the left of the
        // chip.
        QCOMPARE(space->geometry().right() + 1 + 4, chip.left());
        QVERIFY(near(screen.render().pixel(screen.rectOf(space).center()), 0xFF7CB67C));

        config.showSpaceIndicator = false;
        screen.line->setConfig(config);
        QVERIFY(!space->isVisibleTo(screen.line));
        // Only on the keyboard board.
        config.showSpaceIndicator = true;
        // Off a keyboard board the indicator stays hidden even with the flag set.
        config.isKeyboard = false;
        screen.line->setConfig(config);
        QVERIFY(!space->isVisibleTo(screen.line));
    }

    void editGestures_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void editGestures() {
        QFETCH(bool, touch);
        ReadingLineConfig config;
        config.editTapOffered = true;
        Screen screen(*icons_, tablet, config);
        QStringList fired;
        connect(screen.line, &ReadingLine::editPressStarted, this, [&] { fired << "start"; });
        connect(screen.line, &ReadingLine::editTapped, this, [&] { fired << "tap"; });
        connect(screen.line, &ReadingLine::editPressCancelled, this, [&] { fired << "cancel"; });
        QWidget* edit = screen.line->editButton();
        const QPoint on = test::centreInWindow(*edit);
        test::Pointer pointer(screen.window, touch);
        pointer.press(on);
        // A press alone emits editPressStarted.
        QCOMPARE(fired, QStringList{"start"});
        pointer.release(on);
        // A release on the button emits editTapped and then editPressCancelled, in that order.
        QCOMPARE(fired, (QStringList{"start", "tap", "cancel"}));

        fired.clear();
        pointer.press(on);
        pointer.release(test::inWindowOf(*edit, QPointF(-50, -50)));
        // A release away from the button gives start and cancel, with no tap.
        QCOMPARE(fired, (QStringList{"start", "cancel"}));
    }

    void editProgressFill_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("widened");
        QTest::addColumn<uint>("fill");
        // Tablet: the fill rises from the bottom. Phone: the button widens to 3 × 44 and fills from its start.
        QTest::newRow("tablet, locked") << tablet << true << 62 << false << 0xFF7CB67Cu;
        QTest::newRow("tablet, unlocked") << tablet << false << 62 << false << 0xFFEF5350u;
        QTest::newRow("phone, locked") << phoneLandscape << true << 132 << true << 0xFF7CB67Cu;
    }
    void editProgressFill() {
        QFETCH(QSize, window);
        QFETCH(bool, locked);
        QFETCH(int, width);
        QFETCH(bool, widened);
        QFETCH(uint, fill);
        ReadingLineConfig config;
        config.editTapOffered = true;
        config.editLocked = locked;
        Screen screen(*icons_, window, config);
        QWidget* edit = screen.line->editButton();
        // Half progress.
        screen.line->setLockProgress(0.5);
        QCOMPARE(edit->width(), width);
        QCOMPARE(edit->geometry().right() + 1, screen.line->width());

        const QRect box = screen.rectOf(edit);
        const QImage image = screen.render();
        // The expected fill is the row's colour at alpha 60 over white.
        const QRgb filled = blend(fill, 0xFFFFFFFF, 60);
        QPoint inside;
        QPoint outside;
        if (widened) {
            // Start side (left in this interface) filled across half the width.
            inside = QPoint(box.left() + box.width() / 4, box.center().y());
            outside = QPoint(box.left() + box.width() * 3 / 4 - 25, box.top() + 6);
        } else {
            // Both points are 18 left of centre: a quarter up from the bottom, filled at half
            // progress, and a quarter down from the top, not yet filled.
            inside = QPoint(box.center().x() - 18, box.bottom() - box.height() / 4);
            outside = QPoint(box.center().x() - 18, box.top() + box.height() / 4);
        }
        QVERIFY2(near(image.pixel(inside), filled), qPrintable(QColor(image.pixel(inside)).name()));
        QVERIFY2(near(image.pixel(outside), 0xFFFFFFFF), qPrintable(QColor(image.pixel(outside)).name()));

        screen.line->setLockProgress(0);
        // At zero progress the phone button shrinks back to 44, and the tablet one stays at 62.
        QCOMPARE(edit->width(), window == tablet ? 62 : 44);
        if (!widened) QVERIFY(near(screen.render().pixel(inside), 0xFFFFFFFF));
    }

    void magnifierSymbolFollowsState() {
        ReadingLineConfig config;
        Screen screen(*icons_, phoneLandscape, config);
        QWidget* magnifier = screen.child("readingLineMagnifierButton");
        const QRect box = screen.rectOf(magnifier);
        // Counts pixels within 10 of the green inside the magnifier's box.
        const auto greenInk = [&] {
            const QImage image = screen.render();
            int count = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) count += near(image.pixel(x, y), 0xFF5A9A5A, 10);
            return count;
        };
        QCOMPARE(greenInk(), 0);
        config.magnifierOn = true;
        screen.line->setConfig(config);
        // Turning the magnifier on draws more than 50 such pixels where there were none.
        QVERIFY(greenInk() > 50);
    }

private:
    // assets_ is declared before icons_, so it is destroyed after the AppIcons built from it.
    std::unique_ptr<FileAssetBundle> assets_;
    std::unique_ptr<AppIcons> icons_;
};

QTEST_MAIN(TestReadingLine)
#include "test_reading_line.moc"
