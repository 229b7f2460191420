#!/usr/bin/env python3
"""Makes spoken.mp3, the short recording the audio player test plays.

espeak-ng speaks a line into a WAV file; libmp3lame0 (installed with GStreamer's good plugins, no
headers or command-line tool needed) encodes it at 32 kbit/s CBR, and an Info frame that counts the
frames goes in front, as the service's recording parts carry one each.

    tests/platform/data/make_test_mp3.py   # writes spoken.mp3 beside this script
"""
import ctypes
import os
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def frame_length(header):
    """Length of an MPEG-2 Layer III frame (the only kind this script makes)."""
    assert header[0] == 0xFF and header[1] & 0xFE == 0xF2, header.hex()
    kbps = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160][header[2] >> 4]
    rate = [22050, 24000, 16000][(header[2] >> 2) & 3]
    return 72 * kbps * 1000 // rate + ((header[2] >> 1) & 1)


def with_info_header(frames):
    """The frames behind an Info frame that gives their count and the file's length."""
    count, pos = 0, 0
    while pos < len(frames):
        pos += frame_length(frames[pos:pos + 4])
        count += 1
    assert pos == len(frames)
    header = bytes([frames[0], frames[1], frames[2] & ~0x02, frames[3]])  # no padding
    size = frame_length(header)
    # Mono MPEG-2: 9 bytes of side information, then the tag with its frame and byte counts.
    tag = header + bytes(9) + b"Info" + (3).to_bytes(4, "big") + count.to_bytes(4, "big") \
        + (size + len(frames)).to_bytes(4, "big")
    return tag + bytes(size - len(tag)) + frames


def main():
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "say.wav")
        subprocess.run(["espeak-ng", "-v", "cmn-latn-pinyin", "-w", wav_path, "你好，平安。"], check=True)
        with wave.open(wav_path) as w:
            rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
            pcm = w.readframes(w.getnframes())
    assert channels == 1 and width == 2

    lame = ctypes.CDLL("libmp3lame.so.0")
    lame.lame_encode_flush.restype = ctypes.c_int
    lame.lame_init.restype = ctypes.c_void_p
    for name in ("lame_set_in_samplerate", "lame_set_out_samplerate", "lame_set_num_channels",
                 "lame_set_brate", "lame_init_params", "lame_close"):
        getattr(lame, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if "set" in name else [])
    lame.lame_set_mode.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lame.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int,
                                        ctypes.c_char_p, ctypes.c_int]
    lame.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    gf = lame.lame_init()
    lame.lame_set_in_samplerate(gf, rate)
    lame.lame_set_out_samplerate(gf, rate)
    lame.lame_set_num_channels(gf, 1)
    lame.lame_set_mode(gf, 3)  # mono
    lame.lame_set_brate(gf, 32)
    assert lame.lame_init_params(gf) == 0

    samples = len(pcm) // 2
    out = ctypes.create_string_buffer(samples + samples // 4 + 7200 + 16384)
    n = lame.lame_encode_buffer(gf, pcm, pcm, samples, out, len(out))
    assert n >= 0
    mp3 = bytearray(out.raw[:n])
    n = lame.lame_encode_flush(gf, out, len(out))
    mp3 += out.raw[:n]
    lame.lame_close(gf)
    mp3 = with_info_header(bytes(mp3))

    with open(os.path.join(HERE, "spoken.mp3"), "wb") as f:
        f.write(mp3)
    print(len(mp3), "bytes")


if __name__ == "__main__":
    main()
