#include <QtTest>
#include <optional>
#include <utility>
#include <vector>

// The sources under src/ are layered, and a file may include only headers of its own layer or lower ones, so that
// each layer can be understood, tested and replaced without the ones above it. The host program sees the
// application library only through its C interface.
namespace {

struct Layer {
    int rank;
    QString name;
};

// Folders below src/, bottom to top. A folder is matched with everything below it.
const std::vector<std::pair<QString, Layer>>& layerTable() {
    static const std::vector<std::pair<QString, Layer>> table = {
        {"core/util", {0, "core values"}},
        {"core/config", {0, "core values"}},
        {"platform", {1, "platform"}},
        {"domain", {2, "domain"}},
        {"core/utils", {3, "UI and text foundation"}},
        {"core/theme", {3, "UI and text foundation"}},
        {"core/localization", {3, "UI and text foundation"}},
        {"core/responsive", {3, "UI and text foundation"}},
        {"core/fonts", {3, "UI and text foundation"}},
        {"data", {4, "data"}},
        {"presentation", {5, "presentation"}},
        {"wiring", {6, "wiring"}},
    };
    return table;
}

// The layer of a file given by its path relative to src/; none for a folder the table does not place.
std::optional<Layer> layerOf(const QString& relativePath) {
    const QString folder = QFileInfo(relativePath).path();
    if (folder == ".") return Layer{6, "wiring"};
    for (const auto& [prefix, layer] : layerTable()) {
        if (folder == prefix || folder.startsWith(prefix + '/')) return layer;
    }
    return std::nullopt;
}

QString describe(const Layer& layer) { return QStringLiteral("layer %1 (%2)").arg(layer.rank).arg(layer.name); }

struct Include {
    int line;
    QString written;  // as between the quotes
};

std::vector<Include> quotedIncludes(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    std::vector<Include> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    int line = 0;
    while (!file.atEnd()) {
        ++line;
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch()) out.push_back({line, match.captured(1)});
    }
    return out;
}

// Paths relative to `root` of the sources below it, sorted so reports come in a stable order.
QStringList sourcesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// moc output is generated into the build folder and includes nothing of ours.
bool isGenerated(const QString& written) { return written.endsWith(".moc") || written.startsWith("moc_"); }

// The clean path of the included file, looked for relative to `base`, when it exists there.
std::optional<QString> resolveIn(const QString& base, const QString& written) {
    const QString path = QDir::cleanPath(QDir(base).filePath(written));
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

}  // namespace

struct LayerViolation {
    QString file;      // relative to the checked root
    int line = 0;      // 0: the file itself is misplaced
    QString included;  // relative to src/
    QString message;

    QString where() const { return line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file; }
};

// Every include under `srcRoot` of a header of a higher layer, and every file in a folder that has no layer.
// Includes resolve relative to `srcRoot`, else relative to the including file's folder.
std::vector<LayerViolation> findLayerViolations(const QString& srcRoot) {
    std::vector<LayerViolation> out;
    const QDir root(srcRoot);
    for (const QString& file : sourcesBelow(srcRoot)) {
        const std::optional<Layer> own = layerOf(file);
        if (!own) {
            out.push_back({file, 0, {}, file + ": its folder has no layer; place it in the layer table"});
            continue;
        }
        const QString folder = QFileInfo(root.filePath(file)).path();
        for (const Include& include : quotedIncludes(root.filePath(file))) {
            if (isGenerated(include.written)) continue;
            std::optional<QString> path = resolveIn(srcRoot, include.written);
            if (!path) path = resolveIn(folder, include.written);
            if (!path) continue;  // not ours: the compiler judges it
            const QString target = root.relativeFilePath(*path);
            if (target.startsWith("../")) continue;
            const std::optional<Layer> theirs = layerOf(target);
            if (!theirs) continue;  // reported once, as a misplaced file
            if (theirs->rank > own->rank) {
                out.push_back({file, include.line, target,
                               QStringLiteral("%1:%2: %3 includes %4 of %5")
                                   .arg(file)
                                   .arg(include.line)
                                   .arg(describe(*own), target, describe(*theirs))});
            }
        }
    }
    return out;
}

// Every include under `hostRoot` of a file of `srcRoot` other than its C interface. The host's includes resolve
// relative to the including file's folder, then to `hostRoot`, then to `srcRoot`.
std::vector<LayerViolation> findHostViolations(const QString& hostRoot, const QString& srcRoot) {
    std::vector<LayerViolation> out;
    const QDir root(hostRoot);
    for (const QString& file : sourcesBelow(hostRoot)) {
        const QString folder = QFileInfo(root.filePath(file)).path();
        for (const Include& include : quotedIncludes(root.filePath(file))) {
            if (isGenerated(include.written)) continue;
            if (resolveIn(folder, include.written) || resolveIn(hostRoot, include.written)) continue;
            const std::optional<QString> path = resolveIn(srcRoot, include.written);
            if (!path) continue;
            const QString target = QDir(srcRoot).relativeFilePath(*path);
            if (target == "app_api.h") continue;
            out.push_back({file, include.line, target,
                           QStringLiteral("host/%1:%2: the host includes %3; it may use only app_api.h")
                               .arg(file)
                               .arg(include.line)
                               .arg(target)});
        }
    }
    return out;
}

// Files of a planted tree: path relative to its root → content.
using Files = QMap<QString, QString>;

class TestLayerOrder : public QObject {
    Q_OBJECT
    QString sourceDir_;

