/*
 * Checks three guards in the deployment settings: the backend origin may use plain http only
 * toward a loopback host, an analytics host must use https, and the developer mode password comes
 * only from the environment. Each check is data-driven: the _data slot lists inputs and whether
 * they should be refused, and the test slot writes one field into a default-built
 * DeploymentSettings and calls the matching problem method. A refusal comes back as an optional
 * message, and that message must quote the refused value.
 */
#include <QtTest>

#include "core/config/deployment_settings.h"

using namespace tovaka;

class TestDeploymentSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backendOrigin_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("refused");
        // The built-in default must pass its own check, so an unconfigured build reports no
        // problem.
        QTest::newRow("default") << DeploymentSettings().backendOrigin << false;
        QTest::newRow("https") << "https://api.example.org" << false;
        QTest::newRow("https with port") << "https://10.0.0.5:8443" << false;
        QTest::newRow("stand-in on IPv4 loopback") << "http://127.0.0.1:8123" << false;
        QTest::newRow("stand-in on IPv6 loopback") << "http://[::1]:8123" << false;
        QTest::newRow("stand-in on localhost") << "http://localhost:8123" << false;
        // Scheme and host are compared without regard to case, so capitals alone neither grant nor
        // lose the loopback exception.
        QTest::newRow("localhost in capitals") << "HTTP://LocalHost" << false;
        QTest::newRow("plain http elsewhere") << "http://api.example.org" << true;
        QTest::newRow("plain http to a private address") << "http://192.168.1.20:8000" << true;
        QTest::newRow("plain http in capitals") << "HTTP://api.example.org" << true;
        // The host must equal a loopback name exactly, so a longer name that only begins with one
        // counts as remote.
        QTest::newRow("a name that starts like localhost") << "http://localhost.example.org" << true;
        QTest::newRow("another loopback address") << "http://127.0.0.2" << true;
    }
    void backendOrigin() {
        QFETCH(QString, origin);
        QFETCH(bool, refused);
        DeploymentSettings settings;
        settings.backendOrigin = origin;
        const std::optional<QString> problem = settings.backendOriginProblem();
        QCOMPARE(problem.has_value(), refused);
        // The message must name the refused origin and also the https scheme to use instead.
        if (problem) QVERIFY2(problem->contains(origin) && problem->contains("https"), qPrintable(*problem));
    }

    void analyticsHost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("refused");
        // An empty host means analytics is off, and that is accepted.
        QTest::newRow("none configured") << QString() << false;
        QTest::newRow("https") << "https://eu.i.example.com" << false;
        QTest::newRow("plain http") << "http://eu.i.example.com" << true;
        QTest::newRow("plain http, padded") << "  http://eu.i.example.com/ " << true;
        // Unlike the backend origin, the analytics host gets no loopback exception.
        QTest::newRow("plain http to the loopback address too") << "http://127.0.0.1:9000" << true;
    }
    void analyticsHost() {
        QFETCH(QString, host);
        QFETCH(bool, refused);
        DeploymentSettings settings;
        settings.analyticsHost = host;
        // Every row carries a project key, so the empty-host row is accepted even with a key
        // present.
        settings.analyticsProjectKey = "key";
        const std::optional<QString> problem = settings.analyticsHostProblem();
        QCOMPARE(problem.has_value(), refused);
        // Padding is stripped before the host is quoted, so the message holds the trimmed form.
        if (problem) QVERIFY2(problem->contains(host.trimmed()), qPrintable(*problem));
    }

    // No password ships with the program: without configuration developer mode stays closed.
    void developerModePasswordComesOnlyFromConfiguration_data() {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not configured") << QByteArray() << QString();
        QTest::newRow("configured") << QByteArray("s3cret") << "s3cret";
        QTest::newRow("spaces are part of it") << QByteArray(" s3cret ") << " s3cret ";
    }
    void developerModePasswordComesOnlyFromConfiguration() {
        QFETCH(QByteArray, environment);
        QFETCH(QString, expected);
        // The not-configured row unsets the variable rather than setting it to an empty value.
        if (environment.isEmpty())
            qunsetenv("TOVAKA_DEVELOPER_MODE_PASSWORD");
        else
            qputenv("TOVAKA_DEVELOPER_MODE_PASSWORD", environment);
        // The value is kept verbatim, including surrounding spaces.
        QCOMPARE(DeploymentSettings::fromEnvironment().developerModePassword, expected);
        // A default-built object does not read the environment, even while the variable is set.
        QCOMPARE(DeploymentSettings().developerModePassword, QString());
        // The variable is cleared so that later rows and tests start unconfigured.
        qunsetenv("TOVAKA_DEVELOPER_MODE_PASSWORD");
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "test_deployment_settings.moc"
