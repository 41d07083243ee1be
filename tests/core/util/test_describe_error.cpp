/*
 * Tests describeError, which turns an error into display text, through both its exception_ptr form
 * and its std::exception form. Standard exceptions give their what() text read as UTF-8. Anything
 * else thrown gives "unknown error", and an empty pointer gives an empty string.
 */
#include <QTest>
#include <exception>
#include <stdexcept>

#include "core/util/describe_error.h"

using namespace tovaka;

namespace {

// A standard exception whose text comes from an override, not from a stored string.
class OverridingError : public std::exception {
public:
    // The text is returned by the override rather than stored, so it can only arrive through the
    // virtual what() call.
    const char* what() const noexcept override { return "overridden text"; }
};

// Thrown by code outside the standard hierarchy.
struct ForeignError {
    // Only the type is used; this member is never read.
    const char* text = "never read";
};

}  // namespace

class TestDescribeError : public QObject {
    Q_OBJECT

private slots:
    void describesACaughtError_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("expected");

        QTest::newRow("runtime_error") << std::make_exception_ptr(std::runtime_error("disk full")) << "disk full";
        QTest::newRow("subclass overriding what()") << std::make_exception_ptr(OverridingError()) << "overridden text";
        // Hebrew text checks that the bytes from what() are read as UTF-8.
        QTest::newRow("UTF-8 text") << std::make_exception_ptr(std::runtime_error("אין חיבור")) << "אין חיבור";
        QTest::newRow("empty what()") << std::make_exception_ptr(std::runtime_error("")) << "";
        QTest::newRow("not a std::exception") << std::make_exception_ptr(ForeignError()) << "unknown error";
        QTest::newRow("a thrown int") << std::make_exception_ptr(42) << "unknown error";
        QTest::newRow("no error") << std::exception_ptr() << "";
    }

    void describesACaughtError() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, expected);

        QCOMPARE(describeError(error), expected);
        // A caught standard exception reads the same through either form.
        if (!error) return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            QCOMPARE(describeError(e), expected);
        } catch (...) {
            QCOMPARE(expected, QStringLiteral("unknown error"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDescribeError)
#include "test_describe_error.moc"
