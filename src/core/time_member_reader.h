#pragma once

#include "core/json_util.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace lumavo {

// Reads the top-level members of a JSON object as epoch milliseconds, straight from the text into a list
// and a hash (an ordered JSON object searches its members on every insert, which made large maps
// quadratic). An integer is taken as it is, a real cut towards zero, a text as a whole number when the
// reader is told so; anything else (bool, null, list, object, a number qint64 cannot hold) gives none. A
// member read twice keeps its first place and its last value, as a decoded object would. Anything but an
// object stops the reading.
class TimeMemberReader final : public JsonEvents {
public:
    enum class Texts { Dropped, WholeNumbers };
    explicit TimeMemberReader(Texts texts) : m_texts(texts) {}

    struct Member {
        QString key;
        std::optional<qint64> ms; // none: not a number we can hold
    };
    std::vector<Member> members;

    // A real as epoch milliseconds, cut towards zero; none outside what qint64 holds.
    static std::optional<qint64> realMillis(double value);

    bool null() override { return value(std::nullopt); }
    bool boolean(bool) override { return value(std::nullopt); }
    bool integer(qint64 v) override { return value(v); }
    bool unsignedInteger(quint64 v) override;
    bool real(double v) override { return value(realMillis(v)); }
    bool string(std::string& v) override;
    bool startObject() override { return open(); }
    bool key(std::string& name) override;
    bool endObject() override { return close(); }
    bool startArray() override { return m_depth == 0 ? false : open(); }
    bool endArray() override { return close(); }

private:
    bool open();
    bool close() {
        --m_depth;
        return true;
    }
    bool value(std::optional<qint64> ms);

    Texts m_texts;
    int m_depth = 0;
    QString m_key;
    QHash<QString, size_t> m_index;
};

} // namespace lumavo
