#pragma once

#include <QList>
#include <QtGlobal>

namespace lumavo {

// The audio frames of an MP3 file, found by walking its frame headers. A recording joined from parts
// carries every part's Xing/Info (or VBRI) frame and ID3 tags; a player that meets the first Info frame
// takes that part's length for the whole file and loses its place on a seek. Played without those frames
// the file shows its whole length and seeks anywhere, while the file itself stays as checked.
class Mp3Frames {
public:
    struct Range {
        qint64 offset = 0;
        qint64 length = 0;
        bool operator==(const Range&) const = default;
    };

    // The byte ranges to play, in order: every audio frame, without the tag frames, ID3 tags and bytes
    // that belong to no frame. Empty when no audio frame was found.
    static QList<Range> playableRanges(const uchar* data, qint64 size);

    // The length of the frame whose header starts at `p` (4 bytes readable), or 0 when it is no header.
    static int frameLength(const uchar* p);
    // Whether the frame at `p`, `length` bytes long, is a Xing, Info or VBRI header frame.
    static bool isTagFrame(const uchar* p, int length);
};

} // namespace lumavo
