#include "core/home_banner.h"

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
    // The pattern matched by hand: a map of 150,000 keys takes a regex match each far longer than this.
    static const QString kStage = QStringLiteral("stage_");
    qint64 best = 0;
    for (const auto& [key, ms] : readMap.entries()) {
        // The first "stage_" followed by digits and a "." is the match; \d+ cannot stop short of a ".".
        for (qsizetype at = key.indexOf(kStage); at >= 0; at = key.indexOf(kStage, at + 1)) {
            const qsizetype digits = at + kStage.size();
            qsizetype end = digits;
            while (end < key.size() && key[end] >= u'0' && key[end] <= u'9')
                ++end;
            if (end == digits || end == key.size() || key[end] != u'.')
                continue;
            bool ok = false;
            const qint64 n = QStringView(key).sliced(digits, end - digits).toLongLong(&ok, 10);
            if (ok) // a run of digits too long for a number is no stage
                best = std::max(best, n);
            break;
        }
    }
    return best;
}

} // namespace lumavo
