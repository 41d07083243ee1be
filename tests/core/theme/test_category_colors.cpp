/*
 * Checks the category colour tables: the default and high-contrast colour sets for each
 * WordCategory, that every category has both, and how CategoryColors handles user overrides.
 * Overrides replace a category's whole set and emit overridesChanged only when the map really
 * changes. The tests also cover the reverse lookup from a background to its border, where
 * overrides are searched before the default table, and the conversion of user override strings
 * into colour sets. Expected colours are given as full ARGB values and compared through rgba(), so
 * alpha counts too.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/theme/category_colors.h"
#include "core/theme/high_contrast_colors.h"

// Registering WordCategory lets it be a QTest data column.
Q_DECLARE_METATYPE(tovaka::WordCategory)

using namespace tovaka;

namespace {

// An absent gradient becomes an empty list, so it compares equal to the empty default of the
// gradient column.
QList<QRgb> rgbas(const std::optional<QList<QColor>>& colors) {
    QList<QRgb> out;
    if (colors)
        for (const QColor& c : *colors) out.append(c.rgba());
    return out;
}

// Sets built here have no gradient, which the folder check in overrideReplacesWholeSetAndEmits
// relies on.
CategoryColorSet set(QRgb background, QRgb border, QRgb text) {
    return {QColor::fromRgba(background), QColor::fromRgba(border), QColor::fromRgba(text)};
}

}  // namespace

class TestCategoryColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults_data() {
        QTest::addColumn<WordCategory>("category");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("border");
        QTest::addColumn<uint>("text");
        QTest::addColumn<QList<QRgb>>("gradient");
        // Each row is named by the category's stored name; rows that list no gradient expect none.
        const auto row = [](WordCategory c, uint bg, uint border, uint text, QList<QRgb> gradient = {}) {
            QTest::newRow(qPrintable(storedName(c))) << c << bg << border << text << gradient;
        };
        using W = WordCategory;
        row(W::noun, 0xFFFFE0B2, 0xFFFB8C00, 0xFFE65100);
        row(W::verb, 0xFFA5D6A7, 0xFF43A047, 0xFF1B5E20);
        row(W::adjective, 0xFFF48FB1, 0xFFE91E63, 0xFF880E4F);
        row(W::person, 0xFFFFE082, 0xFFF9A825, 0xFF5D4037);
        row(W::emotion, 0xFFF48FB1, 0xFFE91E63, 0xFF880E4F);
        row(W::functionWord, 0xFFF5F5F5, 0xFFBDBDBD, 0xFF424242);
        row(W::folder, 0xFFFFE0B2, 0xFFFF9800, 0xFFE65100, {0xFFFFA726, 0xFFEF6C47});
        row(W::red, 0xFFFFCDD2, 0xFFE53935, 0xFFB71C1C);
        row(W::orange, 0xFFFFE0B2, 0xFFFB8C00, 0xFFE65100);
        row(W::teal, 0xFFB2DFDB, 0xFF00897B, 0xFF004D40);
        row(W::brown, 0xFFD7CCC8, 0xFF8D6E63, 0xFF3E2723);
        row(W::gray, 0xFFCFD8DC, 0xFF78909C, 0xFF263238);
        row(W::white, 0xFFFFFFFF, 0xFFBDBDBD, 0xFF424242);
        row(W::rainbow, 0xFFFFE0E0, 0xFFE040FB, 0xFF4A148C,
            {0xFFFF8A80, 0xFFFFD180, 0xFFFFF59D, 0xFFA5D6A7, 0xFF81D4FA, 0xFFCE93D8});
        row(W::sunset, 0xFFFFE0B2, 0xFFFF7043, 0xFFBF360C, {0xFFFFCC80, 0xFFFF8A65, 0xFFEF5350});
        row(W::ocean, 0xFFB3E5FC, 0xFF0288D1, 0xFF01579B, {0xFFB2EBF2, 0xFF4FC3F7, 0xFF0288D1});
        row(W::forest, 0xFFC8E6C9, 0xFF388E3C, 0xFF1B5E20, {0xFFA5D6A7, 0xFF66BB6A, 0xFF2E7D32});
        row(W::candy, 0xFFF8BBD0, 0xFFEC407A, 0xFF880E4F, {0xFFF48FB1, 0xFFCE93D8, 0xFF81D4FA});
    }
    void defaults() {
        QFETCH(WordCategory, category);
        QFETCH(uint, background);
        QFETCH(uint, border);
        QFETCH(uint, text);
        QFETCH(QList<QRgb>, gradient);
        const CategoryColorSet s = CategoryColors::defaultForCategory(category);
        QCOMPARE(s.background.rgba(), background);
        QCOMPARE(s.border.rgba(), border);
        QCOMPARE(s.text.rgba(), text);
        // The presence of a gradient must agree with whether the row lists one, as well as
        // matching its colours in order.
        QCOMPARE(s.gradient.has_value(), !gradient.isEmpty());
        QCOMPARE(rgbas(s.gradient), gradient);
        // A freshly made CategoryColors has no overrides, so forCategory must return the default
        // set unchanged.
        const CategoryColors colors;
        QCOMPARE(colors.forCategory(category), s);
    }

    void highContrast_data() {
        QTest::addColumn<WordCategory>("category");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("border");
        QTest::addColumn<uint>("text");
        // Several categories share one high-contrast set, so a single call adds a row for each of
        // them.
        const auto rows = [](std::initializer_list<WordCategory> categories, uint bg, uint border, uint text) {
            for (WordCategory c : categories) QTest::newRow(qPrintable(storedName(c))) << c << bg << border << text;
        };
        using W = WordCategory;
        rows({W::noun, W::folder, W::orange, W::sunset}, 0xFFFF6D00, 0xFFFFD180, 0xFF000000);
        rows({W::verb, W::forest}, 0xFF00C853, 0xFFB9F6CA, 0xFF000000);
        rows({W::adjective, W::emotion, W::rainbow, W::candy}, 0xFFC2185B, 0xFFFF80AB, 0xFFFFFFFF);
        rows({W::person}, 0xFFFFD600, 0xFFFFFF8D, 0xFF000000);
        rows({W::functionWord, W::gray}, 0xFF546E7A, 0xFFB0BEC5, 0xFFFFFFFF);
        rows({W::red}, 0xFFD50000, 0xFFFF8A80, 0xFFFFFFFF);
        rows({W::teal}, 0xFF00796B, 0xFF80CBC4, 0xFFFFFFFF);
        rows({W::brown}, 0xFF795548, 0xFFBCAAA4, 0xFFFFFFFF);
        rows({W::white}, 0xFFFAFAFA, 0xFFFFFFFF, 0xFF000000);
        rows({W::ocean}, 0xFF1565C0, 0xFF82B1FF, 0xFFFFFFFF);
    }
    void highContrast() {
        QFETCH(WordCategory, category);
        QFETCH(uint, background);
        QFETCH(uint, border);
        QFETCH(uint, text);
        const CategoryColorSet s = HighContrastColors::forCategory(category);
        QCOMPARE(s.background.rgba(), background);
        QCOMPARE(s.border.rgba(), border);
        QCOMPARE(s.text.rgba(), text);
        // Every high-contrast set checked here has no gradient.
        QVERIFY(!s.gradient);
    }

    void everyCategoryHasBothSets() {
        // allValues covers every enumerator, so adding a category without both sets fails here.
        for (WordCategory c : allValues<WordCategory>()) {
            QVERIFY(CategoryColors::defaultForCategory(c).background.isValid());
            QVERIFY(HighContrastColors::forCategory(c).background.isValid());
        }
    }

    void overrideReplacesWholeSetAndEmits() {
        CategoryColors colors;
        QSignalSpy changed(&colors, &CategoryColors::overridesChanged);
        const CategoryColorSet mine = set(0xFF112233, 0xFF445566, 0xFF778899);
        // Setting two entries at once emits the change signal once, not once per entry.
        colors.setOverrides({{WordCategory::noun, mine}, {WordCategory::folder, mine}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(colors.forCategory(WordCategory::noun), mine);
        // Overriding a category never changes its default, which stays reachable through the
        // static call.
        QCOMPARE(CategoryColors::defaultForCategory(WordCategory::noun).background.rgba(), 0xFFFFE0B2u);
        // The folder's gradient goes with its default set.
        QVERIFY(!colors.forCategory(WordCategory::folder).gradient);
        QCOMPARE(colors.forCategory(WordCategory::verb), CategoryColors::defaultForCategory(WordCategory::verb));

        colors.setOverrides({{WordCategory::noun, mine}, {WordCategory::folder, mine}});
        // Passing a map equal to the current one emits nothing; only the later switch to an empty
        // map emits again.
        QCOMPARE(changed.count(), 1);  // same map: no change
        colors.setOverrides({});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(colors.forCategory(WordCategory::noun), CategoryColors::defaultForCategory(WordCategory::noun));
    }

    void borderForBackground() {
        CategoryColors colors;
        // Several categories share this background; the one earliest in the table gives the
        // border.
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0xFFFFE0B2))->rgba(), 0xFFFB8C00u);  // noun first
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0xFFF48FB1))->rgba(), 0xFFE91E63u);
        // A colour found in no set gives nullopt rather than a fallback border.
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0xFF123456)), std::nullopt);
        // Exact match only: the same colour with another alpha is another colour.
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0x80FFE0B2)), std::nullopt);

        // Overrides come first, in the map's order, even for a category later in the table.
        colors.setOverrides({{WordCategory::candy, set(0xFFFFE0B2, 0xFF000001, 0xFF000000)},
                             {WordCategory::noun, set(0xFFFFE0B2, 0xFF000002, 0xFF000000)}});
        // Both overrides share the background, and the candy entry, first in the map, wins over
        // the noun entry and over the default table.
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0xFFFFE0B2))->rgba(), 0xFF000001u);
        // An overridden category's default still matches through the table.
        QCOMPARE(colors.borderForBackground(QColor::fromRgba(0xFFF8BBD0))->rgba(), 0xFFEC407Au);
    }

    // A value that cannot be parsed does not drop the entry: the noun set is still built, with a
    // fixed background in place of "bad".
    void fromUserOverrides() {
        CategoryColorOverrides user;
        user.set(WordCategory::verb, CategoryColorOverride{"#010203", "#040506", "#070809"});
        user.set(WordCategory::noun, CategoryColorOverride{"bad", "#ABCDEF", "#FFFFFF"});
        const CategoryColorSets sets = CategoryColors::fromUserOverrides(user);
        // Both entries survive, one per category, even though one of them holds an invalid colour.
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.begin()->first, WordCategory::verb);  // order kept
        QCOMPARE(*sets.find(WordCategory::verb), set(0xFF010203, 0xFF040506, 0xFF070809));
        QCOMPARE(sets.find(WordCategory::noun)->background.rgba(), 0xFF2D3436u);
        QVERIFY(!sets.find(WordCategory::noun)->gradient);
    }
};

// Only colours and signals are tested, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCategoryColors)
#include "test_category_colors.moc"
