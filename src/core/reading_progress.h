#pragma once

#include <QString>
#include <QStringList>

namespace lumavo {

// How far the reader has scrolled an ordinary section's page, and the reminders against skimming it: at most
// three per page, at least four seconds apart, each of the next level.
class ReadingProgress {
public:
    // Within this many pixels of the end counts as at the end.
    static constexpr double kEndSlackPx = 32;
    // Only two updates more than 16 ms and less than 600 ms apart measure a speed.
    static constexpr qint64 kMinGapMs = 16;
    static constexpr qint64 kMaxGapMs = 600;
    // Faster than this (pixels per second) is skimming.
    static constexpr double kFastPxPerSecond = 1600;
    static constexpr int kMaxReminders = 3;
    static constexpr qint64 kReminderGapMs = 4000;

    struct Update {
        // The progress line or the read mark has something new to show.
        bool changed = false;
        // 1..3 when a reminder of that level is due now; 0 otherwise.
        int reminderLevel = 0;
    };

    // One scroll update at offset `px` of a page that scrolls at most `max` pixels, at `nowMs` (epoch
    // milliseconds). The app's own scrolling (`byUser` false) moves the progress but is never skimming.
    Update scrolled(double px, double max, qint64 nowMs, bool byUser = true);

    double progress() const { return m_progress; }
    // True until the first scroll update of a page that can scroll.
    bool reachedEnd() const { return m_reachedEnd; }
    int remindersShown() const { return m_nudgeCount; }

    // The texts of a level; level 3 and above share the last list.
    static const QStringList& reminderTexts(int level);
    // The text of a level at a moment, picked by the moment's microseconds.
    static QString reminderText(int level, qint64 nowMicros);

private:
    int _detectFastSwipe(double px, qint64 nowMs);

    double m_progress = 0;
    bool m_reachedEnd = true;
    double m_lastScrollPixels = 0;
    qint64 m_lastScrollAt = 0;
    int m_nudgeCount = 0;
    qint64 m_lastNudgeAt = 0;
};

} // namespace lumavo
