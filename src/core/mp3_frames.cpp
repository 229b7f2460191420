#include "core/mp3_frames.h"

#include <cstring>

namespace lumavo {

namespace {

// kbit/s by [MPEG-1 or not][layer I, II, III][index]; 0 = free or bad.
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// Hz by version bits (0 = MPEG-2.5, 2 = MPEG-2, 3 = MPEG-1) and index.
int sampleRate(int version, int index) {
    static constexpr int kRates[3] = {44100, 48000, 32000};
    if (index == 3 || version == 1)
        return 0;
    const int base = kRates[index];
    return version == 3 ? base : version == 2 ? base / 2 : base / 4;
}

bool hasTag(const uchar* p, int length, int offset, const char* tag) {
    return offset + 4 <= length && std::memcmp(p + offset, tag, 4) == 0;
}

// An ID3v2 tag's whole length at p (header, footer), or 0.
qint64 id3v2Length(const uchar* p, qint64 left) {
    if (left < 10 || std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF)
        return 0;
    for (int i = 6; i < 10; ++i)
        if (p[i] & 0x80)
            return 0;
    const qint64 body = (qint64(p[6]) << 21) | (qint64(p[7]) << 14) | (qint64(p[8]) << 7) | qint64(p[9]);
    const qint64 total = 10 + body + ((p[5] & 0x10) ? 10 : 0);
    return total <= left ? total : 0;
}

} // namespace

int Mp3Frames::frameLength(const uchar* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    if (layerBits == 0)
        return 0;
    const int layer = 3 - layerBits; // 0 = I, 1 = II, 2 = III
    const int kbps = kBitrates[version == 3 ? 0 : 1][layer][p[2] >> 4];
    const int rate = sampleRate(version, (p[2] >> 2) & 3);
    if (kbps == 0 || rate == 0)
        return 0;
    const int padding = (p[2] >> 1) & 1;
    if (layer == 0)
        return (12 * kbps * 1000 / rate + padding) * 4;
    const int factor = (layer == 2 && version != 3) ? 72 : 144;
    return factor * kbps * 1000 / rate + padding;
}

bool Mp3Frames::isTagFrame(const uchar* p, int length) {
    const int version = (p[1] >> 3) & 3;
    const bool mono = (p[3] >> 6) == 3;
    // The tag follows the side information, whose size depends on the version and the channels.
    const int sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const int at = 4 + sideInfo;
    return hasTag(p, length, at, "Xing") || hasTag(p, length, at, "Info") || hasTag(p, length, 36, "VBRI");
}

QList<Mp3Frames::Range> Mp3Frames::playableRanges(const uchar* data, qint64 size) {
    QList<Range> out;
    auto keep = [&out](qint64 offset, qint64 length) {
        if (!out.isEmpty() && out.back().offset + out.back().length == offset)
            out.back().length += length;
        else
            out.append({offset, length});
    };
    qint64 pos = 0;
    while (pos + 4 <= size) {
        const uchar* p = data + pos;
        if (const qint64 id3 = id3v2Length(p, size - pos)) {
            pos += id3;
            continue;
        }
        if (size - pos >= 128 && std::memcmp(p, "TAG", 3) == 0 && frameLength(p) == 0) {
            pos += 128; // ID3v1 at the end of a part
            continue;
        }
        const int length = frameLength(p);
        if (length > 0 && pos + length <= size) {
            // A header must be followed by another one (or the end), so stray sync bytes are not frames.
            const qint64 next = pos + length;
            const bool chained = next + 4 > size || frameLength(data + next) > 0 ||
                                 id3v2Length(data + next, size - next) > 0 ||
                                 (size - next >= 3 && std::memcmp(data + next, "TAG", 3) == 0);
            if (chained) {
                if (!isTagFrame(p, length))
                    keep(pos, length);
                pos = next;
                continue;
            }
        }
        ++pos;
    }
    return out;
}

} // namespace lumavo
