/*
 * Passes saving, reading and deleting one secret to SecureStore under a fixed key, finishing when
 * the store's own task does.
 */
#include "core/cache/secure_cache_helper.h"

#include "core/cache/secure_store.h"

QCoro::Task<> SecureCacheHelper::saveData(QString token) const {
    co_await SecureStore::write(kKey, token);
}

QCoro::Task<std::optional<QString>> SecureCacheHelper::getData() const {
    co_return co_await SecureStore::read(kKey);
}

QCoro::Task<> SecureCacheHelper::removeData() const {
    co_await SecureStore::remove(kKey);
}
