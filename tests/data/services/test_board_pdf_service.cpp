/*
 * Exercises a board PDF service by exporting boards to PDF bytes or printing them, then reading
 * the result back with the poppler command-line tools and checking it against the layout that
 * layoutBoardPdf computes for the same board, tiles and picture sizes. pdftotext gives word boxes,
 * pdftoppm gives rendered pixels and pdffonts lists embedded fonts. Each test builds its own
 * Setup, which wires a picture fixture, font assets, a neutral language and a fake printer into
 * the service. Tests whose tool is not on the path skip. Pixel checks rely on rendering at kDpi,
 * so a layout box in points addresses image pixels directly.
 */
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "core/utils/neutral_text_language.h"
#include "data/services/board_pdf_exception.h"
#include "data/services/board_pdf_fonts.h"
#include "data/services/board_pdf_layout.h"
#include "data/services/board_pdf_service.h"
#include "platform/qt_printer.h"
#include "support/animated_webp.h"
#include "support/await_task.h"
#include "support/fake_printer.h"
#include "support/tile_picture_fixture.h"

// These declarations let TileEntity and the exception reason serve as QTest data columns read back
// with QFETCH.
Q_DECLARE_METATYPE(tovaka::TileEntity)
Q_DECLARE_METATYPE(tovaka::BoardPdfException::Reason)

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Because of this value, layout rectangles in page points index rendered images with no scaling,
// and A4 landscape renders about 842 by 595 pixels.
constexpr int kDpi = 72;  // one pixel per point

