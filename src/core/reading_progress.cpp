/*
 * Tracks how far one page is scrolled and rations the reminders against skimming. scrolled()
 * updates the progress fraction and the at-end flag. For user scrolls it then measures speed
 * through _detectFastSwipe(); for the app's own jumps it only moves the last position. Both paths
 * leave m_lastScrollPixels and m_lastScrollAt at this update. reminderTexts() and reminderText()
 * give the words for a level that scrolled() returns.
 */
#include "core/reading_progress.h"

#include <algorithm>
#include <cmath>

namespace lumavo {

ReadingProgress::Update ReadingProgress::scrolled(double px, double max, qint64 nowMs, bool byUser) {
    Update u;
    if (max > 0) {
        const double progress = std::clamp(px / max, 0.0, 1.0);
        // With max 1000, any offset from 968 (1000 − 32) upward counts as at the end.
        const bool atEnd = px >= max - kEndSlackPx;
        u.changed = progress != m_progress || atEnd != m_reachedEnd;
        m_progress = progress;
        m_reachedEnd = atEnd;
    } else if (!m_reachedEnd) {
        m_reachedEnd = true;
        u.changed = true;
    }
    if (byUser) {
        u.reminderLevel = _detectFastSwipe(px, nowMs);
    } else {
        // Still the last position: the user's next update measures from here, not across the jump.
        m_lastScrollPixels = px;
        m_lastScrollAt = nowMs;
    }
    return u;
}

int ReadingProgress::_detectFastSwipe(double px, qint64 nowMs) {
    int level = 0;
    const qint64 dt = nowMs - m_lastScrollAt;
    // An m_lastScrollAt of 0 means there was no earlier update, so the first one only records its
    // position; gaps of 16 ms or less, or 600 ms or more, measure nothing.
    if (m_lastScrollAt > 0 && dt > kMinGapMs && dt < kMaxGapMs) {
        // For example, 400 px in 200 ms is 2000 px/s, above 1600, so a reminder may be due.
        const double speed = std::abs(px - m_lastScrollPixels) / (double(dt) / 1000.0);
        if (speed > kFastPxPerSecond && m_nudgeCount < kMaxReminders &&
            nowMs - m_lastNudgeAt > kReminderGapMs) {
            ++m_nudgeCount;
            m_lastNudgeAt = nowMs;
            // The level equals the count so far, so a page's reminders come at levels 1, 2 and 3
            // in turn.
            level = m_nudgeCount;
        }
    }
    m_lastScrollPixels = px;
    m_lastScrollAt = nowMs;
    return level;
}

const QStringList& ReadingProgress::reminderTexts(int level) {
    static const QStringList level1{
        QStringLiteral("嘿，你这手指比创业风口还快 😄 这一里路，值得你慢一点走。"),
        QStringLiteral("页面飞得像坐过山车——但创业这趟，不是越快越稳哦。"),
        QStringLiteral("检测到你正在「秒翻」📜 别急，这一里是写给此刻的你，不是 KPI。"),
        QStringLiteral("你划得这么快，是不是想早点「完成任务」？这一里，恰恰不欢迎「完成任务」。"),
        QStringLiteral("快进可以追剧，但这一里路快进不了成长。要不，倒回去慢慢看？"),
        QStringLiteral("指尖赛跑冠军诞生了🏆 不过……这里比的不是谁划得快。"),
        QStringLiteral("你刚刚的滑动速度，App 都替你捏了把汗。慢下来，我们在。"),
        QStringLiteral("涉嫌「为了读而读」🚓 请放慢脚步，这一里是陪你，不是考你。"),
        QStringLiteral("这页内容又不会跑，它就在屏幕上等你。呼吸一下，再继续。"),
        QStringLiteral("你赶得好急呀——是生意催你，还是心里在催自己？这一里，允许你停。"),
    };
    static const QStringList level2{
        QStringLiteral("创业不是儿戏，一步踏错就可能全盘皆输。这一里，是让你先站稳，不是先冲。"),
        QStringLiteral("我们只是想陪着你走，不怕慢，怕的是跌倒了再也爬不起来。慢慢来。"),
        QStringLiteral("你此刻的难，这一里或许正好接得住。别为了「读完」而读完，读进心里才算数。"),
        QStringLiteral("生活不如意、生意艰难的时候，最容易「赶进度」来逃避。停下来，看这一里。"),
        QStringLiteral("不要为了进度而读，不要为了应付而读。你读的不是任务，是陪你走的人。"),
        QStringLiteral("快，有时候是怕。慢下来，才看得见这一步该怎么走。"),
        QStringLiteral("这一里路，是有人替你想过的。值得你用一个深呼吸的时间，认真看完。"),
        QStringLiteral("你不需要向谁证明「读完了」。你只需要，真的被这一里陪到一次。"),
        QStringLiteral("别把这一里当成待办清单上的一格。它是有人想对你说的话。"),
        QStringLiteral("读得快，不等于走得快。这一里，是为你此刻的处境留的。"),
    };
    static const QStringList level3{
        QStringLiteral("好啦，不追着你了。这一里就在原地，等你愿意慢下来的时候。"),
        QStringLiteral("最后一句：创业再难，也别难为自己。我们陪你，不赶时间。"),
        QStringLiteral("这一里路，你随时可以回来。我们不数你读了几天，只在意你走没走稳。"),
    };
    if (level <= 1)
        return level1;
    return level == 2 ? level2 : level3;
}

QString ReadingProgress::reminderText(int level, qint64 nowMicros) {
    const QStringList& texts = reminderTexts(level);
    const qint64 n = texts.size();
    // The double modulo keeps the index in range even for a negative nowMicros: −3 with 10 texts
    // gives ((−3 % 10) + 10) % 10 = 7.
    return texts[qsizetype(((nowMicros % n) + n) % n)];
}

} // namespace lumavo
