#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace lumavo {

// The two community counts of the welcome screen (fellow travellers, sections finished by all of them),
// fetched at most once a day, with the cached and then the fixed counts standing in.
class StatsService {
public:
    StatsService() = delete;

    static constexpr qint64 kFallbackPeers = 218;
    static constexpr qint64 kFallbackLi = 2148;
    static constexpr std::chrono::milliseconds kLimit{6000};

    using Counts = std::pair<qint64, qint64>; // fellow travellers, sections

    // Loads the cached counts. Never throws.
    static QCoro::Task<void> init();
    // The counts, asking the service unless today's are cached. Never throws.
    static QCoro::Task<Counts> summary();

    // What is known now, without asking.
    static std::optional<qint64> cachedPeers();
    static std::optional<QString> cachedPeersDay();
    static std::optional<qint64> cachedLi();
    static Counts cachedOrFallback();

    // n with "," between groups of three digits from the right, for four digits or more.
    static QString _fmt(qint64 n);
    static QString _today();

    struct Cache {
        std::optional<qint64> cachedPeers;
        std::optional<QString> cachedPeersDay;
        std::optional<qint64> cachedLi;
        bool loading = false;
    };

private:
    static QCoro::Task<void> fetch(QString today);
};

} // namespace lumavo