// Reads a font from the source tree named by TOVAKA_SOURCE_DIR; an unset variable or an unreadable
// file yields an empty byte array rather than an error.
QByteArray fontFile(const QString& name) {
    QFile file(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Installs all three fonts under the keys the service looks up; refusals calls it again to put
// fonts back after removing one.
void addFonts(MemoryAssetBundle& assets) {
    assets.insert(BoardPdfFonts::boldTextKey(), fontFile(QStringLiteral("Heebo-Bold.ttf")));
    assets.insert(BoardPdfFonts::regularTextKey(), fontFile(QStringLiteral("Heebo-Regular.ttf")));
    assets.insert(BoardPdfFonts::arabicKey(), fontFile(QStringLiteral("NotoSansArabic-Regular.ttf")));
}

// visible and core default to 0, as most tests need only a plain grid; id and timestamps are fixed
// so every board built here is the same entity apart from its shape and name.
BoardEntity board(const QString& name, int columns, int rows, int visible = 0, int core = 0) {
    return BoardEntity{.id = QStringLiteral("board"),
                       .name = name,
                       .gridColumns = columns,
                       .gridRows = rows,
                       .visibleColumns = visible,
                       .corePackColumns = core,
                       .createdAt = Timestamp(),
                       .updatedAt = Timestamp()};
}

// Every tile is a noun with a custom image source, black text and a border the colour of its
// background, so a border never shows as a separate colour in fill checks; span is the column
// span.
TileEntity tile(const QString& id, const QString& word, int column, int row, const QString& background, int span = 1) {
    return TileEntity{.id = id,
                      .boardId = QStringLiteral("board"),
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::custom,
                      .backgroundColor = background,
                      .textColor = QStringLiteral("#000000"),
                      .borderColor = background,
                      .gridColumn = column,
                      .gridRow = row,
                      .gridColumnSpan = span,
                      .createdAt = Timestamp(),
                      .updatedAt = Timestamp()};
}

// Compares only red, green and blue within the tolerance, ignoring alpha; e.g. #FFE082 against
// #F9E585 passes at 8, since no channel differs by more than 6.
bool close(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Hex form of a colour, appended to failure messages so a wrong pixel shows what was found.
QByteArray describe(QColor color) { return color.name().toLatin1(); }

// int() truncates the point and clamping pulls any point past an edge onto the nearest edge pixel,
// so a box touching the page border never reads out of range.
QColor pixelAt(const QImage& image, QPointF point) {
    return image.pixelColor(std::clamp(int(point.x()), 0, image.width() - 1),
                            std::clamp(int(point.y()), 0, image.height() - 1));
}

// Pixels inside `rect` (page points at kDpi) darker than mid grey: the labels' black ink.
int inkIn(const QImage& image, const QRectF& rect) {
    int ink = 0;
    // toAlignedRect rounds outward to whole pixels, and the intersection keeps the loop inside the
    // image when a box reaches past it.
    const QRect pixels = rect.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++ink;
    return ink;
}

// The columns of `rect` holding ink: [first, last], or (-1, -1).
std::pair<int, int> inkColumns(const QImage& image, const QRect& rect) {
    int first = -1;
    int last = -1;
    // Unlike inkIn, this takes a pixel rectangle already aligned by the caller.
    const QRect pixels = rect.intersected(image.rect());
    // Scans column by column and stops a column at its first dark pixel, since one is enough to
    // mark it; e.g. ink in columns 12 to 30 gives (12, 30), and width callers compute 30 - 12 + 1
    // = 19.
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 96) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// program stays empty when the tool is not on the path, and exitCode stays -1 when the tool was
// not run or did not exit normally, so callers test exitCode != 0 for both.
struct PopplerTool {
    QString program;
    QString output;
    int exitCode = -1;
};

// Looks the tool up with findExecutable, waits up to two minutes and keeps only standard output; a
// crash reports -1 instead of its exit code.
PopplerTool runTool(const QString& name, const QStringList& arguments) {
    PopplerTool tool{QStandardPaths::findExecutable(name), {}, -1};
    if (tool.program.isEmpty()) return tool;
    QProcess process;
    process.start(tool.program, arguments);
    process.waitForFinished(120000);
    tool.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    tool.output = QString::fromUtf8(process.readAllStandardOutput());
    return tool;
}

// One word of a PDF page as pdftotext finds it, in page points, y from the top.
struct PdfWord {
    QString text;
    QRectF box;
};

// size is the page's width and height in points as pdftotext reports them.
struct PdfPageText {
    QSizeF size;
    QList<PdfWord> words;
};

// The words of every page of the PDF at `path`; empty when pdftotext failed.
QList<PdfPageText> pdfWords(const QString& path) {
    // With -bbox and "-" as the output file, pdftotext writes to standard output a document of
    // page elements carrying width and height and word elements carrying xMin, yMin, xMax and
    // yMax.
    const PopplerTool tool = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfPageText> pages;
    if (tool.exitCode != 0) return pages;
    QXmlStreamReader xml(tool.output);
    while (!xml.atEnd()) {
        // Only opening tags carry data here; text and closing tags are passed over.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const auto number = [&a](const char* name) { return a.value(QLatin1String(name)).toDouble(); };
        if (xml.name() == QLatin1String("page")) {
            pages.append(PdfPageText{QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            // readElementText consumes the word's text and its closing tag, leaving the reader at
            // the next element.
            pages.last().words.append(PdfWord{xml.readElementText(), box});
        }
    }
    return pages;
}

// The words of a page inside `box`, in the order they stand: lines from the top, each from the left, run together
// without blanks. Right-to-left words come out as their glyphs stand, so only texts read the same way compare.
QString textIn(const PdfPageText& page, const QRectF& box) {
    QList<PdfWord> inside;
    for (const PdfWord& word : page.words) {
        // A word belongs to the box when its centre lies inside, so a word that pokes slightly
        // past an edge still counts for the tile it mostly sits in.
        if (box.contains(word.box.center())) inside.append(word);
    }
    // Ordering by top first lets lines be formed in one pass below.
    std::sort(inside.begin(), inside.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.top() < b.box.top(); });
    QList<QList<PdfWord>> lines;
    for (const PdfWord& word : inside) {
        // A word starts a new line when its top lies more than half its own height below the first
        // word of the current line; with that word at top 100 and a 12 point word, a top of 105
        // joins the line and 107 starts another.
        if (lines.isEmpty() || word.box.top() > lines.last().first().box.top() + word.box.height() / 2)
            lines.append(QList<PdfWord>());
        lines.last().append(word);
    }
    QString text;
    // Each line is then ordered left to right and its words concatenated, so a label wrapped onto
    // more lines reads the same as on one line, while a label that lost letters does not.
    for (QList<PdfWord>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.box.left() < b.box.left(); });
        for (const PdfWord& word : line) text += word.text;
    }
    return text;
}

// Stands in for the print dialog passed to QtPrinter; it only points the printer at a PDF file,
// and its true result goes with the printed case expecting a savedToFile outcome naming that file.
QCoro::Task<bool> printToPdfFile(QString path, QPrinter& printer) {
    // What the dialog does when the user picks "print to file" and names one.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    co_return true;
}

}  // namespace

// Each slot writes its PDFs and rendered pages into dir_ under names unique to the test and data
// row, so files of one case never feed another.
class TestBoardPdfService : public QObject {
    Q_OBJECT

    struct Setup {
        TilePictureFixture fixture;
        NeutralTextLanguage neutral;
        FakePrinter printer;
        std::unique_ptr<BoardPdfService> service;

        // Fonts go into the assets before the service is built, so every Setup starts with all
        // three fonts present.
        Setup() {
            addFonts(fixture.assets);
            service = std::make_unique<BoardPdfService>(fixture.assets, *fixture.idMap, *fixture.media,
                                                        fixture.categoryColors, neutral, printer);
        }
        // Blocks on the fixture's resolver to get the current catalog resolver the service needs
        // for catalog and poster pictures.
        std::shared_ptr<const CatalogImageResolver> resolver() { return awaitTask(fixture.resolver->current()); }
    };

    // Removed with its contents when the test object goes away, after every slot has run.
    QTemporaryDir dir_;

    // A failed open writes nothing yet still returns the path, so the later poppler run fails and
    // the test sees empty pages.
    QString writePdf(const QByteArray& bytes, const QString& name) {
        const QString path = dir_.filePath(name + QStringLiteral(".pdf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        return path;
    }

    // Every page of the PDF as pdftoppm draws it; empty when pdftoppm failed.
    QList<QImage> renderPages(const QString& pdf) {
        // Dropping ".pdf" gives the prefix pdftoppm writes its pages under, as prefix-N.png beside
        // the PDF.
        const QString prefix = pdf.chopped(4);
        const PopplerTool tool = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi),
                                                                      QStringLiteral("-png"), pdf, prefix});
        QList<QImage> pages;
        if (tool.exitCode != 0) return pages;
        const QFileInfo info(prefix);
        // Files are gathered by the prefix pattern in name order; with the one or two pages drawn
        // here, name order is page order.
        const QStringList files =
            QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
        for (const QString& file : files) pages.append(QImage(info.absolutePath() + QLatin1Char('/') + file));
        return pages;
    }

    // A Hebrew board of 8 columns, 4 visible, one core column; (0, 2) and (3, 2) stay empty.
    static QList<TileEntity> hebrewTiles() {
        return {
            tile("me", "אני", 0, 0, "#FFE082"),         tile("want", "רוצה", 0, 1, "#A5D6A7"),
            tile("hello-ar", "مرحبا", 1, 0, "#90CAF9"), tile("peace", "שלום", 2, 1, "#F48FB1"),
            tile("wide", "", 3, 0, "#CE93D8", 2),       tile("house", "בית", 5, 2, "#FFAB91"),
            tile("end", "סוף", 7, 0, "#B0BEC5"),
        };
    }

private slots:
    // Every later test writes into dir_, so nothing can run without it.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Long words and link tiles of every script, with a picture above the word and without, exported and printed
    // to a file through the print dialog's printer: every label stands whole inside its tile, as the same label
    // reads on a tile with room to spare, on an A4 landscape page.
    void labelsArePrintedWhole_data() {
        QTest::addColumn<QString>("boardName");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("printed");
        const QStringList english{QStringLiteral("Food and drink"), QStringLiteral("Good morning everyone here"),
                                  QStringLiteral("Supercalifragilisticexpialidocious"), QStringLiteral("Yes")};
        const QStringList hebrew{QStringLiteral("אוכל ושתייה"), QStringLiteral("בוקר טוב לכולם כאן"),
                                 QStringLiteral("תקשורתתומכתוחליפיתלכולםבביתובגן"), QStringLiteral("כן")};
        const QStringList arabic{QStringLiteral("طعام وشراب"), QStringLiteral("صباح الخير للجميع هنا"),
                                 QStringLiteral("مستشفىالأطفالالجديدةفيالمدينة"), QStringLiteral("نعم")};
        for (const bool printed : {false, true}) {
            const char* how = printed ? "printed to a file" : "exported";
            QTest::addRow("english, %s", how) << QStringLiteral("Food") << english << printed;
            QTest::addRow("hebrew, %s", how) << QStringLiteral("אוכל") << hebrew << printed;
            QTest::addRow("arabic, %s", how) << QStringLiteral("طعام") << arabic << printed;
        }
    }
    void labelsArePrintedWhole() {
        QFETCH(QString, boardName);
        QFETCH(QStringList, words);
        QFETCH(bool, printed);
        // The check reads the page's text, so without pdftotext the test skips.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils, installed by scripts/setup) is missing: the page text cannot be read");
        Setup setup;
        // One 40 by 40 picture serves every tile of the first row; its size is repeated below for
        // the layout.
        const QByteArray picture = solidPicture(QColor(0x1565C0), QSize(40, 40));
        const QString picturePath = setup.fixture.writeMediaFile(QStringLiteral("media/images/p.png"), picture);
        // Each word in the first two rows, above a picture and alone, the first word on link tiles (folders); the
        // third row holds the first three words across two columns each.
        QList<TileEntity> tiles;
        // Rows 0 and 1 put the four words in columns 0 to 3, row 0 with the picture; row 2 puts
        // the first three words at columns 0, 2 and 4 spanning two each, filling all six columns,
        // so the board holds 4 + 4 + 3 = 11 tiles.
        for (int row = 0; row < 3; ++row) {
            for (int index = 0; index < (row == 2 ? 3 : words.size()); ++index) {
                TileEntity t = tile(QStringLiteral("w%1-r%2").arg(index).arg(row), words[index],
                                    row == 2 ? index * 2 : index, row, QStringLiteral("#FFE082"), row == 2 ? 2 : 1);
                if (row == 0) t.imagePath = picturePath;
                // The first word of each row becomes a folder that navigates elsewhere, so link
                // tiles are checked in every row.
                if (index == 0) {
                    t.tileAction = TileAction::navigate;
                    t.actionTarget = QStringLiteral("other-board");
                    t.tileShape = TileShape::folder;
                }
                tiles.append(t);
            }
        }
        const BoardEntity b = board(boardName, 6, 4);
        // Runs of anything but lower-case letters become one dash, so "hebrew, printed to a file"
        // gives the file tag "hebrew-printed-to-a-file".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");

        QString path = dir_.filePath(QStringLiteral("whole-%1.pdf").arg(tag));
        if (printed) {
            // The printed case builds its own service over a QtPrinter whose dialog step saves to
            // path, rather than the Setup's fake printer.
            QtPrinter printer([path](QPrinter& target) { return printToPdfFile(path, target); });
            BoardPdfService service(setup.fixture.assets, *setup.fixture.idMap, *setup.fixture.media,
                                    setup.fixture.categoryColors, setup.neutral, printer);
            const PrintResult result = awaitTask(service.printBoard(b, tiles, setup.resolver(), 1.0));
            QCOMPARE(int(result.outcome), int(PrintResult::Outcome::savedToFile));
            QCOMPARE(result.file, path);
        } else {
            path = writePdf(awaitTask(setup.service->generateBoardPdf(b, tiles, setup.resolver(), 1.0)),
                            QStringLiteral("whole-%1").arg(tag));
        }
        const QList<PdfPageText> pages = pdfWords(path);
        QCOMPARE(pages.size(), 1);
        const PdfPageText& page = pages[0];
        // A4 landscape, the board upright on it: the layout's boxes are the page's.
        QVERIFY2(std::abs(page.size.width() - 841.89) < 1 && std::abs(page.size.height() - 595.28) < 1,
                 QByteArray::number(page.size.width()) + " x " + QByteArray::number(page.size.height()));

        // Only tiles that carry a picture get its 40 by 40 size, matching the pictures the service
        // received, so the layout computed here is laid out from the same input.
        QHash<QString, QSizeF> pictureSizes;
        for (const TileEntity& t : tiles) {
            if (!t.imagePath.isEmpty()) pictureSizes.insert(t.id, QSizeF(40, 40));
        }
        const BoardPdfLayout layout = layoutBoardPdf(b, tiles, pictureSizes, 1.0, setup.neutral);
        // Every tile must fit on the single page, or placements below would miss some.
        QCOMPARE(layout.pages[0].tiles.size(), tiles.size());

        // Each label as it reads on a tile with room to spare.
        QHash<QString, QString> whole;
        // Reference texts: each word alone on a 1 by 1 board with no resolver, read back through
        // the same textIn, so right-to-left glyph order cancels out of the comparison below.
        for (int index = 0; index < words.size(); ++index) {
            const BoardEntity roomy = board(boardName, 1, 1);
            const QList<TileEntity> alone{tile(QStringLiteral("alone"), words[index], 0, 0, "#FFFFFF")};
            const QString alonePath = writePdf(awaitTask(setup.service->generateBoardPdf(roomy, alone, nullptr, 1.0)),
                                               QStringLiteral("alone-%1-%2").arg(tag).arg(index));
            const QList<PdfPageText> alonePages = pdfWords(alonePath);
            QCOMPARE(alonePages.size(), 1);
            const QRectF box = layoutBoardPdf(roomy, alone, {}, 1.0, setup.neutral).pages[0].tiles[0].box;
            whole.insert(words[index], textIn(alonePages[0], box));
            QVERIFY(!whole.value(words[index]).isEmpty());
        }

        for (const BoardPdfTilePlacement& placement : layout.pages[0].tiles) {
            const TileEntity& t = layout.tiles[placement.tileIndex];
            // A tile whose text was cut, elided or pushed out of its box reads differently from
            // its reference and fails here.
            QCOMPARE(textIn(page, placement.box), whole.value(t.wordHebrew));
        }
        // No word stands across a tile's edge, or outside every tile.
        for (const PdfWord& word : page.words) {
            const auto home = std::find_if(
                layout.pages[0].tiles.cbegin(), layout.pages[0].tiles.cend(),
                [&word](const BoardPdfTilePlacement& placement) { return placement.box.contains(word.box.center()); });
            // A word whose centre lies in no tile fails with its text as the message.
            QVERIFY2(home != layout.pages[0].tiles.cend(), qPrintable(word.text));
            // Half a point of slack on each side absorbs rounding in pdftotext's boxes.
            const QRectF allowed = home->box.adjusted(-0.5, -0.5, 0.5, 0.5);
            // Corners, not the box: a mark alone has an empty box, which no rectangle "contains".
            QVERIFY2(allowed.contains(word.box.topLeft()) && allowed.contains(word.box.bottomRight()),
                     qPrintable(QStringLiteral("%1 at %2..%3 in a tile at %4..%5")
                                    .arg(word.text)
                                    .arg(word.box.left())
                                    .arg(word.box.right())
                                    .arg(home->box.left())
                                    .arg(home->box.right())));
        }
    }

    void hebrewBoardRendersOnTwoPages() {
        Setup setup;
        QList<TileEntity> tiles = hebrewTiles();
        // Only index 5, the house, gets a picture, so one tile exercises the picture branch below
        // and the rest the word-only branch.
        tiles[5].imagePath = setup.fixture.writeMediaFile(QStringLiteral("media/images/house.png"),
                                                          solidPicture(QColor(0x1565C0), QSize(40, 40)));
        // 8 columns, 3 rows, 4 visible and 1 core column.
        const BoardEntity hebrew = board(QStringLiteral("לוח בית"), 8, 3, 4, 1);
        const QByteArray pdf = awaitTask(setup.service->generateBoardPdf(hebrew, tiles, setup.resolver(), 1.0));
        // Checked before the pdftoppm skip, so even a machine without it verifies that bytes of a
        // PDF came back.
        QVERIFY(pdf.startsWith("%PDF-"));

        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) QSKIP("pdftoppm is not installed");
        const QList<QImage> pages = renderPages(writePdf(pdf, QStringLiteral("hebrew")));
        QCOMPARE(pages.size(), 2);
        for (const QImage& page : pages) {
            // A4 landscape at one pixel per point.
            QVERIFY2(std::abs(page.width() - 842) <= 1 && std::abs(page.height() - 595) <= 1,
                     QByteArray::number(page.width()) + "x" + QByteArray::number(page.height()));
        }

        QHash<QString, QSizeF> pictures{{QStringLiteral("house"), QSizeF(40, 40)}};
        const BoardPdfLayout layout = layoutBoardPdf(hebrew, tiles, pictures, 1.0, setup.neutral);
        // Placements are mirrored for right-to-left, which the checks on column 0's position below
        // depend on.
        QCOMPARE(layout.direction, Qt::RightToLeft);
        int drawn = 0;
        for (int index = 0; index < 2; ++index) {
            const QImage& page = pages[index];
            for (const BoardPdfTilePlacement& placement : layout.pages[index].tiles) {
                const TileEntity& t = layout.tiles[placement.tileIndex];
                ++drawn;
                // The tile's fill, in a corner clear of its content.
                const QPointF below(placement.box.left() + 10, placement.box.bottom() - 10);
                QVERIFY2(close(pixelAt(page, below), QColor(*t.backgroundColor)),
                         t.id.toLatin1() + " " + describe(pixelAt(page, below)));
                if (!t.wordHebrew.isEmpty()) {
                    QVERIFY(!placement.labelBox.isNull());
                    // More than 30 dark pixels inside the label box means the word was actually
                    // drawn there.
                    QVERIFY2(inkIn(page, placement.labelBox) > 30, t.id.toLatin1());
                }
                if (!placement.pictureArea.isNull()) {
                    // The centre of the picture rectangle must show the picture's blue.
                    QVERIFY2(close(pixelAt(page, placement.pictureRect.center()), QColor(0x1565C0)),
                             describe(pixelAt(page, placement.pictureRect.center())));
                } else {
                    // No stray ink under a word alone.
                    const QRectF bottom(placement.box.left() + 10, placement.box.bottom() - 12,
                                        placement.box.width() - 20, 8);
                    QCOMPARE(inkIn(page, bottom), 0);
                }
            }
        }
        // Seven tiles give eight placements because the wide tile is drawn on both pages.
        QCOMPARE(drawn, 8);  // the wide tile on both pages

        // Column 0 is at the right edge of the first page; the core band's fill shows in its empty cell there
        // and nowhere on the left or on the second page.
        const BoardPdfTilePlacement& me = layout.pages[0].tiles[0];
        QCOMPARE(layout.tiles[me.tileIndex].id, QStringLiteral("me"));
        // Left beyond 600 on an 842 point wide page places column 0 in the right-hand part, as
        // right-to-left requires.
        QVERIFY(me.box.left() > 600);
        QVERIFY2(close(pixelAt(pages[0], QPointF(me.box.right() - 5, me.box.top() + 5)), QColor(0xFFE082)),
                 describe(pixelAt(pages[0], QPointF(me.box.right() - 5, me.box.top() + 5))));
        // Middle of row 2, which assumes a 4 point gap between rows: with contentArea top 50 and
        // cellHeight 150 this is 50 + 2 × 154 + 75 = 433.
        const qreal emptyRowY = layout.contentArea.top() + 2 * (layout.cellHeight + 4) + layout.cellHeight / 2;
        const QPointF rightCell(me.box.center().x(), emptyRowY);
        const QPointF leftCell(layout.contentArea.left() + layout.pages[0].cellWidth / 2, emptyRowY);
        // The core column's empty cell shows the band grey at a tight tolerance of 3, while the
        // leftmost cell of that row shows white paper.
        QVERIFY2(close(pixelAt(pages[0], rightCell), QColor(0xE8E8E8), 3), describe(pixelAt(pages[0], rightCell)));
        QVERIFY2(close(pixelAt(pages[0], leftCell), Qt::white, 3), describe(pixelAt(pages[0], leftCell)));
        QVERIFY(close(pixelAt(pages[1], rightCell), Qt::white, 3));
        // Between the core tiles the band shows through the gap, between other tiles the paper.
        const qreal gapY = me.box.bottom() + 2;
        QVERIFY(close(pixelAt(pages[0], QPointF(me.box.center().x(), gapY)), QColor(0xE8E8E8), 3));
        QVERIFY(close(pixelAt(pages[0], QPointF(leftCell.x(), gapY)), Qt::white, 3));
        // Nothing outside the margins.
        QVERIFY(close(pixelAt(pages[0], QPointF(10, 300)), Qt::white, 1));
        QVERIFY(close(pixelAt(pages[0], QPointF(832, 300)), Qt::white, 1));
    }

    // The Arabic word is drawn in its joined forms: far narrower than the same letters kept apart by joiners.
    void labelsAreShaped_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("unshaped");
        QTest::newRow("arabic joined") << QStringLiteral("بببببب")
                                       << QStringLiteral("ب\u200Cب\u200Cب\u200Cب\u200Cب\u200Cب");
        QTest::newRow("arabic word") << QStringLiteral("سلسبيل")
                                     << QStringLiteral("س\u200Cل\u200Cس\u200Cب\u200Cي\u200Cل");
    }
    void labelsAreShaped() {
        QFETCH(QString, word);
        QFETCH(QString, unshaped);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) QSKIP("pdftoppm is not installed");
        Setup setup;
        const BoardEntity b = board(QStringLiteral("لوح"), 2, 2);
        const QList<TileEntity> tiles{tile("a", word, 0, 0, "#FFFFFF"), tile("b", unshaped, 1, 0, "#FFFFFF")};
        const QByteArray pdf = awaitTask(setup.service->generateBoardPdf(b, tiles, nullptr, 1.0));
        const QList<QImage> pages = renderPages(writePdf(
            pdf, QStringLiteral("shaped-%1").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        QCOMPARE(pages.size(), 1);
        const BoardPdfLayout layout = layoutBoardPdf(b, tiles, {}, 1.0, setup.neutral);
        const auto widthOf = [&](int index) {
            // The width is the span of dark columns inside each label box, or 0 when there is no
            // ink.
            const auto [first, last] = inkColumns(pages[0], layout.pages[0].tiles[index].labelBox.toAlignedRect());
            return first < 0 ? 0 : last - first + 1;
        };
        const int shaped = widthOf(0);
        const int apart = widthOf(1);
        // With shaped ink 40 pixels wide, the separated letters must exceed 50.
        QVERIFY2(shaped > 10 && apart > shaped * 1.25, QByteArray::number(shaped) + " vs " + QByteArray::number(apart));
    }

    // Only qof reaches below the line: read right to left, the word's first letter is the rightmost ink.
    void hebrewReadsRightToLeft_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("descenderRight");
        QTest::newRow("qof first") << QStringLiteral("קאאא") << true;
        QTest::newRow("qof last") << QStringLiteral("אאאק") << false;
    }
    void hebrewReadsRightToLeft() {
        QFETCH(QString, word);
        QFETCH(bool, descenderRight);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) QSKIP("pdftoppm is not installed");
        Setup setup;
        const BoardEntity b = board(QStringLiteral("לוח"), 1, 1);
        const QList<TileEntity> tiles{tile("t", word, 0, 0, "#FFFFFF")};
        const QByteArray pdf = awaitTask(setup.service->generateBoardPdf(b, tiles, nullptr, 1.0));
        const QList<QImage> pages = renderPages(writePdf(pdf, QStringLiteral("hebrew-order-%1").arg(descenderRight)));
        QCOMPARE(pages.size(), 1);
        const QImage& page = pages[0];
        const QRect label = layoutBoardPdf(b, tiles, {}, 1.0, setup.neutral).pages[0].tiles[0].labelBox.toAlignedRect();
        const auto [first, last] = inkColumns(page, label);
        QVERIFY(first >= 0);
        int lowest = -1;
        // Finds the lowest dark row inside the ink's columns, which for this word is the bottom of
        // the descender.
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = first; x <= last; ++x)
                if (qGray(page.pixel(x, y)) < 96) lowest = y;
        // The bottom rows of ink belong to the descender alone.
        qreal sum = 0;
        int count = 0;
        // The last three rows of ink are averaged by x, and the side of the ink's midpoint they
        // fall on says which end of the word holds the descender: first 100 and last 160 give
        // midpoint 130, and an average of 155 lies to the right.
        for (int y = lowest - 2; y <= lowest; ++y) {
            for (int x = first; x <= last; ++x) {
                if (qGray(page.pixel(x, y)) >= 96) continue;
                sum += x;
                ++count;
            }
        }
        QVERIFY(count > 0);
        QCOMPARE(sum / count > (first + last) / 2.0, descenderRight);
    }

    // When the bold text font is absent, the regular one must be embedded in its place.
    void fontsAreEmbedded_data() {
        QTest::addColumn<bool>("withBold");
        QTest::addColumn<QString>("textFont");
        QTest::newRow("bold") << true << "Heebo-Bold";
        QTest::newRow("bold missing: regular") << false << "Heebo-Regular";
    }
    void fontsAreEmbedded() {
        QFETCH(bool, withBold);
        QFETCH(QString, textFont);
        Setup setup;
        if (!withBold) {
            // The bold key is taken out and a fresh service is built over the changed assets.
            setup.fixture.assets.remove(BoardPdfFonts::boldTextKey());
            setup.service =
                std::make_unique<BoardPdfService>(setup.fixture.assets, *setup.fixture.idMap, *setup.fixture.media,
                                                  setup.fixture.categoryColors, setup.neutral, setup.printer);
        }
        const QList<TileEntity> tiles{tile("he", "שלום", 0, 0, "#FFFFFF"), tile("ar", "مرحبا", 1, 0, "#FFFFFF")};
        const QByteArray pdf =
            awaitTask(setup.service->generateBoardPdf(board(QStringLiteral("לוח"), 2, 1), tiles, nullptr, 1.0));
        const QString path = writePdf(pdf, QStringLiteral("fonts-%1").arg(withBold));
        const PopplerTool fonts = runTool(QStringLiteral("pdffonts"), {path});
        if (fonts.program.isEmpty()) QSKIP("pdffonts is not installed");
        QCOMPARE(fonts.exitCode, 0);
        // pdffonts prints a header, a dashed rule and one line per font; only lines of at least
        // seven fields are matched.
        const QStringList lines = fonts.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto embedded = [&](const QString& name) {
            for (const QString& line : lines) {
                const QStringList fields = line.simplified().split(QLatin1Char(' '));
                // name type encoding emb sub uni object ID: "emb" is the fourth field from the end but three.
                if (fields.size() >= 7 && fields.first().endsWith(name)) return fields[fields.size() - 5] == "yes";
            }
            return false;
        };
        QVERIFY2(embedded(textFont), qPrintable(fonts.output));
        QVERIFY2(embedded(QStringLiteral("NotoSansArabic-Regular")), qPrintable(fonts.output));
        // Without bold there must be no bold font at all, not merely an unembedded one.
        if (!withBold) QVERIFY(!fonts.output.contains(QStringLiteral("Heebo-Bold")));
        QVERIFY(!fonts.output.contains(QStringLiteral("NotoSansArabic-Bold")));
    }

    // Font rows replace a font with bytes that are no font and keep a 4 by 4 grid; grid rows keep
    // every font and give zero columns or zero rows.
    void refusals_data() {
        QTest::addColumn<QString>("missingFont");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<BoardPdfException::Reason>("reason");
        QTest::newRow("regular text font missing")
            << BoardPdfFonts::regularTextKey() << 4 << 4 << BoardPdfException::Reason::missingTextFont;
        QTest::newRow("arabic font missing")
            << BoardPdfFonts::arabicKey() << 4 << 4 << BoardPdfException::Reason::missingArabicFont;
        QTest::newRow("no columns") << QString() << 0 << 4 << BoardPdfException::Reason::emptyGrid;
        QTest::newRow("no rows") << QString() << 4 << 0 << BoardPdfException::Reason::emptyGrid;
    }
    void refusals() {
        QFETCH(QString, missingFont);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(BoardPdfException::Reason, reason);
        Setup setup;
        // An empty missingFont leaves the assets as Setup made them, so only the empty grid can
        // cause the refusal.
        if (!missingFont.isEmpty()) setup.fixture.assets.insert(missingFont, "not a font");
        const BoardEntity b = board(QStringLiteral("לוח"), columns, rows);
        const QList<TileEntity> tiles{tile("t", "שלום", 0, 0, "#FFFFFF")};
        // Printing and exporting must refuse with the same reason.
        for (const bool printing : {false, true}) {
            try {
                if (printing)
                    awaitTask(setup.service->printBoard(b, tiles, nullptr, 1.0));
                else
                    awaitTask(setup.service->generateBoardPdf(b, tiles, nullptr, 1.0));
                QFAIL("not refused");
            } catch (const BoardPdfException& error) {
                QCOMPARE(error.reason(), reason);
            }
        }
        // Refused before the print dialog would open.
        QVERIFY(setup.printer.jobNames.isEmpty());
        if (!missingFont.isEmpty()) {
            // Removing the key outright is refused as well, like a key that holds no font.
            setup.fixture.assets.remove(missingFont);
            QVERIFY_THROWS_EXCEPTION(BoardPdfException,
                                     awaitTask(setup.service->generateBoardPdf(b, tiles, nullptr, 1.0)));
            // Once the font is there again the next export works.
            addFonts(setup.fixture.assets);
            QVERIFY(awaitTask(setup.service->generateBoardPdf(b, tiles, nullptr, 1.0)).startsWith("%PDF-"));
        }
    }

    // The colour column is what pixel (0, 0) of the prepared picture must show; an invalid colour
    // means the tile must be left out of the result.
    void pictures_data() {
        QTest::addColumn<TileEntity>("tile");
        QTest::addColumn<QColor>("color");  // invalid: no picture
        const auto with = [](ImageSource source, const QString& path, std::optional<int> arasaac = {},
                             std::optional<int> own = {}) {
            TileEntity t = tile("t", "x", 0, 0, "#FFFFFF");
            t.imageSource = source;
            t.imagePath = path;
            t.arasaacId = arasaac;
            t.tovakaId = own;
            return t;
        };
        QTest::newRow("file") << with(ImageSource::custom, "media/images/red.png") << QColor(Qt::red);
        QTest::newRow("file, backslashes")
            << with(ImageSource::aiGenerated, "media\\images\\red.png") << QColor(Qt::red);
        QTest::newRow("missing file") << with(ImageSource::custom, "media/images/none.png") << QColor();
        QTest::newRow("not a picture") << with(ImageSource::custom, "media/images/text.png") << QColor();
        QTest::newRow("outside the media root") << with(ImageSource::custom, "../outside.png") << QColor();
        QTest::newRow("absolute path") << with(ImageSource::custom, "/etc/passwd") << QColor();
        QTest::newRow("web reference") << with(ImageSource::custom, "https://example.com/a.png") << QColor();
        QTest::newRow("no path") << with(ImageSource::custom, "") << QColor();
        QTest::newRow("web image downloaded") << with(ImageSource::pixabay, "pixabay://web42") << QColor(Qt::green);
        QTest::newRow("web image not found") << with(ImageSource::pixabay, "pixabay://gone") << QColor();
        QTest::newRow("catalog by arasaac id") << with(ImageSource::arasaac, "", 2000) << QColor(Qt::blue);
        QTest::newRow("catalog by own id") << with(ImageSource::arasaac, "", {}, 7) << QColor(Qt::blue);
        QTest::newRow("catalog unknown") << with(ImageSource::arasaac, "", 99999) << QColor();
        QTest::newRow("animation poster")
            << with(ImageSource::animation, "assets/animations/7.webp", 2000) << QColor(Qt::yellow);
        QTest::newRow("animation poster by own id")
            << with(ImageSource::animation, "assets/animations/7.webp", {}, 7) << QColor(Qt::yellow);
        QTest::newRow("animation without id") << with(ImageSource::animation, "assets/animations/7.webp") << QColor();
        QTest::newRow("animation without path") << with(ImageSource::animation, "", 2000) << QColor();
    }
    void pictures() {
        QFETCH(TileEntity, tile);
        QFETCH(QColor, color);
        Setup setup;
        // Catalog artwork 7 is blue, ARASAAC id 2000 maps to it, and its animation poster is
        // yellow, so catalog and poster rows resolve through id 7 either way.
        setup.fixture.addArtwork(7, Qt::blue);
        setup.fixture.mapArasaac(2000, 7);
        setup.fixture.addPoster(7, Qt::yellow);
        setup.fixture.writeMediaFile(QStringLiteral("media/images/red.png"), solidPicture(Qt::red));
        setup.fixture.writeMediaFile(QStringLiteral("media/images/text.png"), "not a picture");
        // A red picture is written just outside the media root, so a path escaping the root would
        // produce a picture where the row expects none.
        QFile outside(setup.fixture.media->mediaRoot() + QStringLiteral("/../outside.png"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(solidPicture(Qt::red));
        outside.close();
        // The fake server answers only web42, with a green PNG; "gone" has no route.
        setup.fixture.server.route("GET", QStringLiteral("/api/images/web42"), [](const FakeHttpRequest&) {
            FakeHttpResponse response;
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
            response.body = solidPicture(Qt::green);
            return response;
        });

        // Pictures come back keyed by tile id.
        const QHash<QString, QImage> pictures = awaitTask(setup.service->preparePictures({tile}, setup.resolver()));
        QCOMPARE(pictures.contains(tile.id), color.isValid());
        if (color.isValid()) QVERIFY(close(pictures.value(tile.id).pixelColor(0, 0), color));
    }

    // The tile of a picture that failed still prints, with its word, per its display mode.
    void failedPictureStillPrints() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) QSKIP("pdftoppm is not installed");
        Setup setup;
        TileEntity t = tile("t", "שלום", 0, 0, "#FFE082");
        // The picture path names no file, and the test holds the tile must still print.
        t.imagePath = QStringLiteral("media/images/none.png");
        const QByteArray pdf =
            awaitTask(setup.service->generateBoardPdf(board(QStringLiteral("לוח"), 1, 1), {t}, nullptr, 1.0));
        const QList<QImage> pages = renderPages(writePdf(pdf, QStringLiteral("failed-picture")));
        QCOMPARE(pages.size(), 1);
        const BoardPdfLayout layout = layoutBoardPdf(board(QStringLiteral("לוח"), 1, 1), {t}, {}, 1.0, setup.neutral);
        const BoardPdfTilePlacement& placement = layout.pages[0].tiles[0];
        // A hundred points below the centre of the single large tile lies clear of the label, so
        // the fill must show there.
        QVERIFY(close(pixelAt(pages[0], placement.box.center() + QPointF(0, 100)), QColor(0xFFE082)));
        QVERIFY(inkIn(pages[0], placement.labelBox) > 30);
    }

    void printsTheSamePages() {
        Setup setup;
        const BoardEntity hebrew = board(QStringLiteral("לוח בית"), 8, 3, 4, 1);
        const QList<TileEntity> tiles = hebrewTiles();
        QCOMPARE(int(awaitTask(setup.service->printBoard(hebrew, tiles, setup.resolver(), 1.0)).outcome),
                 int(PrintResult::Outcome::printed));
        // The print job is named after the board.
        QCOMPARE(setup.printer.jobNames, QStringList{hebrew.name});
        QCOMPARE(setup.printer.pages.size(), 2);

        // The fake offers an upright A4 sheet: the landscape page is turned a quarter clockwise onto it.
        const QImage& sheet = setup.printer.pages[0];
        QVERIFY(sheet.height() > sheet.width());
        // The landscape page turned upright must fit the sheet, so sheet width is set against page
        // height and sheet height against page width, taking the smaller ratio.
        const qreal scale = std::min(sheet.width() / board_pdf::kPageHeight, sheet.height() / board_pdf::kPageWidth);
        QTransform toSheet;
        // Read from last to first, a page point is moved so the page centre is the origin, scaled,
        // turned 90 degrees, which is clockwise with y pointing down, and moved to the sheet
        // centre; the page centre thus lands at the sheet centre.
        toSheet.translate(sheet.width() / 2.0, sheet.height() / 2.0);
        toSheet.rotate(90);
        toSheet.scale(scale, scale);
        toSheet.translate(-board_pdf::kPageWidth / 2, -board_pdf::kPageHeight / 2);
        const BoardPdfLayout layout = layoutBoardPdf(hebrew, tiles, {}, 1.0, setup.neutral);
        for (const BoardPdfTilePlacement& placement : layout.pages[0].tiles) {
            const TileEntity& t = layout.tiles[placement.tileIndex];
            const QPointF at = toSheet.map(QPointF(placement.box.center().x(), placement.box.bottom() - 8));
            // A wider tolerance of 12 allows for the scaling of the printed sheet.
            QVERIFY2(close(pixelAt(sheet, at), QColor(*t.backgroundColor), 12),
                     t.id.toLatin1() + " " + describe(pixelAt(sheet, at)));
            if (!placement.labelBox.isNull()) {
                // Fewer dark pixels are required than on the PDF, since the sheet is drawn at its
                // own scale.
                QVERIFY2(inkIn(sheet, toSheet.mapRect(placement.labelBox)) > 10, t.id.toLatin1());
            }
        }
        // Column 0, at the page's right, lands at the sheet's bottom once turned.
        QVERIFY(toSheet.map(layout.pages[0].tiles[0].box.center()).y() > sheet.height() / 2.0);

        // With the fake's dialog cancelled, printBoard must report a cancellation.
        setup.printer.cancelled = true;
        QCOMPARE(int(awaitTask(setup.service->printBoard(hebrew, tiles, setup.resolver(), 1.0)).outcome),
                 int(PrintResult::Outcome::cancelled));
    }
};

// QTEST_MAIN runs the slots in declaration order, with each data function feeding the slot of the
// same name.
QTEST_MAIN(TestBoardPdfService)
#include "test_board_pdf_service.moc"
