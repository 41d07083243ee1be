/*
 * Checks the nikud (Hebrew pointing) editor at two levels. The nikud helpers are tested alone:
 * parseLetters turns text into letter records, buildString joins them back, toggledMarks adds or
 * removes a mark, and layoutLines groups words into lines. The NikudEditor widget is then driven
 * through a Harness that taps letter cells and mark buttons found by object name. Harness records
 * every pointed text the editor reports, with nullopt meaning no pointing, and counts calls to the
 * optional play callback.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <numeric>

#include "presentation/board_edit/widgets/nikud_editor.h"

using namespace tovaka;

namespace {

// Hebrew letters and points by name, so the cases read.
const QString alef = QStringLiteral("\u05D0");
const QString bet = QStringLiteral("\u05D1");
const QString gimel = QStringLiteral("\u05D2");
const QString dalet = QStringLiteral("\u05D3");
const QString lamed = QStringLiteral("\u05DC");
const QString mem = QStringLiteral("\u05DD");  // final mem
const QString shin = QStringLiteral("\u05E9");
const QString vav = QStringLiteral("\u05D5");
const QString patah = QStringLiteral("\u05B7");
const QString qamats = QStringLiteral("\u05B8");
const QString holam = QStringLiteral("\u05B9");
const QString dagesh = QStringLiteral("\u05BC");
const QString shinDot = QStringLiteral("\u05C1");
const QString sinDot = QStringLiteral("\u05C2");
const QString etnahta = QStringLiteral("\u0591");  // a cantillation mark
// Geresh is punctuation, not a letter or a mark, so parsing drops it.
const QString geresh = QStringLiteral("\u05F3");

// Builds consecutive letters from alef, e.g. 3 gives alef, bet, gimel; the lengths used here (at
// most 5) stay within alef to he.
QString hebrewWord(int letters) {
    QString word;
    for (int i = 0; i < letters; ++i) word += QChar(0x05D0 + i);
    return word;
}

// The editor with every report it makes.
struct Harness {
    // The lambdas capture this, so a Harness must stay where it was built; without withPlay the
    // editor gets an empty std::function, which hides the play button.
    explicit Harness(const QString& word, std::optional<QString> pointed = std::nullopt, bool withPlay = false) {
        std::function<void()> play;
        if (withPlay) play = [this] { ++plays; };
        editor = std::make_unique<NikudEditor>(
            word, pointed, [this](const std::optional<QString>& text) { reports.append(text); }, play);
        editor->resize(480, 400);
    }

    // QVERIFY in this void helper returns only from the helper, so a failure marks the test failed
    // while the caller goes on.
    void show() {
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    NikudLetterCell* cell(int index) const {
        return editor->findChild<NikudLetterCell*>(QStringLiteral("nikud-letter-%1").arg(index));
    }
    // Mark buttons are named by the mark's code point in four uppercase hex digits, e.g. patah
    // U+05B7 gives "nikud-mark-05B7".
    NikudMarkButton* mark(const QString& point) const {
        const QString name =
            QStringLiteral("nikud-mark-") + QString::number(point.at(0).unicode(), 16).toUpper().rightJustified(4, '0');
        return editor->findChild<NikudMarkButton*>(name);
    }
    // Returns null when no such button exists, which playOnlyWhenGiven relies on.
    QAbstractButton* button(const char* name) const { return editor->findChild<QAbstractButton*>(name); }
    QList<NikudLetterCell*> cells() const { return editor->findChildren<NikudLetterCell*>(); }

    void tapLetter(int index) {
        QVERIFY(cell(index));
        QTest::mouseClick(cell(index), Qt::LeftButton);
    }
    void tapMark(const QString& point) {
        QVERIFY2(mark(point), qPrintable(point));
        QTest::mouseClick(mark(point), Qt::LeftButton);
    }

    // Held in a unique_ptr so each Harness owns and destroys its editor.
    std::unique_ptr<NikudEditor> editor;
    QList<std::optional<QString>> reports;
    int plays = 0;
};

}  // namespace

class TestNikudEditor : public QObject {
    Q_OBJECT

private slots:
    // One record per Hebrew letter with its marks, plus one per run of whitespace between words;
    // leading and trailing spaces, Latin, digits, punctuation and marks with no letter are
    // dropped.
    void parsingKeepsOnlyHebrewLettersAndTheirMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("built");
        QTest::addColumn<int>("records");
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("latin only") << "cat 12" << QString() << 0;
        QTest::newRow("pointed word") << shin + shinDot + qamats + lamed + vav + holam + mem
                                      << shin + shinDot + qamats + lamed + vav + holam + mem << 4;
        QTest::newRow("latin and digits between letters")
            << alef + "x7" + bet + patah + "!" + gimel << alef + bet + patah + gimel << 3;
        QTest::newRow("spaces: leading, runs and trailing")
            << "  " + alef + bet + " \t  " + gimel + dalet + "  " << alef + bet + " " + gimel + dalet << 5;
        // The qamats after geresh is dropped too, so a mark does not reach back past a dropped
        // sign to the letter before it.
        QTest::newRow("marks without a letter and geresh") << patah + alef + geresh + qamats << alef << 1;
        QTest::newRow("cantillation stays with its letter") << bet + etnahta + patah << bet + etnahta + patah << 1;
    }
    void parsingKeepsOnlyHebrewLettersAndTheirMarks() {
        QFETCH(QString, text);
        QFETCH(QString, built);
        QFETCH(int, records);
        const auto letters = nikud::parseLetters(text);
        QCOMPARE(int(letters.size()), records);
        QCOMPARE(nikud::buildString(letters), built);
    }

    // A vowel replaces another vowel but keeps dagesh, and the added mark goes last: qamats plus
    // dagesh, toggled with patah, gives dagesh plus patah.
    void togglingMarks_data() {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("result");
        QTest::newRow("vowel onto qamats and dagesh") << qamats + dagesh << patah << dagesh + patah;
        QTest::newRow("same vowel again removes it") << dagesh + patah << patah << dagesh;
        QTest::newRow("sin dot replaces shin dot") << shinDot + qamats << sinDot << qamats + sinDot;
        QTest::newRow("shin dot kept through a vowel") << shinDot + qamats << patah << shinDot + patah;
        // A vowel removes cantillation while dagesh keeps it, and removing a mark removes every
        // copy of it.
        QTest::newRow("vowel drops cantillation") << etnahta + qamats << patah << patah;
        QTest::newRow("dagesh keeps cantillation") << etnahta << dagesh << etnahta + dagesh;
        QTest::newRow("every occurrence removed") << dagesh + patah + dagesh << dagesh << patah;
    }
    void togglingMarks() {
        QFETCH(QString, marks);
        QFETCH(QString, mark);
        QFETCH(QString, result);
        QCOMPARE(nikud::toggledMarks(marks, mark.at(0)), result);
    }

    // In these rows words of up to three letters share a line, while a four or five letter word
    // stands on a line of its own, which also ends the line before it.
    void shortWordsShareALine_data() {
        QTest::addColumn<QList<int>>("wordLengths");
        QTest::addColumn<QList<QList<int>>>("lines");  // word lengths per line
        QTest::newRow("2 3 3") << QList<int>{2, 3, 3} << QList<QList<int>>{{2, 3, 3}};
        QTest::newRow("2 3 4 3") << QList<int>{2, 3, 4, 3} << QList<QList<int>>{{2, 3}, {4}, {3}};
        QTest::newRow("4 2") << QList<int>{4, 2} << QList<QList<int>>{{4}, {2}};
        QTest::newRow("one word") << QList<int>{5} << QList<QList<int>>{{5}};
    }
    void shortWordsShareALine() {
        QFETCH(QList<int>, wordLengths);
        QFETCH(QList<QList<int>>, lines);
        QStringList words;
        for (int length : wordLengths) words << hebrewWord(length);
        const auto laid = nikud::layoutLines(nikud::parseLetters(words.join(' ')));
        QList<QList<int>> shape;
        for (const auto& line : laid) {
            shape.append(QList<int>());
            for (const auto& word : line) shape.last().append(int(word.size()));
        }
        QCOMPARE(shape, lines);

        // The widget shows the same lines.
        Harness h(words.join(QStringLiteral("   ")));
        for (int l = 0; l < lines.size(); ++l) {
            auto* line = h.editor->findChild<QWidget*>(QStringLiteral("nikud-line-%1").arg(l));
            QVERIFY(line);
            QCOMPARE(int(line->findChildren<NikudLetterCell*>().size()),
                     std::accumulate(lines[l].begin(), lines[l].end(), 0));
        }
        // No line widget exists past the last expected one.
        QVERIFY(!h.editor->findChild<QWidget*>(QStringLiteral("nikud-line-%1").arg(lines.size())));
    }

    void aWordWithoutHebrewShowsTheHint_data() {
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("apple");
    }
    // With no Hebrew letter there are no cells, only the hint, and nothing is reported even after
    // pending events run.
    void aWordWithoutHebrewShowsTheHint() {
        QFETCH(QString, word);
        Harness h(word);
        h.show();
        QVERIFY(h.cells().isEmpty());
        auto* hint = h.editor->findChild<QLabel*>(QStringLiteral("nikud-hint"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("הקלידו מילה כדי להוסיף ניקוד"));
        QCoreApplication::processEvents();
        QVERIFY(h.reports.isEmpty());
    }

    // The Latin letters and digit are dropped from the cells, so the report built after pointing
    // bet holds only the Hebrew letters.
    void latinBetweenLettersNeverReachesTheReport() {
        Harness h(alef + "ab" + bet + "9");
        h.show();
        QCOMPARE(h.cells().size(), 2);
        h.tapLetter(1);
        h.tapMark(patah);
        QCOMPARE(h.reports, (QList<std::optional<QString>>{alef + bet + patah}));
    }

    // Leading and trailing spaces vanish and the four-space run is reported as a single space.
    void severalSpacesGiveOneGapInTheReport() {
        Harness h("  " + alef + bet + "    " + gimel + "  ");
        h.show();
        QCOMPARE(h.cells().size(), 3);
        h.tapLetter(0);
        h.tapMark(qamats);
        QCOMPARE(h.reports.last(), std::optional<QString>(alef + qamats + bet + " " + gimel));
    }

    // A pointed form whose letters match the word is shown as given, and since nothing changed no
    // report is made.
    void aPointedFormThatFitsShowsItsPoints() {
        const QString pointed = shin + shinDot + qamats + lamed + vav + holam + mem;
        Harness h(shin + lamed + vav + mem, pointed);
        h.show();
        QCOMPARE(h.cell(0)->shownText(), shin + shinDot + qamats);
        QCoreApplication::processEvents();
        QVERIFY(h.reports.isEmpty());
        QCOMPARE(h.editor->pointedText(), std::optional<QString>(pointed));
    }

    // A pointed form with other letters is dropped once the editor is shown, and the report of
    // nullopt is deferred, hence QTRY; each cell then shows a bare letter, and no second report
    // follows.
    void aPointedFormOfAnotherWordIsDroppedOnceShown() {
        Harness h(alef + bet, gimel + patah + dalet);
        QCoreApplication::processEvents();
        QVERIFY(h.reports.isEmpty());  // nothing before the editor is on screen
        h.show();
        QTRY_COMPARE(h.reports.size(), 1);
        QCOMPARE(h.reports.first(), std::nullopt);
        for (NikudLetterCell* cell : h.cells()) QCOMPARE(cell->shownText().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(h.reports.size(), 1);
    }

    // The shin and sin dot buttons exist only while a shin is selected; tapping the sin dot after
    // the shin dot replaces it, and the highlight follows.
    void shinAndSinDotsOnlyForShin() {
        Harness h(shin + bet);
        h.show();
        h.tapLetter(1);
        QVERIFY(h.mark(patah));
        QVERIFY(!h.mark(shinDot));
        QVERIFY(!h.mark(sinDot));
        h.tapLetter(0);
        QVERIFY(h.mark(shinDot) && h.mark(sinDot));
        QCOMPARE(h.mark(sinDot)->toolTip(), QStringLiteral("שִׂין (s)"));
        h.tapMark(shinDot);
        h.tapMark(sinDot);
        QCOMPARE(h.reports.last(), std::optional<QString>(shin + sinDot + bet));
        QVERIFY(h.mark(sinDot)->isHighlighted());
        QVERIFY(!h.mark(shinDot)->isHighlighted());
    }

    // The palette is shown only while a letter is selected, and selecting alone reports nothing.
    void tappingTheSelectedLetterDeselectsIt() {
        Harness h(alef + bet);
        h.show();
        auto* palette = h.editor->findChild<QWidget*>(QStringLiteral("nikud-palette"));
        QVERIFY(!palette->isVisible());
        h.tapLetter(0);
        QCOMPARE(h.editor->selectedIndex(), std::optional<int>(0));
        QVERIFY(h.cell(0)->isSelected());
        QVERIFY(palette->isVisible());
        h.tapLetter(0);
        QCOMPARE(h.editor->selectedIndex(), std::nullopt);
        QVERIFY(!palette->isVisible());
        QVERIFY(h.reports.isEmpty());
    }

    // Clear all is hidden until some letter has a mark; clear removes only the selected letter's
    // marks and keeps it selected, while clear all deselects and reports nullopt.
    void clearingOneLetterKeepsItSelectedAndClearAllDeselects() {
        Harness h(alef + bet);
        h.show();
        QVERIFY(!h.button("nikud-clear-all")->isVisible());
        h.tapLetter(0);
        h.tapMark(patah);
        h.tapLetter(1);
        h.tapMark(dagesh);
        QVERIFY(h.button("nikud-clear-all")->isVisible());

        QTest::mouseClick(h.button("nikud-clear"), Qt::LeftButton);
        QCOMPARE(h.editor->selectedIndex(), std::optional<int>(1));
        QCOMPARE(h.reports.last(), std::optional<QString>(alef + patah + bet));

        QTest::mouseClick(h.button("nikud-clear-all"), Qt::LeftButton);
        QCOMPARE(h.editor->selectedIndex(), std::nullopt);
        QCOMPARE(h.reports.last(), std::nullopt);
        QVERIFY(!h.button("nikud-clear-all")->isVisible());
    }

    // setInputs with the same word ignores a new pointed form and keeps the selection; a new word
    // resets the selection, takes the pointed form and reports it once on the next turn of the
    // event loop.
    void aNewWordStartsOverAndReportsOnce() {
        Harness h(alef + bet);
        h.show();
        h.tapLetter(0);
        h.tapMark(patah);
        h.reports.clear();

        // A new pointed form alone changes nothing.
        h.editor->setInputs(alef + bet, gimel + qamats);
        QCoreApplication::processEvents();
        QVERIFY(h.reports.isEmpty());
        QCOMPARE(h.editor->selectedIndex(), std::optional<int>(0));

        h.editor->setInputs(gimel + dalet, gimel + qamats + dalet);
        QCOMPARE(h.editor->selectedIndex(), std::nullopt);
        QVERIFY(h.reports.isEmpty());  // not before the next turn of the loop
        QTRY_COMPARE(h.reports.size(), 1);
        QCOMPARE(h.reports.first(), std::optional<QString>(gimel + qamats + dalet));
    }

    // The play button exists only when a play callback was given, and one click calls it once.
    void playOnlyWhenGiven() {
        Harness without(alef);
        without.show();
        QVERIFY(!without.button("nikud-play"));

        Harness with(alef, std::nullopt, true);
        with.show();
        QCOMPARE(with.button("nikud-play")->text(), QStringLiteral("השמעה"));
        QTest::mouseClick(with.button("nikud-play"), Qt::LeftButton);
        QCOMPARE(with.plays, 1);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestNikudEditor)
#include "test_nikud_editor.moc"
