/*
 * Tests the tile appearance panel in two layers: its palette tables and step helpers as plain
 * functions, and a panel built by makePanel from fixed values. Every callback of the panel is
 * recorded by Reports as one "<callback>:<value>" string, so a test can find a control by object
 * name, click it and compare the exact list of reports. Other tests read the panel's state back:
 * which chips and swatches are marked, the label, tone and enabled buttons of each step row,
 * tooltips in three languages, swatch ink colours, and the order of the sections with the side of
 * the scroll bar. The panel is checked to be stateless: a click only reports, and what it shows
 * changes only through setValues or setLocale.
 */
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "presentation/board_edit/editor_names.h"
#include "presentation/board_edit/panels/appearance_panel.h"
#include "presentation/board_edit/panels/appearance_panel_controls.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/panels/tile_palettes.h"

using namespace tovaka;

// Lets AppearanceValues be used as a QTest column type in marksFollowTheValues_data and
// stepRows_data.
Q_DECLARE_METATYPE(AppearanceValues)

namespace {

// Unset optionals print as "none", so a reset report reads e.g. "text:none". Numbers use
// QString::number's default format, so 1.1 prints "1.1" and 3.5 prints "3.5", which matches the
// expected report strings.
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("none"); }
QString text(const std::optional<double>& value) { return value ? QString::number(*value) : QStringLiteral("none"); }

// Every report of the panel, as "<callback>:<value>".
struct Reports {
    // Reports in the order the callbacks fired; a single click is expected to add exactly one
    // entry.
    QStringList seen;

    // Each lambda captures this, so the Reports object must outlive the panel. The tests declare
    // it before the panel, so it is destroyed after the panel.
    AppearanceCallbacks callbacks() {
        return {
            .onDisplayModeChanged =
                [this](std::optional<TileDisplayMode> m) {
                    // A null display mode is the Default chip and is recorded as "display:none".
                    seen << QStringLiteral("display:") + (m ? storedName(*m) : QStringLiteral("none"));
                },
            .onShapeChanged = [this](TileShape s) { seen << QStringLiteral("shape:") + storedName(s); },
            .onBackgroundColorChanged = [this](std::optional<QString> c) { seen << "background:" + text(c); },
            .onGradientSelected = [this](WordCategory c) { seen << QStringLiteral("gradient:") + storedName(c); },
            .onBackgroundDefault = [this] { seen << QStringLiteral("backgroundDefault"); },
            .onTextColorChanged = [this](std::optional<QString> c) { seen << "text:" + text(c); },
            .onBorderColorChanged = [this](std::optional<QString> c) { seen << "border:" + text(c); },
            .onBorderWidthChanged = [this](std::optional<double> w) { seen << "borderWidth:" + text(w); },
            .onTextScaleChanged = [this](std::optional<double> s) { seen << "textScale:" + text(s); },
            .onImageScaleChanged = [this](std::optional<double> s) { seen << "imageScale:" + text(s); },
        };
    }
};

// Only "en" gets a left-to-right layout; "he" and "ar" are both laid out right to left. The panel
// is resized but not shown, so tests that need real geometry must show it themselves.
std::unique_ptr<AppearancePanel> makePanel(Reports& reports, const AppearanceValues& values,
                                           const QString& locale = QStringLiteral("en")) {
    auto panel = std::make_unique<AppearancePanel>(reports.callbacks());
    panel->setLocale(QLocale(locale));
    panel->setLayoutDirection(locale == QStringLiteral("en") ? Qt::LeftToRight : Qt::RightToLeft);
    panel->resize(360, 700);
    panel->setValues(values);
    return panel;
}

