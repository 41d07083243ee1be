/*
 * Keeps colour values confined to the theme directory. Every C++ source, style sheet, QML and UI
 * file under src/ below TOVAKA_SOURCE_DIR is read line by line and matched against a fixed table
 * of regular expressions for colour literals. Files under src/core/theme/ and the listed
 * stored-colour files are skipped, and Qt::transparent passes only on lines that carry a listed
 * fragment. The scanner and the exemption rule are first tested on planted lines and paths, so a
 * passing full scan reflects the tree and not a scanner that matches nothing. A last slot checks
 * that each file-specific transparent entry still matches its file.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Colours live in src/core/theme/. Everywhere else a colour is a palette token or a named constant from there, so
// a change of theme is one edit. This scans the sources for colour literals outside that directory.

namespace {

// One check in the table: name labels each finding in the report, and regex is the raw pattern
// text that compiledPatterns compiles once.
struct Pattern {
    // Text placed before each match in a report entry, for example: hex colour text "#fff".
    const char* name;
    // The hex pattern tries 8, then 6, then 3 digits and needs a word end after them, so "#7CB67C"
    // is caught whole and "#include" never is. The QRgb pattern catches six-digit values that the
    // eight-digit ARGB pattern misses, by looking for QRgb followed by = and 0x.
    const char* regex;
};

// What counts as a colour literal.
constexpr Pattern patterns[] = {
    {"hex colour text", R"(#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})\b)"},
    {"ARGB number", R"(\b0x[0-9A-Fa-f]{8}\b)"},
    {"QRgb number", R"(\bQRgb\b[^=;]*=\s*0x)"},
    {"QColor from numbers or text", R"(\bQColor\s*\(\s*(?:\d|0x|"|u"|QStringLiteral|QLatin1String))"},
    {"QColor factory from numbers or text",
     R"(\bQColor::from(?:Rgba?|RgbF|Rgba64|Hsv|HsvF|Hsl|HslF|Cmyk|CmykF|String)\s*\(\s*(?:\d|0x|"|u"|QStringLiteral))"},
    {"named colour text", R"(\bsetNamedColor\s*\()"},
    {"qRgb from numbers", R"(\bqRgba?(?:64)?\s*\(\s*\d)"},
    {"Qt global colour",
     R"(\bQt::(?:white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|darkMagenta|yellow|)"
     R"(darkYellow|gray|darkGray|lightGray|color0|color1|transparent)\b)"},
    {"QColorConstants", R"(\bQColorConstants::)"},
    {"style sheet colour function", R"(\b(?:rgba?|hsla?|hsva?)\(\s*\d)"},
    {"style sheet colour name",
     R"((?:color|background|border|outline)[a-z-]*\s*:[^;}\x22]*\b(?:white|black|red|green|blue|yellow|gray|grey|)"
     R"(orange|purple|pink|cyan|magenta|brown|navy|silver|maroon|olive|lime|teal|aqua|fuchsia)\b)"},
};

// Qt::transparent where it means "nothing drawn" rather than a colour. An empty path matches every file.
struct TransparentUse {
    // Path relative to the source root, compared exactly with the scanned file's relative path.
    const char* path;
    // Text that must appear somewhere on the same line as the Qt::transparent match.
    const char* fragment;
};
// Each entry with a path is checked against its file by everyListedTransparentUseExists; the
// shared entry with an empty path is not.
constexpr TransparentUse transparentUses[] = {
    {"", ".fill(Qt::transparent)"},  // clearing an image or pixmap before drawing into it
    {"src/presentation/board/dynamic_row_band_view.cpp", "Qt::transparent, this)"},   // fades before the first layout
    {"src/presentation/board/dynamic_row_band_view.cpp", "return Qt::transparent;"},  // compositing nothing
    {"src/presentation/board/game_effects/drumroll_effect_widget.cpp", "vignette.setColorAt("},      // its clear centre
    {"src/presentation/widgets/tile_painters.h", "outlineColor = Qt::transparent;"},                 // no outline
    {"src/presentation/widgets/tile_painters.cpp", "? QColor(Qt::transparent) :"},                   // no fill colours
    {"src/presentation/manage_patients/sort_button.cpp", "QColor(Qt::transparent), QFont::Medium"},  // no fill
};

// Colours that rows store as text: data, not theme, kept in the lowest layer that needs them.
constexpr const char* storedColourFiles[] = {
    "src/domain/entities/stored_colors.h",
};

// The trailing slash keeps look-alike directories such as src/core/themes/ from counting as
// exempt.
const QString themeDir = QStringLiteral("src/core/theme/");
// Compared with a whole match, so only a match of the Qt global colour pattern can ever be
// excused.
const QString transparent = QStringLiteral("Qt::transparent");

// Compiles the pattern table once, on the first call, into a function-local static and reuses it
// for every line of every scanned file. The language guarantees this initialisation runs only
// once.
const QList<QPair<QString, QRegularExpression>>& compiledPatterns() {
    static const QList<QPair<QString, QRegularExpression>> compiled = [] {
        QList<QPair<QString, QRegularExpression>> list;
        for (const Pattern& p : patterns)
            list.append({QString::fromLatin1(p.name), QRegularExpression(QString::fromLatin1(p.regex))});
        return list;
    }();
    return compiled;
}

// True when any entry's fragment occurs on the line and that entry's path is empty or equal to
// path. For example, "outlineColor = Qt::transparent;" passes in tile_painters.h, while the same
// line in another file does not.
bool transparentAllowed(const QString& path, const QString& line) {
    for (const TransparentUse& use : transparentUses) {
        const QString usePath = QString::fromLatin1(use.path);
        if ((usePath.isEmpty() || usePath == path) && line.contains(QLatin1String(use.fragment))) return true;
    }
    return false;
}

// The colour literals on one line of `path` (relative to the source root), by pattern name.
QStringList literalsIn(const QString& path, const QString& line) {
    QStringList found;
    for (const auto& [name, regex] : compiledPatterns()) {
        // globalMatch yields every non-overlapping hit on the line, so a line with two literals
        // gives two findings, and text matched by two patterns is reported once per pattern.
        for (auto it = regex.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Only the Qt::transparent hit itself is excused; any other literal on the same line
            // is still reported.
            if (m.captured(0) == transparent && transparentAllowed(path, line)) continue;
            found.append(name + QStringLiteral(" \"") + m.captured(0) + u'"');
        }
    }
    return found;
}

// Expects paths relative to the source root with forward slashes, the form relativeFilePath
// returns.
bool isExempt(const QString& path) {
    if (path.startsWith(themeDir)) return true;
    for (const char* file : storedColourFiles)
        if (path == QLatin1String(file)) return true;
    return false;
}

}  // namespace

class TestNoColourLiterals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The scanner itself, on lines planted by hand.
    void recognisesLiterals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("literal");
        // Every planted line is scanned as if it sat in an ordinary widget file, for which no
        // transparent fragment is listed.
        const QString widget = QStringLiteral("src/presentation/widgets/some_widget.cpp");
        // Lines with a '#' are plain literals: moc misreads raw strings that hold one.
        const auto row = [&](const char* name, const char* line, bool literal) {
            QTest::newRow(name) << widget << QString::fromUtf8(line) << literal;
        };
        row("hex text", "const QString c = QStringLiteral(\"#7CB67C\");", true);
        row("short hex in a sheet", "\"QLabel { color: #fff; }\"", true);
        row("hex with alpha", "colorFromHex(QStringLiteral(\"#807CB67C\"))", true);
        row("ARGB constant", "constexpr QRgb ink = 0xFF2D3436;", true);
        row("six-digit QRgb", "static constexpr QRgb ink = 0x2D3436;", true);
        row("QColor from numbers", "painter.setBrush(QColor(0, 0, 0, 20));", true);
        row("QColor from hex number", "QColor(0x7CB67C)", true);
        row("QColor from a name", R"(QColor("white"))", true);
        row("fromRgba number", "QColor::fromRgba(0xFF7CB67C)", true);
        row("fromRgbF numbers", "QColor::fromRgbF(0.5, 0.5, 0.5)", true);
        row("qRgba numbers", "line[x] = qRgba(0, 0, 0, a);", true);
        row("global white", "painter.fillRect(r, Qt::white);", true);
        row("global dark grey", "pen.setColor(Qt::darkGray);", true);
        row("colour constants", "QColorConstants::Svg::coral", true);
        row("sheet rgba", R"("background: rgba(0, 0, 0, 31);")", true);
        row("sheet colour name", R"("QPushButton { border: 1px solid white; }")", true);
        row("sheet background name", R"("QWidget { background-color: black; }")", true);
        // Qt::transparent on its own is flagged, but inside ".fill(Qt::transparent)" it is excused
        // in any file by the empty-path entry.
        row("transparent as a colour", "painter.setBrush(Qt::transparent);", true);
        row("cleared pixmap", "pixmap.fill(Qt::transparent);", false);
        row("named token", "painter.setBrush(colors.primary);", false);
        row("named constant", "QColor::fromRgba(game_effect_colors::coinRim)", false);
        // QColor followed by an expression rather than a digit, 0x, quote or string macro is a
        // computed colour and matches nothing.
        row("computed colour", "return QColor(color.red(), color.green(), color.blue());", false);
        row("computed qRgba", "return qRgba(out[0], out[1], out[2], qAlpha(pixel));", false);
        // 0x800000 and 0x1000000 have six and seven digits, short of the eight the ARGB pattern
        // needs, and no QRgb precedes them.
        row("sample arithmetic", "if (v & 0x800000) v -= 0x1000000;", false);
        row("hex formatting", R"(.arg(color.rgba(), 8, 16, QLatin1Char('0')))", false);
        // The style sheet name pattern knows only the listed colour words, so "none" and
        // "transparent" after a colour property pass.
        row("sheet without colour", R"("QToolButton { border: none; background: transparent; }")", false);
        row("placeholder", R"("QLabel { color: %1; }")", false);
        // '#' followed by "include" is not hex, so the hex pattern does not fire.
        row("preprocessor", "#include \"core/theme/app_palette.h\"", false);
        // A colour word with no property and colon before it, as in a comment, matches no pattern.
        row("word in prose", "// The white copies are composed once.", false);
        QTest::newRow("transparent allowed only where listed")
            << QStringLiteral("src/presentation/widgets/tile_painters.h")
            << QStringLiteral("    QColor outlineColor = Qt::transparent;") << false;
        QTest::newRow("listed fragment elsewhere")
            << widget << QStringLiteral("    QColor outlineColor = Qt::transparent;") << true;
    }
    void recognisesLiterals() {
        QFETCH(QString, path);
        QFETCH(QString, line);
        QFETCH(bool, literal);
        const QStringList found = literalsIn(path, line);
        // Passes when findings exist exactly when a literal was expected. On failure the message
        // lists what was found, which is empty when a literal was missed.
        QVERIFY2(found.isEmpty() != literal, qPrintable(found.join(u", ")));
    }

    void exemptions_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exempt");
        QTest::newRow("theme") << "src/core/theme/app_palette.h" << true;
        // Every file below the theme directory is exempt, at any depth.
        QTest::newRow("theme subdirectory") << "src/core/theme/more/colours.h" << true;
        QTest::newRow("stored colours") << "src/domain/entities/stored_colors.h" << true;
        QTest::newRow("a board screen source") << "src/presentation/board/board_screen.cpp" << false;
        QTest::newRow("another widget") << "src/presentation/widgets/empty_cell.cpp" << false;
        QTest::newRow("a theme lookalike") << "src/core/themes/colours.h" << false;
    }
    void exemptions() {
        QFETCH(QString, path);
        QFETCH(bool, exempt);
        QCOMPARE(isExempt(path), exempt);
    }

    void sourcesOutsideTheThemeHaveNoColourLiterals() {
        // The source root comes from the environment, so a missing variable fails the test instead
        // of scanning nothing.
        const QString root = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(!root.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        const QDir rootDir(root);
        // Requiring src/core/theme under the root catches a root that points at the wrong tree,
        // and the message shows the root that was used.
        QVERIFY2(rootDir.exists(QStringLiteral("src/core/theme")), qPrintable(root));

        QStringList offences;
        int scanned = 0;
        // Walks src/ recursively, taking only C++ sources and headers, style sheets, QML and UI
        // files.
        QDirIterator it(
            rootDir.filePath(QStringLiteral("src")),
            {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp"), QStringLiteral("*.cc"),
             QStringLiteral("*.qss"), QStringLiteral("*.css"), QStringLiteral("*.qml"), QStringLiteral("*.ui")},
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Relative paths are the form isExempt and the transparent list compare against.
            const QString path = rootDir.relativeFilePath(it.next());
            if (isExempt(path)) continue;
            QFile file(rootDir.filePath(path));
            // An unreadable file fails the test instead of being skipped.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++scanned;
            // Lines are split on '\n' only, and i + 1 below gives the 1-based line number shown in
            // each offence.
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                for (const QString& literal : literalsIn(path, lines[i]))
                    offences.append(QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(literal));
            }
        }
        // A scan of 100 files or fewer means the walk or its filters went wrong, since a
        // near-empty scan would otherwise pass with no offences.
        QVERIFY2(scanned > 100, qPrintable(QString::number(scanned)));
        // All offences are gathered first and reported together, one "path:line: finding" per
        // line.
        QVERIFY2(offences.isEmpty(), qPrintable(u'\n' + offences.join(u'\n')));
    }

    // A listed use that no longer exists would let the next one in unseen.
    void everyListedTransparentUseExists() {
        const QDir rootDir(qEnvironmentVariable("TOVAKA_SOURCE_DIR"));
        for (const TransparentUse& use : transparentUses) {
            // Entries with an empty path apply to every file and have no file to look in.
            if (!*use.path) continue;
            QFile file(rootDir.filePath(QString::fromLatin1(use.path)));
            QVERIFY2(file.open(QIODevice::ReadOnly), use.path);
            const QString text = QString::fromUtf8(file.readAll());
            // Both texts only need to appear somewhere in the file, not on the same line.
            QVERIFY2(text.contains(QLatin1String(use.fragment)) && text.contains(transparent),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(use.path), QLatin1String(use.fragment))));
        }
    }
};

QTEST_MAIN(TestNoColourLiterals)
#include "test_no_colour_literals.moc"
