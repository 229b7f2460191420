#pragma once

#include <QString>
#include <functional>

namespace lumavo {

// How one keyring call ended.
struct KeyringAnswer {
    enum class Status {
        Done,     // read found a value, or the write or removal happened
        NotFound, // no such entry
        Absent,   // this desktop has no keyring at all
        Denied,   // the user (or the keyring's policy) refused
        Failed,   // anything else: the keyring did not do it
    };
    Status status = Status::Failed;
    QString value;   // the secret, for a read that found one
    QString message; // the keyring's own words when it did not do it
};

// The system keyring, called from the UI thread. Each call answers exactly once through `answer`, possibly
// long after the caller stopped waiting (a password prompt left open) or never; the keyring keeps whatever
// the call needs alive until it answers.
class Keyring {
public:
    using Answer = std::function<void(KeyringAnswer)>;
    virtual ~Keyring() = default;
    virtual void read(const QString& key, Answer answer) = 0;
    virtual void write(const QString& key, const QString& value, Answer answer) = 0;
    virtual void remove(const QString& key, Answer answer) = 0;
};

} // namespace lumavo
