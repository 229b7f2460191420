/*
 * Presents the playable ranges of an MP3 file as one continuous, seekable, read-only stream.
 * open() maps the file once to find the ranges, then gives each range a running start offset in
 * the view. readData() turns a position in the view back into an offset in the file. The ranges,
 * starts and size are rebuilt on each open(), so reads are only meaningful after it succeeds.
 */
#include "platform/mp3_playback_device.h"

#include <algorithm>

namespace lumavo {

Mp3PlaybackDevice::Mp3PlaybackDevice(const QString& path, QObject* parent)
    : QIODevice(parent), m_file(path) {}

bool Mp3PlaybackDevice::open(OpenMode mode) {
    if (mode != ReadOnly || !m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    m_ranges.clear();
    const qint64 fileSize = m_file.size();
    // Mapped, so a long recording is walked without reading it into memory.
    if (uchar* mapped = fileSize > 0 ? m_file.map(0, fileSize) : nullptr) {
        m_ranges = Mp3Frames::playableRanges(mapped, fileSize);
        m_file.unmap(mapped);
    }
    // When no ranges are found, or the map fails, a non-empty file is served whole; an empty file
    // gets size 0.
    if (m_ranges.isEmpty() && fileSize > 0)
        m_ranges.append({0, fileSize});
    m_starts.clear();
    m_size = 0;
    // Ranges of lengths 100 and 50 give starts 0 and 100 and a size of 150.
    for (const Mp3Frames::Range& r : m_ranges) {
        m_starts << m_size;
        m_size += r.length;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void Mp3PlaybackDevice::close() {
    QIODevice::close();
    m_file.close();
}

bool Mp3PlaybackDevice::seek(qint64 pos) {
    if (pos < 0 || pos > m_size)
        return false;
    return QIODevice::seek(pos);
}

qint64 Mp3PlaybackDevice::readData(char* data, qint64 maxSize) {
    qint64 done = 0;
    qint64 at = pos();
    while (done < maxSize && at < m_size) {
        // The last range that starts at or before `at`.
        const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), at);
        const qsizetype i = (it - m_starts.cbegin()) - 1;
        const Mp3Frames::Range& r = m_ranges[i];
        const qint64 within = at - m_starts[i];
        // A read stops at its range's end, and the loop carries on in the next range, so one call
        // may span several ranges.
        const qint64 n = std::min(maxSize - done, r.length - within);
        if (!m_file.seek(r.offset + within))
            return done > 0 ? done : -1;
        const qint64 got = m_file.read(data + done, n);
        if (got <= 0)
            return done > 0 ? done : -1;
        done += got;
        at += got;
    }
    return done;
}

} // namespace lumavo
