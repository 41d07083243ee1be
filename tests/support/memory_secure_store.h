/*
 * Holds secure-store values in a public QMap for tests, with switches that make reads or writes
 * fail and one read count shared by both read paths.
 */
#pragma once

#include <QMap>

#include "platform/secure_store.h"

namespace tovaka {

class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++readCount;
        // A failing store and a missing key both give nullopt here, so the caller cannot tell them
        // apart.
        if (failReads || !values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }

    // A failing store says so here, where read() can only give nothing.
    QCoro::Task<SecureRead> readEntry(QString key) override {
        ++readCount;
        if (failReads) co_return SecureRead::unreadable();
        if (!values.contains(key)) co_return SecureRead::nothing();
        co_return SecureRead::valueOf(values.value(key));
    }

    QCoro::Task<bool> write(QString key, QString value) override {
        // A refused write leaves values untouched.
        if (failWrites) co_return false;
        values.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override {
        if (failWrites) co_return false;
        values.remove(key);
        co_return true;
    }

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;  // also fails remove
    int readCount = 0;
};

}  // namespace tovaka
