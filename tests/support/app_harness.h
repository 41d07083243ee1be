#pragma once

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "data/services/analytics_client.h"
#include "platform/file_asset_bundle.h"
#include "platform/system_sqlite_library.h"
#include "support/fake_audio_player.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/fake_device_locale.h"
#include "support/fake_motion_preference.h"
#include "support/fake_printer.h"
#include "support/fake_speech_synthesizer.h"
#include "support/fake_url_launcher.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"
#include "wiring/app_providers.h"

namespace tovaka::test {

// Keeps every analytics call so a test can look at them.
class RecordingAnalytics : public AnalyticsClient {
public:
    struct Event {
        QString name;
        AnalyticsProperties properties;
    };

    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.push_back({event, properties});
    }
    void identify(const QString& distinctId, const AnalyticsProperties&) override { identified.push_back(distinctId); }
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override { ++superPropertyCalls; }

    int count(const QString& name) const {
        int n = 0;
        for (const Event& e : events) n += e.name == name ? 1 : 0;
        return n;
    }

    std::vector<Event> events;
    QStringList identified;
    int superPropertyCalls = 0;
};

// The whole program over test doubles: a real database file in a temporary folder, the shipped assets, the
// in-process stand-in backend, memory preferences and secure store, a clock set to the real time.
class AppHarness {
public:
    AppHarness();
    ~AppHarness();

    // Builds the composition root; `configure` may change the environment first.
    AppProviders& build(std::function<void(AppEnvironment&)> configure = {});
    AppProviders& providers() { return *providers_; }
    // Drops the composition root (the database closes), keeping files, preferences, secure store and backend.
    void teardown();
    // A stand-in account and its session in the secure store, as a previous run would have left them; a negative
    // lifetime gives an expired token. Returns the account's id.
    QString storeSession(const QString& email, qint64 lifetimeSeconds);

    QTemporaryDir folder;
    FakeBackend backend;
    MemoryPreferences preferences;
    MemorySecureStore secureStore;
    FakeClock clock;
    FakeUuidGenerator uuids;
    FakeDeviceLocale deviceLocale;
    FakeMotionPreference motion;
    FakeUrlLauncher urlLauncher;
    RecordingAnalytics analytics;
    FakeSpeechSynthesizer speech;
    FakeAudioPlayer audioPlayer;
    FakePrinter printer;
    SystemSqliteLibrary sqlite;
    std::unique_ptr<FileAssetBundle> assets;
    std::unique_ptr<QNetworkAccessManager> network;

private:
    std::unique_ptr<AppProviders> providers_;
};

}  // namespace tovaka::test
