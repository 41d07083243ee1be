/*
 * Qt Test suite for WordAutocompleteField. It drives the field through a fake image catalog that
 * records each query and can hold answers until a test releases them. Most tests build a Harness,
 * set text in the line edit and wait with QTRY until the suggestion list appears. They then check
 * the search threshold and trimming, dropped stale or cancelled answers, the twenty-hit cap,
 * choosing a hit, placing the list above or below, commit and submit, taps inside or outside the
 * list, following a scroll, and text direction. The Harness stores the field's chosen, commit and
 * submit callbacks in plain fields so tests can read them afterwards.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/theme/category_colors.h"
#include "core/utils/neutral_text_language.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "support/fake_aac_image_provider.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::FakeAacImageProvider;
using tovaka::test::Finger;

// Registers Qt::LayoutDirection so it can serve as a QTest data column in
// suggestionsStandWhereTheirScriptStarts_data; addColumn needs a declared metatype.
Q_DECLARE_METATYPE(Qt::LayoutDirection)

namespace {

// The image path is the word plus ".png" and the hit has no ids. The category defaults to "noun";
// passing std::nullopt gives a hit with no category at all.
ImageSuggestion hit(const QString& word, std::optional<QString> category = QStringLiteral("noun")) {
    return ImageSuggestion{.word = word,
                           .imagePath = word + QStringLiteral(".png"),
                           .tovakaId = std::nullopt,
                           .arasaacId = std::nullopt,
                           .wordCategory = category};
}

// Builds `count` hits named stem plus index, in order. For example, hits("do", 3) gives do0, do1
// and do2, so a test can check that catalog order survives.
QList<ImageSuggestion> hits(const QString& stem, int count) {
    QList<ImageSuggestion> list;
    for (int i = 0; i < count; ++i) list.append(hit(stem + QString::number(i)));
    return list;
}

// A window with the field at a chosen height, so the room below it can be set.
struct Harness {
    // Tests fill its hits map, keyed by the exact searched text, and read its searched list to
    // count the queries sent.
    FakeAacImageProvider catalog;
    CategoryColors colors;
    NeutralTextLanguage neutral;
    TextController controller;
    QWidget window;
    QWidget* page = nullptr;
    WordAutocompleteField* field = nullptr;
    // Each chosen suggestion in order, as its word and the category handed to the callback.
    std::vector<std::pair<QString, std::optional<WordCategory>>> chosen;
    int commits = 0;
    QStringList submitted;

    // The field is 300 by 48 at x 10 and y fieldTop, in a page that fills the window, so the room
    // under it is size.height() - fieldTop - 48. The window is shown last so geometry is real when
    // a list opens.
    explicit Harness(int fieldTop = 20, QSize size = QSize(400, 600)) {
        window.resize(size);
        page = new QWidget(&window);
        page->setGeometry(QRect(QPoint(0, 0), size));
        field =
            new WordAutocompleteField(controller, catalog, colors, &neutral, {.hint = QStringLiteral("word")}, page);
        field->setGeometry(10, fieldTop, 300, 48);
        field->setOnSuggestionChosen(
            [this](const ImageSuggestion& s, std::optional<WordCategory> c) { chosen.emplace_back(s.word, c); });
        field->setOnCommit([this] { ++commits; });
        field->setOnSubmit([this](QString text) { submitted.append(text); });
        window.show();
    }
    // Setting the text directly fires the line edit's text change as typing would, without key
    // events.
    void type(const QString& text) { field->lineEdit()->setText(text); }
};

}  // namespace

class TestWordAutocompleteField : public QObject {
    Q_OBJECT

private slots:
    // A search starts only once the trimmed text has two or more characters; surrounding spaces
    // never count toward the two.
    void searchStartsAtTwoTrimmedCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searches");
        QTest::newRow("one letter") << QStringLiteral("a") << false;
        QTest::newRow("one letter with spaces") << QStringLiteral("  a  ") << false;
        QTest::newRow("two letters") << QStringLiteral("ab") << true;
        QTest::newRow("two letters with spaces") << QStringLiteral(" ab ") << true;
    }
    void searchStartsAtTwoTrimmedCharacters() {
        QFETCH(QString, text);
        QFETCH(bool, searches);
        Harness h;
        h.type(text);
        QCOMPARE(h.catalog.searched.size(), searches ? 1 : 0);
        // The query sent is the trimmed text, so " ab " is searched as "ab".
        if (searches) QCOMPARE(h.catalog.searched.first(), text.trimmed());
    }

    // With answers held, typing "ca" and then "cat" leaves two searches pending. Releasing "cat"
    // shows its hit and clears busy, and the "ca" answer that arrives afterwards must not replace
    // it.
    void onlyTheNewestAnswerIsShown() {
        Harness h;
        h.catalog.holdSearches = true;
        h.catalog.hits[QStringLiteral("ca")] = {hit(QStringLiteral("stale"))};
        h.catalog.hits[QStringLiteral("cat")] = {hit(QStringLiteral("cat"))};
        h.type(QStringLiteral("ca"));
        h.type(QStringLiteral("cat"));
        QVERIFY(h.field->isBusy());
        h.catalog.release(QStringLiteral("cat"));
        QTRY_COMPARE(h.field->suggestions().size(), 1);
        QCOMPARE(h.field->suggestions().first().word, QStringLiteral("cat"));
        QVERIFY(!h.field->isBusy());
        // The older search answers last: it is dropped.
        h.catalog.release(QStringLiteral("ca"));
        // Lets the late answer be delivered, so any effect it had would show in the checks that
        // follow.
        QCoreApplication::processEvents();
        QCOMPARE(h.field->suggestions().first().word, QStringLiteral("cat"));
        // suggestionList is only a QWidget; the cast confirms it is a QListWidget whose rows show
        // the words.
        auto* list = qobject_cast<QListWidget*>(h.field->suggestionList());
        QVERIFY(list);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("cat"));
    }

    // Dropping back under two characters clears busy at once, and the held answer that arrives
    // later must open no list and add no suggestions.
    void deletingBackToOneLetterDropsTheRunningSearch() {
        Harness h;
        h.catalog.holdSearches = true;
        h.catalog.hits[QStringLiteral("ca")] = {hit(QStringLiteral("cat"))};
        h.type(QStringLiteral("ca"));
        QVERIFY(h.field->isBusy());
        h.type(QStringLiteral("c"));
        QVERIFY(!h.field->isBusy());
        h.catalog.release(QStringLiteral("ca"));
        QCoreApplication::processEvents();
        QVERIFY(h.field->suggestions().isEmpty());
        QVERIFY(!h.field->suggestionList());
    }

    // Of 27 hits only the first 20 are kept, do0 to do19. The list's height stays within
    // maxListHeight, so the rows scroll instead of growing the list.
    void atMostTwentySuggestionsInCatalogOrder() {
        Harness h;
        h.catalog.hits[QStringLiteral("do")] = hits(QStringLiteral("do"), 27);
        h.type(QStringLiteral("do"));
        QTRY_COMPARE(h.field->suggestions().size(), 20);
        QCOMPARE(h.field->suggestions().first().word, QStringLiteral("do0"));
        QCOMPARE(h.field->suggestions().last().word, QStringLiteral("do19"));
        auto* list = qobject_cast<QListWidget*>(h.field->suggestionList());
        QVERIFY(list);
        QCOMPARE(list->count(), 20);
        QVERIFY(list->height() <= WordAutocompleteField::maxListHeight);
    }

    // Choosing row 0 puts "apple" in both the controller and the line edit, but that text change
    // must not search again, so searched still holds only "ap". The list closes and the callback
    // receives verb.
    void choosingAHitSetsTheWordWithoutANewSearch() {
        Harness h;
        h.catalog.hits[QStringLiteral("ap")] = {hit(QStringLiteral("apple"), QStringLiteral("verb")),
                                                hit(QStringLiteral("ape"), std::nullopt),
                                                hit(QStringLiteral("apron"), QStringLiteral("descriptor"))};
        h.type(QStringLiteral("ap"));
        QTRY_VERIFY(h.field->suggestionList());
        h.field->chooseSuggestion(0);
        QCOMPARE(h.controller.text(), QStringLiteral("apple"));
        QCOMPARE(h.field->lineEdit()->text(), QStringLiteral("apple"));
        QCOMPARE(h.catalog.searched, QStringList{QStringLiteral("ap")});
        QVERIFY(!h.field->suggestionList());
        QCOMPARE(h.chosen.size(), 1u);
        QCOMPARE(h.chosen[0].second, std::optional(WordCategory::verb));
        // After pending events run the list must still be closed, so the programmatic text change
        // does not reopen it later.
        QCoreApplication::processEvents();
        QVERIFY(!h.field->suggestionList());

        // A hit without a category hands none; a legacy name is read as its category.
        h.type(QStringLiteral("ap"));
        QTRY_VERIFY(h.field->suggestionList());
        h.field->chooseSuggestion(1);
        QCOMPARE(h.chosen[1].second, std::nullopt);
        h.type(QStringLiteral("ap"));
        QTRY_VERIFY(h.field->suggestionList());
        h.field->chooseSuggestion(2);
        QCOMPARE(h.chosen[2].second, std::optional(WordCategory::adjective));
    }

    // Below is 532 at top 20, and 72 at top 480, with 480 above, so that list opens above. At top
    // 412 it is exactly 140, which still counts as enough. The 100 row uses a 250-high window,
    // leaving 102 below and 100 above, too little either way.
    void theListOpensAboveOnlyWhenBelowIsShortAndAboveIsRoomy_data() {
        QTest::addColumn<int>("fieldTop");
        QTest::addColumn<bool>("above");
        // Window 600 high, field 48 high: below = 600 - top - 48.
        QTest::newRow("plenty below") << 20 << false;
        QTest::newRow("short below, roomy above") << 480 << true;
        QTest::newRow("exactly 140 below") << 412 << false;
        QTest::newRow("short below, short above") << 100 << false;
    }
    void theListOpensAboveOnlyWhenBelowIsShortAndAboveIsRoomy() {
        QFETCH(int, fieldTop);
        QFETCH(bool, above);
        // Only the fieldTop 100 row shrinks the window to 250, so that neither side has room.
        Harness h(fieldTop, QSize(400, fieldTop == 100 ? 250 : 600));
        h.catalog.hits[QStringLiteral("ab")] = hits(QStringLiteral("ab"), 3);
        h.type(QStringLiteral("ab"));
        QTRY_VERIFY(h.field->suggestionList());
        QCOMPARE(h.field->listOpensAbove(), above);
        const QRect list = h.field->suggestionList()->geometry();
        // bottom() is the last pixel row inside the rect, hence the +1. An upper list ends listGap
        // above the field's top, and a lower one starts listGap under its bottom at fieldTop + 48.
        if (above)
            QCOMPARE(list.bottom() + 1, fieldTop - WordAutocompleteField::listGap);
        else
            QCOMPARE(list.top(), fieldTop + 48 + WordAutocompleteField::listGap);
    }

    // With a single letter no search starts, so no list is in the way. Return must fire the commit
    // callback once and submit the text "x" once.
    void theDoneKeyCommitsThenSubmits() {
        Harness h;
        h.type(QStringLiteral("x"));
        QTest::keyClick(h.field->lineEdit(), Qt::Key_Return);
        QCOMPARE(h.commits, 1);
        QCOMPARE(h.submitted, QStringList{QStringLiteral("x")});
    }

    // A plain child low on the page stands in for outside the field. Pressing on the list gives no
    // commit, and the release there picks row 0, "ab0". A press outside then commits at once and
    // closes the list, and its release adds no second commit.
    void aTapOutsideCommitsButATapOnTheListDoesNot() {
        Harness h;
        auto* outside = new QWidget(h.page);
        outside->setGeometry(10, 500, 50, 50);
        outside->show();
        h.catalog.hits[QStringLiteral("ab")] = hits(QStringLiteral("ab"), 3);
        // Activating the window and focusing the line edit means the taps below are made while the
        // field holds keyboard focus.
        h.window.activateWindow();
        h.field->lineEdit()->setFocus();
        h.type(QStringLiteral("ab"));
        QTRY_VERIFY(h.field->suggestionList());
        Finger finger(h.window);
        const QPoint onList = test::inWindowOf(*h.field->suggestionList(), QPointF(5, 5));
        finger.press(onList);
        QCOMPARE(h.commits, 0);
        // The tap on the list chooses its row, and is still no commit.
        finger.release(onList);
        QCOMPARE(h.commits, 0);
        QCOMPARE(h.controller.text(), QStringLiteral("ab0"));
        h.type(QStringLiteral("ab"));
        QTRY_VERIFY(h.field->suggestionList());
        finger.press(test::inWindowOf(*outside, QPointF(5, 5)));
        QCOMPARE(h.commits, 1);
        QVERIFY(!h.field->suggestionList());
        finger.release(test::inWindowOf(*outside, QPointF(5, 5)));
        QCOMPARE(h.commits, 1);
    }

    // The content panel scrolls under an open list: the list stays at the field, and is out of sight while the
    // field is scrolled out of view.
    void theListFollowsItsFieldThroughAScroll() {
        // This test builds its own window because the field must live inside a QScrollArea. The
        // area is 300 high at y 100 on the page, and the field sits at y 100 in content 1500 high.
        FakeAacImageProvider catalog;
        CategoryColors colors;
        NeutralTextLanguage neutral;
        TextController controller;
        QWidget window;
        window.resize(400, 600);
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 400, 600);
        auto* area = new QScrollArea(page);
        area->setGeometry(0, 100, 400, 300);
        auto* content = new QWidget;
        // Narrower than the view: the wheel below goes to the view itself, beside the content.
        content->resize(330, 1500);
        auto* field =
            new WordAutocompleteField(controller, catalog, colors, &neutral, {.hint = QStringLiteral("w")}, content);
        field->setGeometry(10, 100, 300, 48);
        area->setWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        catalog.hits[QStringLiteral("ab")] = hits(QStringLiteral("ab"), 3);
        field->lineEdit()->setText(QStringLiteral("ab"));
        QTRY_VERIFY(field->suggestionList());
        QPointer<QWidget> list = field->suggestionList();
        // The field's bottom-left in page coordinates after any scroll. The list's geometry is
        // compared against it, so the list is expected to move with the field while staying
        // listGap below it.
        const auto fieldBottomInPage = [&] { return field->mapTo(page, QPoint(0, field->height())); };
        QCOMPARE(list->geometry().topLeft(), fieldBottomInPage() + QPoint(0, WordAutocompleteField::listGap));

        // A notch of the wheel beside the list, over the scroll area.
        const QPoint besideTheList = area->viewport()->mapTo(page, QPoint(360, 250));
        QCOMPARE(page->childAt(besideTheList), area->viewport());
        // A delta of -120 is one notch downward, so the scroll bar value must rise.
        test::wheel(*page, besideTheList, -120);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        // After the scroll it must be the same list object, repositioned rather than rebuilt.
        QCOMPARE(field->suggestionList(), list.data());
        QCOMPARE(list->geometry().topLeft(), fieldBottomInPage() + QPoint(0, WordAutocompleteField::listGap));
        QCOMPARE(list->width(), field->width());

        // Scrolled out of view, the field takes its list along out of sight; back in view, the list is back.
        const auto fieldBottomInView = [&] { return field->mapTo(area->viewport(), QPoint(0, field->height())).y(); };
        // Keeps scrolling until the field's bottom is above the viewport's top (y below 0). The
        // 40-notch cap keeps the loop finite if scrolling stalls.
        for (int i = 0; i < 40 && fieldBottomInView() >= 0; ++i) test::wheel(*page, besideTheList, -120);
        QVERIFY(fieldBottomInView() < 0);
        // suggestionList reports nothing while the field is out of view, and the QPointer shows
        // the same widget still exists, only hidden.
        QVERIFY(!field->suggestionList());
        QVERIFY(list && !list->isVisible());
        // Scrolling back up to value 0 must bring back that same list, listGap under the field
        // again.
        for (int i = 0; i < 40 && area->verticalScrollBar()->value() > 0; ++i) test::wheel(*page, besideTheList, 120);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        QCOMPARE(field->suggestionList(), list.data());
        QCOMPARE(list->geometry().topLeft(), fieldBottomInPage() + QPoint(0, WordAutocompleteField::listGap));
    }

    // The line edit's direction follows the script of its text: Latin text is left to right and
    // Hebrew letters are right to left.
    void theFieldWritesInTheDirectionOfTheTypedScript() {
        Harness h;
        h.type(QStringLiteral("hello"));
        QCOMPARE(h.field->lineEdit()->layoutDirection(), Qt::LeftToRight);
        h.type(QString::fromUtf8("שלום"));
        QCOMPARE(h.field->lineEdit()->layoutDirection(), Qt::RightToLeft);
    }

    // Each suggestion stands at the side its script starts from, whatever the window's direction: Hebrew and
    // Arabic words at the right (also in a right-to-left window, where a plain "right" is read as the left), English
    // words at the left.
    void suggestionsStandWhereTheirScriptStarts_data() {
        QTest::addColumn<Qt::LayoutDirection>("window");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("atTheRight");
        const QStringList hebrew{QString::fromUtf8("כלב"), QString::fromUtf8("כלבלב")};
        QTest::newRow("Hebrew in a right-to-left window")
            << Qt::RightToLeft << QString::fromUtf8("כל") << hebrew << true;
        QTest::newRow("Arabic in a right-to-left window")
            << Qt::RightToLeft << QString::fromUtf8("قط")
            << QStringList{QString::fromUtf8("قطة"), QString::fromUtf8("قطار")} << true;
        QTest::newRow("English in a left-to-right window")
            << Qt::LeftToRight << QStringLiteral("ca") << QStringList{QStringLiteral("cat"), QStringLiteral("car")}
            << false;
        QTest::newRow("Hebrew in a left-to-right window")
            << Qt::LeftToRight << QString::fromUtf8("כל") << hebrew << true;
    }
    void suggestionsStandWhereTheirScriptStarts() {
        QFETCH(Qt::LayoutDirection, window);
        QFETCH(QString, typed);
        QFETCH(QStringList, words);
        QFETCH(bool, atTheRight);
        Harness h;
        // Layout direction set on the top window is inherited by its child widgets, including the
        // list.
        h.window.setLayoutDirection(window);
        for (const QString& word : words) h.catalog.hits[typed].append(hit(word));
        h.type(typed);
        QTRY_VERIFY(h.field->suggestionList());
        auto* list = qobject_cast<QListWidget*>(h.field->suggestionList());
        QVERIFY(list);
        // Grabs the drawn viewport once. For each row, clipped to the viewport, it averages the x
        // of the dark pixels (gray under 110) to find where the word's ink sits.
        const QImage drawn = list->viewport()->grab().toImage();
        for (int row = 0; row < list->count(); ++row) {
            const QRect item = list->visualItemRect(list->item(row)).intersected(list->viewport()->rect());
            // The dark ink of the word (the category dot is a light colour).
            qint64 sum = 0;
            qint64 count = 0;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.left(); x <= item.right(); ++x)
                    if (qGray(drawn.pixel(x, y)) < 110) {
                        sum += x;
                        ++count;
                    }
            QVERIFY2(count > 0, qPrintable(words.at(row)));
            // Take a row 300 wide centred at x 150. Ink averaging x 220 counts as right-aligned,
            // as Hebrew and Arabic rows require, and ink averaging x 60 counts as left-aligned, as
            // English rows require.
            const qint64 middle = sum / count;
            QVERIFY2(
                atTheRight ? middle > item.center().x() : middle < item.center().x(),
                qPrintable(
                    QStringLiteral("%1 drawn around x %2 of %3").arg(words.at(row)).arg(middle).arg(item.width())));
        }
    }
};

// Generates main, which creates the application and runs each private slot, feeding every test the
// rows of its _data slot.
QTEST_MAIN(TestWordAutocompleteField)
#include "test_word_autocomplete_field.moc"
