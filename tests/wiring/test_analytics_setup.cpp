/*
 * Checks that setUpAnalytics turns analytics on only with a project key and an https host, and
 * that the ready flag follows the result. A client that counts its setup calls shows that a
 * plain-http host is refused, with a warning, before the client is ever asked.
 */
#include <QtTest>

#include "core/config/deployment_settings.h"
#include "data/services/analytics_client.h"
#include "data/services/analytics_service.h"
#include "wiring/analytics_setup.h"

using namespace tovaka;

namespace {

class CountingClient : public AnalyticsClient {
public:
    // Counts every call and succeeds only when a project key is given.
    bool setup(const AnalyticsConfig& config) override {
        ++setups;
        return !config.projectKey.isEmpty();
    }
    void capture(const QString&, const AnalyticsProperties&) override {}
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    int setups = 0;
};

}  // namespace

class TestAnalyticsSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void httpsHostTurnsAnalyticsOn() {
        CountingClient client;
        AnalyticsReadyFlag ready;
        DeploymentSettings deployment;
        deployment.analyticsProjectKey = "key";
        deployment.analyticsHost = "https://eu.i.example.com";
        QVERIFY(setUpAnalytics(client, ready, deployment));
        QVERIFY(ready.isReady());
        QCOMPARE(client.setups, 1);
    }

    void plainHttpHostIsRefusedWithAWarning_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("remote") << "http://eu.i.example.com";
        // Loopback is refused too: no http host is exempt.
        QTest::newRow("loopback") << "http://127.0.0.1:9000";
    }
    void plainHttpHostIsRefusedWithAWarning() {
        QFETCH(QString, host);
        CountingClient client;
        AnalyticsReadyFlag ready;
        DeploymentSettings deployment;
        deployment.analyticsProjectKey = "key";
        deployment.analyticsHost = host;
        // The test fails unless this exact warning is printed.
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("[PostHog] Setup refused: the analytics host %1 uses plain http; "
                                                    "analytics is sent only over https and stays off")
                                         .arg(host)));
        QVERIFY(!setUpAnalytics(client, ready, deployment));
        QVERIFY(!ready.isReady());
        // Zero setups: the refusal happens before the client is reached.
        QCOMPARE(client.setups, 0);
    }

    void missingProjectLeavesAnalyticsOff() {
        CountingClient client;
        AnalyticsReadyFlag ready;
        // Default settings carry no project key.
        QVERIFY(!setUpAnalytics(client, ready, DeploymentSettings()));
        QVERIFY(!ready.isReady());
    }
};

// No widgets are used, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestAnalyticsSetup)
#include "test_analytics_setup.moc"
