#include "data/repositories/drift_user_settings_repository.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <optional>
#include <stdexcept>

#include "data/database/daos/user_settings_dao.h"
#include "data/models/user_settings_mapper.h"
#include "platform/clock.h"
#include "platform/device_locale.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// Turns the DAO's watched row into records, one delivery at a time and in order. A delivery without a row
// waits for getSettings (which creates the row) before any later delivery is passed on.
class SettingsWatch : public QObject, public WatchSubscription {
public:
    SettingsWatch(UserSettingsRepository* repo, Watched<UserSettings>::OnValue onValue,
                  Watched<UserSettings>::OnError onError)
        : repo_(repo), onValue_(std::move(onValue)), onError_(std::move(onError)) {}

    void start(const WatchedQuery<std::optional<Row>>& rows) {
        rows_ = rows.subscribe(
            [this](const std::optional<Row>& row) {
                pending_.push_back(row);
                pump();
            },
            [this](std::exception_ptr error) { fail(error); });
    }

private:
    void pump() {
        QPointer<SettingsWatch> self(this);
        while (self && !busy_ && !pending_.empty()) {
            std::optional<Row> row = std::move(pending_.front());
            pending_.pop_front();
            if (!row) {
                busy_ = true;
                createAndDeliver(self, repo_);
                return;
            }
            std::optional<UserSettings> settings;
            try {
                settings = UserSettingsDataMapper::toEntity(*row);
            } catch (...) {
                // A row that cannot be read must not unwind into the event loop.
                fail(std::current_exception());
                continue;
            }
            onValue_(*settings);  // may end the subscription
        }
    }

    void fail(std::exception_ptr error) {
        if (onError_) onError_(error);
    }

    static QCoro::Task<> createAndDeliver(QPointer<SettingsWatch> self, UserSettingsRepository* repo) {
        std::optional<UserSettings> settings;
        std::exception_ptr error;
        try {
            settings = co_await repo->getSettings();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) co_return;
        self->busy_ = false;
        if (error)
            self->fail(error);
        else
            self->onValue_(*settings);
        if (self) self->pump();
    }

    UserSettingsRepository* repo_;
    Watched<UserSettings>::OnValue onValue_;
    Watched<UserSettings>::OnError onError_;
    std::unique_ptr<WatchSubscription> rows_;
    std::deque<std::optional<Row>> pending_;
    bool busy_ = false;
};

}  // namespace

DriftUserSettingsRepository::DriftUserSettingsRepository(UserSettingsDao& dao, const Clock& clock, UuidGenerator& uuids,
                                                         const DeviceLocale& locale)
    : dao_(dao), clock_(clock), uuids_(uuids), locale_(locale) {}

DriftUserSettingsRepository::~DriftUserSettingsRepository() { *alive_ = false; }

QCoro::Task<UserSettings> DriftUserSettingsRepository::getSettings() {
    const std::shared_ptr<bool> alive = alive_;
    auto reading = dao_.getSettings();
    std::optional<Row> row = co_await reading;
    // The program may be closing meanwhile: a caller that goes on with this store must not find it gone.
    if (!*alive) throw std::runtime_error("the settings store was closed");
    if (row) co_return UserSettingsDataMapper::toEntity(*row);
    // The first read of a new store lands here.
    const Timestamp now = clock_.now();
    const UserSettings defaults{
        .id = uuids_.newUuid(),
        .appLanguage = deviceDefaultLanguage(locale_.localeName()),
        .createdAt = now,
        .updatedAt = now,
    };
    // Another first read may have won the race: ensureSettings then hands back its row, not ours.
    const Row stored = co_await dao_.ensureSettings(UserSettingsEntityMapper::toCompanion(defaults));
    if (!*alive) throw std::runtime_error("the settings store was closed");
    co_return UserSettingsDataMapper::toEntity(stored);
}

Watched<UserSettings> DriftUserSettingsRepository::watchSettings() {
    return Watched<UserSettings>([this, rows = dao_.watchSettings()](Watched<UserSettings>::OnValue onValue,
                                                                     Watched<UserSettings>::OnError onError) {
        auto watch = std::make_unique<SettingsWatch>(this, std::move(onValue), std::move(onError));
        watch->start(rows);
        return std::unique_ptr<WatchSubscription>(std::move(watch));
    });
}

QCoro::Task<> DriftUserSettingsRepository::updateSettings(UserSettings settings) {
    const UserSettings stamped = settings.copyWith({.updatedAt = clock_.now()});
    co_await dao_.upsertSettings(UserSettingsEntityMapper::toCompanion(stamped));
}

QCoro::Task<UserSettings> DriftUserSettingsRepository::patchSettings(UserSettings::Changes changes) {
    // Creates the row with defaults when there is none, so that the transaction below always finds one.
    const std::shared_ptr<bool> alive = alive_;
    auto ensuring = getSettings();
    co_await ensuring;
    if (!*alive) throw std::runtime_error("the settings store was closed");
    changes.updatedAt = clock_.now();
    auto patching = dao_.patchSettings([changes](const Row& row) {
        return UserSettingsEntityMapper::toCompanion(UserSettingsDataMapper::toEntity(row).copyWith(changes));
    });
    const Row stored = co_await patching;
    if (!*alive) throw std::runtime_error("the settings store was closed");
    co_return UserSettingsDataMapper::toEntity(stored);
}

AppLanguage DriftUserSettingsRepository::deviceDefaultLanguage(const QString& localeName) {
    QString code = localeName.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code == u"iw") code = QStringLiteral("he");  // the obsolete code for Hebrew, still reported by some systems
    return enumFromName(code, AppLanguage::he);
}

}  // namespace tovaka
