/*
 * Tests ImagePackAvailability, which builds a map from pack id to an enabled flag, either from a
 * server reply or from cached text, and answers isEnabled for a pack. fromServer drops malformed
 * rows and unusable ids one by one, but throws JsonFormatException when packs is not an array or
 * the reply is not an object. fromCache falls back to the default map for any text it cannot use.
 * In every result shown, tovaka is true, and toJson writes an "enabled" object that fromCache
 * reads back equal. flagsText lets whole maps be compared as compact text.
 */
#include <QTest>

#include "core/util/json_format_exception.h"
#include "domain/models/image_pack_availability.h"

using namespace tovaka;
using json = nlohmann::ordered_json;

// Lets std::optional<QString> be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The flags as compact JSON text in map order, e.g. {"arasaac":true,"tovaka":true}.
QString flagsText(const ImagePackAvailability& a) { return QString::fromStdString(a.toJson().at("enabled").dump()); }

}  // namespace

class TestImagePackAvailability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromServer_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("flags");
        // Flags keep the reply's row order, and tovaka is appended last when the reply does not
        // list it.
        QTest::newRow("enabled and disabled rows")
            << R"({"packs":[{"id":"arasaac","enabled":true},{"id":"mulberry","enabled":false}]})"
            << R"({"arasaac":true,"mulberry":false,"tovaka":true})";
        // Ids must be text; a numeric id drops only its own row and does not fail the reply.
        QTest::newRow("numeric id skipped") << R"({"packs":[{"id":"arasaac","enabled":true},{"id":7,"enabled":true}]})"
                                            << R"({"arasaac":true,"tovaka":true})";
        QTest::newRow("malformed rows skipped")
            << R"({"packs":[1,"x",null,{"id":"a"},{"enabled":true},{"id":"b","enabled":"yes"},{"id":"c","enabled":1}]})"
            << R"({"tovaka":true})";
        // Ids containing a path separator or a space are dropped, and so is an empty id.
        QTest::newRow("hostile ids skipped")
            << R"({"packs":[{"id":"../etc","enabled":true},{"id":"","enabled":true},{"id":"a b","enabled":true}]})"
            << R"({"tovaka":true})";
        // A server false for tovaka is overridden to true.
        QTest::newRow("tovaka forced on") << R"({"packs":[{"id":"tovaka","enabled":false}]})"
                                          << R"({"tovaka":true})";
        // A missing or null packs member gives the default map instead of an error.
        QTest::newRow("no packs") << R"({})"
                                  << R"({"tovaka":true})";
        QTest::newRow("null packs") << R"({"packs":null})"
                                    << R"({"tovaka":true})";
    }
    void fromServer() {
        QFETCH(QString, reply);
        QFETCH(QString, flags);
        QCOMPARE(flagsText(ImagePackAvailability::fromServer(json::parse(reply.toStdString()))), flags);
    }

    void fromServerRefusesPacksThatAreNoArray_data() {
        QTest::addColumn<QString>("reply");
        // An object keyed by pack id is not accepted in place of the array.
        QTest::newRow("object") << R"({"packs":{"arasaac":true}})";
        QTest::newRow("text") << R"({"packs":"arasaac"})";
        QTest::newRow("reply not an object") << R"([{"id":"arasaac","enabled":true}])";
    }
    void fromServerRefusesPacksThatAreNoArray() {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(JsonFormatException,
                                 ImagePackAvailability::fromServer(json::parse(reply.toStdString())));
    }

    void fromCache_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("flags");
        QTest::newRow("nothing cached") << std::optional<QString>() << R"({"tovaka":true})";
        QTest::newRow("written form") << std::optional<QString>(R"({"enabled":{"arasaac":true,"tovaka":true}})")
                                      << R"({"arasaac":true,"tovaka":true})";
        // Only JSON true counts as enabled. The text "true", the number 1 and false all read as
        // false, yet their keys stay in the map.
        QTest::newRow("only true counts")
            << std::optional<QString>(R"({"enabled":{"a":"true","b":1,"c":false,"d":true}})")
            << R"({"a":false,"b":false,"c":false,"d":true,"tovaka":true})";
        QTest::newRow("tovaka forced on")
            << std::optional<QString>(R"({"enabled":{"tovaka":false}})") << R"({"tovaka":true})";
        // Unparseable text, empty text, a list in place of the enabled object and a list root all
        // give the default map rather than throwing.
        QTest::newRow("not JSON") << std::optional<QString>("{enabled") << R"({"tovaka":true})";
        QTest::newRow("empty text") << std::optional<QString>("") << R"({"tovaka":true})";
        QTest::newRow("enabled is a list")
            << std::optional<QString>(R"({"enabled":["arasaac"]})") << R"({"tovaka":true})";
        QTest::newRow("root is a list") << std::optional<QString>(R"([1])") << R"({"tovaka":true})";
    }
    void fromCache() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, flags);
        QCOMPARE(flagsText(ImagePackAvailability::fromCache(text)), flags);
    }

    void cacheRoundTrip() {
        const auto sent = ImagePackAvailability::fromServer(
            json::parse(R"({"packs":[{"id":"mulberry","enabled":false},{"id":"arasaac","enabled":true}]})"));
        const QString text = QString::fromStdString(sent.toJson().dump());
        // The written text keeps the server's row order, mulberry before arasaac, with tovaka
        // last.
        QCOMPARE(text, QStringLiteral(R"({"enabled":{"mulberry":false,"arasaac":true,"tovaka":true}})"));
        QVERIFY(ImagePackAvailability::fromCache(text) == sent);
    }

    void isEnabled_data() {
        QTest::addColumn<QString>("flags");  // the "enabled" object of a cached text
        QTest::addColumn<QString>("pack");
        QTest::addColumn<bool>("enabled");
        // tovaka is of the official tier, so it is enabled even with an empty map.
        QTest::newRow("official pack without flag") << R"({})"
                                                    << "tovaka" << true;
        QTest::newRow("community pack enabled") << R"({"arasaac":true})"
                                                << "arasaac" << true;
        QTest::newRow("community pack disabled") << R"({"arasaac":false})"
                                                 << "arasaac" << false;
        // A community pack that is missing from the map counts as disabled.
        QTest::newRow("community pack absent") << R"({"arasaac":true})"
                                               << "mulberry" << false;
    }
    void isEnabled() {
        QFETCH(QString, flags);
        QFETCH(QString, pack);
        QFETCH(bool, enabled);
        // Wraps the flags in an "enabled" object, so isEnabled is tested on a value built by
        // fromCache.
        const auto availability = ImagePackAvailability::fromCache(QStringLiteral(R"({"enabled":%1})").arg(flags));
        QCOMPARE(availability.isEnabled(ImagePackRegistry::byId(pack)), enabled);
    }

    void officialTierWinsOverTheMap() {
        const auto availability = ImagePackAvailability::fromCache(QStringLiteral(R"({"enabled":{"other":false}})"));
        // A pack of official tier is enabled even though the map says false for its id, so the
        // tier is checked before the map.
        QVERIFY(availability.isEnabled(ImagePack{
            .id = QStringLiteral("other"), .tier = ImagePackTier::official, .licence = {}, .referenceUrl = {}}));
    }
};

QTEST_GUILESS_MAIN(TestImagePackAvailability)
#include "test_image_pack_availability.moc"