    // Upward includes the tree is allowed to keep: none. An entry that no longer matches fails the test.
    const QList<QPair<QString, QString>> knownViolations_ = {};

    // Writes `files` below `base`.
    static void plant(const QString& base, const Files& files) {
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = QDir(base).filePath(it.key());
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value().toUtf8());
        }
    }

    static QStringList wheres(const std::vector<LayerViolation>& violations) {
        QStringList out;
        for (const LayerViolation& v : violations) out << v.where();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        sourceDir_ = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        QVERIFY2(QFileInfo::exists(sourceDir_ + "/src/app_api.h"), "TOVAKA_SOURCE_DIR names the source tree");
    }

    void reportsExactlyTheUpwardIncludes_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("expected");
        const QString header = "#pragma once\n";
        QTest::newRow("upward reported, downward and same layer allowed")
            << Files{{"data/repo.cpp",
                      "#include \"data/repo.h\"\n#include \"domain/thing.h\"\n"
                      "#include <QString>\n#include \"presentation/widget.h\"\n"},
                     {"data/repo.h", header},
                     {"domain/thing.h", header},
                     {"presentation/widget.h", header}}
            << QStringList{"data/repo.cpp:4"};
        QTest::newRow("same rank across folders") << Files{{"core/theme/colors.h", "#include \"core/fonts/faces.h\"\n"},
                                                           {"core/fonts/faces.h", "#include \"core/config/sizes.h\"\n"},
                                                           {"core/config/sizes.h", header}}
                                                  << QStringList{};
        QTest::newRow("values below the platform") << Files{{"core/util/ids.cpp", "#include \"platform/files.h\"\n"},
                                                            {"platform/files.h", "#include \"core/util/ids.h\"\n"},
                                                            {"core/util/ids.h", header}}
                                                   << QStringList{"core/util/ids.cpp:1"};
        QTest::newRow("relative to the including folder")
            << Files{{"domain/models/board.h", "#include \"tile.h\"\n#include \"../../data/row.h\"\n"},
                     {"domain/models/tile.h", header},
                     {"data/row.h", header}}
            << QStringList{"domain/models/board.h:2"};
        QTest::newRow("wiring and the top level see everything, nothing sees them")
            << Files{{"app.cpp", "#include \"presentation/screen.h\"\n#include \"wiring/parts.h\"\n"},
                     {"wiring/parts.h", "#include \"data/store.h\"\n"},
                     {"presentation/screen.h", "#include \"app.h\"\n"},
                     {"data/store.h", "#include \"wiring/parts.h\"\n"},
                     {"app.h", header}}
            << QStringList{"data/store.h:1", "presentation/screen.h:1"};
        QTest::newRow("a folder without a layer")
            << Files{{"gadgets/gizmo.h", header}, {"domain/fine.h", header}} << QStringList{"gadgets/gizmo.h"};
        QTest::newRow("generated and unknown includes") << Files{{"domain/job.cpp",
                                                                  "#include \"job.moc\"\n#include \"moc_job.cpp\"\n"
                                                                  "#include \"nowhere/missing.h\"\n"}}
                                                        << QStringList{};
    }
    void reportsExactlyTheUpwardIncludes() {
        QFETCH(Files, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        plant(dir.path(), files);
        QCOMPARE(wheres(findLayerViolations(dir.path())), expected);
    }

    void reportNamesFileLineAndBothLayers() {
        QTemporaryDir dir;
        plant(dir.path(), {{"domain/rules.h", "#pragma once\n\n#include \"data/table.h\"\n"}, {"data/table.h", ""}});
        const std::vector<LayerViolation> found = findLayerViolations(dir.path());
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(found[0].included, QString("data/table.h"));
        QCOMPARE(found[0].message,
                 QString("domain/rules.h:3: layer 2 (domain) includes data/table.h of layer 4 (data)"));
    }

    void hostSeesOnlyTheCInterface() {
        QTemporaryDir dir;
        const QString host = dir.filePath("host");
        const QString src = dir.filePath("src");
        plant(dir.path(), {{"src/app_api.h", ""},
                           {"src/domain/board.h", ""},
                           {"src/common/shared.h", ""},
                           {"host/common/shared.h", ""},
                           {"host/windows/window.h", ""},
                           {"host/main.cpp",
                            "#include \"app_api.h\"\n#include \"common/shared.h\"\n"
                            "#include \"domain/board.h\"\n"},
                           {"host/windows/window.cpp", "#include \"window.h\"\n#include \"common/shared.h\"\n"}});
        QCOMPARE(wheres(findHostViolations(host, src)), QStringList{"main.cpp:3"});
    }

    void sourceTreeKeepsTheLayerOrder() {
        const QString src = sourceDir_ + "/src";
        QList<QPair<QString, QString>> unused = knownViolations_;
        QStringList failures;
        for (const LayerViolation& v : findLayerViolations(src)) {
            if (!unused.removeOne({v.file, v.included})) failures << v.message;
        }
        for (const auto& [file, included] : unused) {
            failures
                << QStringLiteral("%1 no longer includes %2: remove it from the known violations").arg(file, included);
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
    }

    void hostKeepsToTheCInterface() {
        QStringList failures;
        for (const LayerViolation& v : findHostViolations(sourceDir_ + "/host", sourceDir_ + "/src")) {
            failures << v.message;
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayerOrder)
#include "test_layer_order.moc"
