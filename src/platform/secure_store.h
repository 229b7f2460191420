#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace lumavo {

class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Small secrets (device id, login token, dark-mode flag). A missing key reads as nullopt; any other
// failure throws SecureStoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a missing key succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace lumavo
