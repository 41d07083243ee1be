#pragma once

#include <QMap>

#include "platform/keyring.h"

namespace tovaka {

// What a machine's keyring holds; it outlives every run of the program.
struct KeyringContents {
    QMap<QString, QString> values;
    int calls = 0;
};

// The keyring as one run of the program finds it: running, or not there at all.
class KeyringDouble : public Keyring {
public:
    KeyringDouble(KeyringContents& contents, bool reachable) : contents_(contents), reachable_(reachable) {}

    QCoro::Task<KeyringAnswer> read(QString key) override {
        ++contents_.calls;
        if (!reachable_) co_return unreachable();
        if (!contents_.values.contains(key)) co_return KeyringAnswer{KeyringAnswer::Status::notFound, {}, {}};
        co_return KeyringAnswer{KeyringAnswer::Status::ok, contents_.values.value(key), {}};
    }
    QCoro::Task<KeyringAnswer> write(QString key, QString value) override {
        ++contents_.calls;
        if (!reachable_) co_return unreachable();
        contents_.values.insert(key, value);
        co_return KeyringAnswer{KeyringAnswer::Status::ok, {}, {}};
    }
    QCoro::Task<KeyringAnswer> remove(QString key) override {
        ++contents_.calls;
        if (!reachable_) co_return unreachable();
        if (contents_.values.remove(key) == 0) co_return KeyringAnswer{KeyringAnswer::Status::notFound, {}, {}};
        co_return KeyringAnswer{KeyringAnswer::Status::ok, {}, {}};
    }

private:
    static KeyringAnswer unreachable() {
        return KeyringAnswer{KeyringAnswer::Status::unavailable, {}, QStringLiteral("no secret service")};
    }

    KeyringContents& contents_;
    bool reachable_;
};

}  // namespace tovaka
