/*
 * By default readEntry maps read's optional to found or absent, so a failed read looks absent.
 */
#include "platform/secure_store.h"

namespace tovaka {

QCoro::Task<SecureRead> SecureStore::readEntry(QString key) {
    auto reading = read(std::move(key));
    const std::optional<QString> value = co_await reading;
    if (value) co_return SecureRead::valueOf(*value);
    co_return SecureRead::nothing();
}

}  // namespace tovaka
