#include "core/home_banner.h"

#include "core/ecma_regex.h"

#include <algorithm>

namespace lumavo {

namespace {
const char16_t* const kSayings[7] = {
    u"不是与别人赛跑，是与自己里面的呼召对齐。",
    u"根若稳，枝自然舒展。",
    u"真正的成功，是生命的成熟。",
    u"Lumavo，一程一里，慢慢前行。",
    u"听见旷野的声音，才听得见呼召。",
    u"你不是孤身上路，有一群路人同行。",
    u"今日所需的力量，今日必不缺席。",
};
} // namespace

int HomeBanner::sayingRow(const QDateTime& now) {
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    const qint64 days = start.msecsTo(now) / (24LL * 3600 * 1000); // truncates toward zero
    return int(((days % 7) + 7) % 7);
}

QString HomeBanner::sayingOfTheDay(const QDateTime& now) {
    return QString::fromUtf16(kSayings[sayingRow(now)]);
}

qint64 HomeBanner::currentStageOf(const ReadMap& readMap) {
    static const QRegularExpression re = ecma::regex(u"stage_(\\d+)\\.");
    qint64 best = 0;
    for (const auto& [key, ms] : readMap.entries()) {
        const auto m = re.match(key);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 n = m.captured(1).toLongLong(&ok, 10);
        if (ok) // a run of digits too long for a number is no stage
            best = std::max(best, n);
    }
    return best;
}

} // namespace lumavo
