#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The store could not be opened, or a change could not be made lasting.
class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A persistent key-value store of texts with an in-memory copy. open() loads it on the first
// call (the same store for the whole run); read() answers from memory; write() and remove()
// change memory at once and complete when the change is on disk.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // Throws PreferenceStoreError when the store cannot be read.
    virtual QCoro::Task<> open() = 0;
    // Only valid after open(). None when the key is absent.
    [[nodiscard]] virtual std::optional<QString> read(const QString &key) const = 0;
    // Throw PreferenceStoreError when the change could not be written; memory is then left
    // as it was before the call.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};