// The marked options of the four option sections, by object name.
QStringList marked(const AppearancePanel& panel) {
    // Collects both chip and swatch types, because the Default options are counted among these
    // marks as well. The sort makes the result independent of child order, so expected lists are
    // written in alphabetical order.
    QStringList names;
    for (auto* chip : panel.findChildren<ChoiceChip*>())
        if (chip->isMarked()) names << chip->objectName();
    for (auto* swatch : panel.findChildren<ColorSwatch*>())
        if (swatch->isMarked()) names << swatch->objectName();
    names.sort();
    return names;
}

}  // namespace

class TestAppearancePanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The palettes: their sizes, stored texts of the form "#RRGGBB" in upper case, and a name for every key.
    void palettes() {
        // Fixed palette sizes. namesInEachLanguage relies on these same counts (25, 5, 13, 18)
        // when it totals the tooltips.
        QCOMPARE(tileBackgroundColors().size(), 25);
        QCOMPARE(tileGradients().size(), 5);
        QCOMPARE(tileTextColors().size(), 13);
        QCOMPARE(tileBorderColors().size(), 18);
        // Stored colours must be exactly "#" plus six upper-case hex digits; marksFollowTheValues
        // shows that a lower-case value marks no swatch.
        const QRegularExpression stored(QStringLiteral("^#[0-9A-F]{6}$"));
        const AppLocalizations& english = AppLocalizations::forLanguage(AppLanguage::en);
        // Gradients are left out of this loop because they carry a list of colours instead of a
        // single stored value.
        for (const QList<PaletteColor>* list : {&tileBackgroundColors(), &tileTextColors(), &tileBorderColors()}) {
            QSet<QString> keys;
            for (const PaletteColor& color : *list) {
                QVERIFY2(stored.match(color.value).hasMatch(), qPrintable(color.value));
                // Keys must be unique within each palette only; the same key may appear in two
                // different palettes.
                QVERIFY2(!keys.contains(color.key), qPrintable(color.key));
                keys.insert(color.key);
                // Every key must have an English display name that differs from the key itself.
                QVERIFY2(colorDisplayName(english, color.key) != color.key, qPrintable(color.key));
            }
        }
        QCOMPARE(tileBackgroundColors().front().value, "#FFFFFF");
        QCOMPARE(tileBackgroundColors().back().value, "#BCAAA4");
        QCOMPARE(tileTextColors().front().value, "#2D3436");
        QCOMPARE(tileBorderColors().back().value, "#F9A825");
        QStringList gradients;
        for (const PaletteGradient& g : tileGradients()) {
            // Each gradient is recorded as key and colour count, so a gradient's order, key and
            // size are all checked by the one comparison below.
            gradients << g.key + u':' + QString::number(g.colors.size());
            QVERIFY(isGradientCategory(g.category));
            QCOMPARE(colorDisplayName(english, g.key) != g.key, true);
        }
        QCOMPARE(gradients, (QStringList{"rainbow:6", "sunset:3", "ocean:3", "forest:3", "candy:3"}));
        QCOMPARE(tileGradients().front().colors.front(), QColor(0xFF, 0x8A, 0x80));
        // Ordinary categories such as noun and folder must not count as gradient categories.
        QVERIFY(!isGradientCategory(WordCategory::noun));
        QVERIFY(!isGradientCategory(WordCategory::folder));
    }

    // Scale steps move by 0.1 within 0.3 to 5.0. A value off that grid such as 1.25 goes to 1.4,
    // not 1.3; 0.35 minus is clamped to 0.3, and 4.95 plus to 5.0. At the top, plus returns 5.0
    // unchanged.
    void scaleSteps_data() {
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("reported");
        QTest::newRow("plus from 1.0") << 1.0 << +1 << 1.1;
        QTest::newRow("minus from 1.0") << 1.0 << -1 << 0.9;
        QTest::newRow("plus from the lowest") << 0.3 << +1 << 0.4;
        QTest::newRow("plus at the top stays") << 5.0 << +1 << 5.0;
        QTest::newRow("off the grid goes onto it") << 1.25 << +1 << 1.4;
        QTest::newRow("minus below the lowest is clamped") << 0.35 << -1 << 0.3;
        QTest::newRow("plus above the top is clamped") << 4.95 << +1 << 5.0;
    }
    void scaleSteps() {
        QFETCH(double, shown);
        QFETCH(int, direction);
        QFETCH(double, reported);
        // QCOMPARE on doubles uses a fuzzy comparison, so results such as 1.0 + 0.1 match 1.1.
        QCOMPARE(appearance_steps::stepScale(shown, direction), reported);
    }

    // Border widths step by whole pixels and keep any fraction (2.5 goes to 3.5 or 1.5), clamped
    // to 0 and 6.
    void borderSteps_data() {
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("reported");
        QTest::newRow("plus from the default") << 2.0 << +1 << 3.0;
        QTest::newRow("a fraction is kept") << 2.5 << +1 << 3.5;
        QTest::newRow("minus keeps the fraction") << 2.5 << -1 << 1.5;
        QTest::newRow("not below 0") << 0.5 << -1 << 0.0;
        QTest::newRow("not above 6") << 5.5 << +1 << 6.0;
    }
    void borderSteps() {
        QFETCH(double, shown);
        QFETCH(int, direction);
        QFETCH(double, reported);
        QCOMPARE(appearance_steps::stepBorderWidth(shown, direction), reported);
    }

    // Every control reports its own value, exactly, through its own callback (a marked one too).
    void eachControlReportsItsValue_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("report");
        QTest::newRow("square") << "shape-chip-square"
                                << "shape:square";
        QTest::newRow("the current shape again") << "shape-chip-rounded"
                                                 << "shape:rounded";
        QTest::newRow("folder") << "shape-chip-folder"
                                << "shape:folder";
        QTest::newRow("display default") << "display-chip-default"
                                         << "display:none";
        QTest::newRow("word only") << "display-chip-wordOnly"
                                   << "display:wordOnly";
        QTest::newRow("picture only") << "display-chip-pictureOnly"
                                      << "display:pictureOnly";
        QTest::newRow("background colour") << "background-swatch-peach"
                                           << "background:#FFAB91";
        QTest::newRow("first background colour") << "background-swatch-white"
                                                 << "background:#FFFFFF";
        QTest::newRow("gradient") << "background-gradient-ocean"
                                  << "gradient:ocean";
        QTest::newRow("background default") << "background-default"
                                            << "backgroundDefault";
        QTest::newRow("text default") << "text-default"
                                      << "text:none";
        QTest::newRow("text colour") << "text-swatch-darkRed"
                                     << "text:#B71C1C";
        QTest::newRow("border default") << "border-default"
                                        << "border:none";
        QTest::newRow("border colour") << "border-swatch-gold"
                                       << "border:#FBC02D";
        QTest::newRow("text size plus") << "text-size-plus"
                                        << "textScale:1.1";
        QTest::newRow("text size minus") << "text-size-minus"
                                         << "textScale:0.9";
        QTest::newRow("text size reset") << "text-size-reset"
                                         << "textScale:none";
        QTest::newRow("image size plus from the board's") << "image-size-plus"
                                                          << "imageScale:1.4";
        QTest::newRow("border plus keeps the fraction") << "border-width-plus"
                                                        << "borderWidth:3.5";
        QTest::newRow("border minus") << "border-width-minus"
                                      << "borderWidth:1.5";
        QTest::newRow("border reset") << "border-width-reset"
                                      << "borderWidth:none";
    }
    void eachControlReportsItsValue() {
        QFETCH(QString, control);
        QFETCH(QString, report);
        Reports reports;
        // Values chosen so the shape and text colour controls are already marked, and so no own
        // image scale is set; the image row then steps from boardImageScale.
        const AppearanceValues values{.shape = TileShape::rounded,
                                      .textColor = QStringLiteral("#B71C1C"),
                                      .borderWidth = 2.5,
                                      .textScale = 1.0,
                                      .boardImageScale = 1.25};
        auto panel = makePanel(reports, values);
        // Controls are looked up by object name among all descendants; a missing name fails with
        // that name in the message.
        auto* button = panel->findChild<QAbstractButton*>(control);
        QVERIFY2(button, qPrintable(control));
        QVERIFY(button->isEnabled());
        button->click();
        // Exactly one report per click; no second callback may fire.
        QCOMPARE(reports.seen, QStringList{report});
        // Stateless: what it shows is still what the host gave it.
        QVERIFY(panel->values().textScale == values.textScale);
        QCOMPARE(panel->shapeChip(TileShape::rounded)->isMarked(), true);
    }

    // With no own values, the Default options and the rounded shape are marked. An own colour
    // overrides a gradient category. A lower-case colour matches no swatch and does not mark
    // Default either. An empty string counts as no colour.
    void marksFollowTheValues_data() {
        QTest::addColumn<AppearanceValues>("values");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("nothing of its own")
            << AppearanceValues{}
            << QStringList{"background-default", "border-default", "display-chip-default", "shape-chip-rounded",
                           "text-default"};
        QTest::newRow("own values") << AppearanceValues{.shape = TileShape::ellipse,
                                                        .backgroundColor = QStringLiteral("#90CAF9"),
                                                        .textColor = QStringLiteral("#FFFFFF"),
                                                        .borderColor = QStringLiteral("#5D4037"),
                                                        .displayMode = TileDisplayMode::wordOnly}
                                    << QStringList{"background-swatch-blue", "border-swatch-brown",
                                                   "display-chip-wordOnly", "shape-chip-ellipse", "text-swatch-white"};
        QTest::newRow("lower-case colour marks nothing")
            << AppearanceValues{.backgroundColor = QStringLiteral("#ffffff")}
            << QStringList{"border-default", "display-chip-default", "shape-chip-rounded", "text-default"};
        QTest::newRow("gradient") << AppearanceValues{.category = WordCategory::sunset}
                                  << QStringList{"background-gradient-sunset", "border-default", "display-chip-default",
                                                 "shape-chip-rounded", "text-default"};
        QTest::newRow("gradient category with a colour of its own")
            << AppearanceValues{.backgroundColor = QStringLiteral("#FFE082"), .category = WordCategory::rainbow}
            << QStringList{"background-swatch-yellow", "border-default", "display-chip-default", "shape-chip-rounded",
                           "text-default"};
        QTest::newRow("an empty colour is the default")
            << AppearanceValues{.backgroundColor = QString()}
            << QStringList{"background-default", "border-default", "display-chip-default", "shape-chip-rounded",
                           "text-default"};
    }
    void marksFollowTheValues() {
        QFETCH(AppearanceValues, values);
        QFETCH(QStringList, marked);
        Reports reports;
        auto panel = makePanel(reports, values);
        // The leading :: picks the free function, because the fetched QStringList named marked
        // hides it here.
        QCOMPARE(::marked(*panel), marked);
    }

    // Labels, muting and which buttons can be used, in each row.
    void stepRows_data() {
        QTest::addColumn<AppearanceValues>("values");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("enabled");  // minus, plus, reset as 0/1
        QTest::newRow("text size default") << AppearanceValues{} << "text-size"
                                           << "Default (1.0×)" << true << "110";
        QTest::newRow("board factor shown with one decimal") << AppearanceValues{.boardTextScale = 1.25} << "text-size"
                                                             << "Default (1.3×)" << true << "110";
        QTest::newRow("own text size") << AppearanceValues{.textScale = 2.0} << "text-size"
                                       << "2.0×" << false << "111";
        QTest::newRow("lowest text size") << AppearanceValues{.textScale = 0.3} << "text-size"
                                          << "0.3×" << false << "011";
        QTest::newRow("highest text size keeps plus") << AppearanceValues{.textScale = 5.0} << "text-size"
                                                      << "5.0×" << false << "111";
        QTest::newRow("image size from the board") << AppearanceValues{.boardImageScale = 0.3} << "image-size"
                                                   << "Default (0.3×)" << true << "010";
        QTest::newRow("border default") << AppearanceValues{} << "border-width"
                                        << "Default (2px)" << true << "110";
        QTest::newRow("border fraction shows its whole part") << AppearanceValues{.borderWidth = 2.5} << "border-width"
                                                              << "2px" << false << "111";
        QTest::newRow("no border") << AppearanceValues{.borderWidth = 0.0} << "border-width"
                                   << "0px" << false << "011";
        QTest::newRow("widest border") << AppearanceValues{.borderWidth = 6.0} << "border-width"
                                       << "6px" << false << "101";
    }
    void stepRows() {
        QFETCH(AppearanceValues, values);
        QFETCH(QString, row);
        QFETCH(QString, label);
        QFETCH(bool, muted);
        QFETCH(QString, enabled);
        Reports reports;
        auto panel = makePanel(reports, values);
        auto* step = panel->findChild<StepRow*>(row);
        QVERIFY(step);
        QCOMPARE(step->valueLabel()->text(), label);
        // A muted label is one whose "tone" property is "hint".
        QCOMPARE(step->valueLabel()->property("tone").toString() == QStringLiteral("hint"), muted);
        // Each bool converts to 0 or 1, giving a three-character string such as "110" to compare
        // with the row.
        const QString actual = QString::number(step->minusButton()->isEnabled()) +
                               QString::number(step->plusButton()->isEnabled()) +
                               QString::number(step->resetButton()->isEnabled());
        QCOMPARE(actual, enabled);
    }

    // Swatches are named in the interface language; the Default options and the reset buttons too.
    void namesInEachLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("script");
        QTest::newRow("he") << "he" << int(QChar::Script_Hebrew);
        QTest::newRow("en") << "en" << int(QChar::Script_Latin);
        QTest::newRow("ar") << "ar" << int(QChar::Script_Arabic);
    }
    // For each locale, every swatch, Default-option and reset tooltip must be written in that
    // locale's script.
    void namesInEachLanguage() {
        QFETCH(QString, locale);
        QFETCH(int, script);
        Reports reports;
        auto panel = makePanel(reports, {}, locale);
        const AppLocalizations& texts = AppLocalizations::of(panel.get());
        // AppLocalizations::of takes the language from the panel's locale; any locale other than
        // "he" or "ar" is expected to give English.
        QCOMPARE(texts.language(), locale == "he"   ? AppLanguage::he
                                   : locale == "ar" ? AppLanguage::ar
                                                    : AppLanguage::en);
        // Only letters are checked, so digits, spaces and punctuation may appear; an empty tooltip
        // fails.
        const auto inScript = [&](const QString& value) {
            for (QChar c : value)
                if (c.isLetter() && c.script() != QChar::Script(script)) return false;
            return !value.isEmpty();
        };
        QStringList tips;
        for (const PaletteColor& c : tileBackgroundColors()) tips << panel->backgroundSwatch(c.key)->toolTip();
        for (const PaletteGradient& g : tileGradients()) tips << panel->gradientSwatch(g.category)->toolTip();
        for (const PaletteColor& c : tileTextColors()) tips << panel->textSwatch(c.key)->toolTip();
        for (const PaletteColor& c : tileBorderColors()) tips << panel->borderSwatch(c.key)->toolTip();
        tips << panel->backgroundDefault()->toolTip() << panel->textDefault()->toolTip()
             << panel->borderDefault()->toolTip() << panel->textSizeRow()->resetButton()->toolTip();
        // 25 background, 5 gradient, 13 text and 18 border swatches, plus 4 further tooltips: 65
        // in total.
        QCOMPARE(tips.size(), 25 + 5 + 13 + 18 + 4);
        for (const QString& tip : tips) QVERIFY2(inScript(tip), qPrintable(tip));
        // In every language the swatch tooltip is the same text colorDisplayName gives for its
        // key.
        QCOMPARE(panel->backgroundSwatch(QStringLiteral("lightTurquoise"))->toolTip(),
                 colorDisplayName(texts, QStringLiteral("lightTurquoise")));
        if (locale == "en") {
            QCOMPARE(panel->backgroundSwatch(QStringLiteral("lightTurquoise"))->toolTip(), "Light turquoise");
            QCOMPARE(panel->gradientSwatch(WordCategory::candy)->toolTip(), "Candy");
            QCOMPARE(panel->borderSwatch(QStringLiteral("vividPink"))->toolTip(), "Vivid pink");
            QCOMPARE(panel->backgroundDefault()->toolTip(), "Default");
            QCOMPARE(panel->borderWidthRow()->resetButton()->toolTip(), "Reset to default");
        }
    }

    void followsALanguageChange() {
        Reports reports;
        auto panel = makePanel(reports, {});
        QCOMPARE(panel->textSizeRow()->valueLabel()->text(), "Default (1.0×)");
        // Changing only the locale must relabel the step row and the shape chips, with no new
        // setValues call.
        panel->setLocale(QLocale(QStringLiteral("he")));
        QCOMPARE(panel->textSizeRow()->valueLabel()->text(), "ברירת מחדל (1.0×)");
        QCOMPARE(panel->shapeChip(TileShape::square)->text(), "מרובע");
    }

    // A text colour swatch shows a sample letter in black or white by its colour's luminance, a marked one its
    // check mark in that ink instead; border swatches show no sample.
    void swatchInk_data() {
        QTest::addColumn<QString>("swatch");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("blackInk");
        QTest::newRow("white text colour") << "text-swatch-white" << true << true;
        QTest::newRow("dark text colour") << "text-swatch-dark" << true << false;
        QTest::newRow("marked text colour") << "text-swatch-darkBlue" << false << false;
        QTest::newRow("border colour") << "border-swatch-gold" << false << true;
    }
    void swatchInk() {
        QFETCH(QString, swatch);
        QFETCH(bool, sample);
        QFETCH(bool, blackInk);
        Reports reports;
        auto panel = makePanel(reports, {.textColor = QStringLiteral("#0D47A1")});
        auto* s = panel->findChild<ColorSwatch*>(swatch);
        QVERIFY(s);
        QCOMPARE(s->showsSample(), sample);
        QCOMPARE(s->inkColor() == QColor(Qt::GlobalColor(blackInk ? Qt::black : Qt::white)), true);
    }

    // Eight sections in order, the scroll bar always there and on the left in a right-to-left layout.
    void sectionsAndScrollBar_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("barOnLeft");
        QTest::newRow("en") << "en" << false;
        QTest::newRow("he") << "he" << true;
    }
    void sectionsAndScrollBar() {
        QFETCH(QString, locale);
        QFETCH(bool, barOnLeft);
        Reports reports;
        auto panel = makePanel(reports, {}, locale);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        // Each section must sit strictly lower than the one before it, in the order sections()
        // returns them.
        QCOMPARE(panel->sections().size(), 8);
        int lastY = -1;
        for (TileEditSection* section : panel->sections()) {
            const int y = section->mapTo(panel.get(), QPoint(0, 0)).y();
            QVERIFY(y > lastY);
            lastY = y;
        }
        QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
        // The vertical bar must be visible even with default values, which may not need scrolling.
        QVERIFY(bar->isVisible());
        const int barX = bar->mapTo(panel.get(), QPoint(0, 0)).x();
        const int viewX = panel->scrollArea()->viewport()->mapTo(panel.get(), QPoint(0, 0)).x();
        // A bar left of the viewport's origin means it sits on the left, which is expected only in
        // the right-to-left "he" layout.
        QCOMPARE(barX < viewX, barOnLeft);
    }
};

QTEST_MAIN(TestAppearancePanel)
#include "test_appearance_panel.moc"
