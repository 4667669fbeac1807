#!/usr/bin/env python3
"""Makes tests/fixtures/tone.mp3, the small music file the audio and music-clock tests play.

Six seconds of 44.1 kHz stereo: half a second of silence, then a 440 Hz tone on the left
and a 660 Hz tone on the right. The tone starts at sample ONSET exactly, so a test can check
that the decoder drops the encoder's delay and padding (the first decoded sample is the first
sample written here, and the decoded length is exactly FRAMES).

Usage: tools/make_test_mp3.py [output.mp3]   (needs the lame encoder)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
FRAMES = 6 * RATE          # 264600 sample frames
ONSET = RATE // 2          # first non-silent frame
AMPLITUDE = 12000


def samples():
    out = bytearray()
    for i in range(FRAMES):
        if i < ONSET:
            left = right = 0
        else:
            t = (i - ONSET) / RATE
            left = int(AMPLITUDE * math.sin(2 * math.pi * 440.0 * t))
            right = int(AMPLITUDE * math.sin(2 * math.pi * 660.0 * t))
        out += struct.pack('<hh', left, right)
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'tests', 'fixtures', 'tone.mp3')
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'tone.wav')
        with wave.open(wav, 'wb') as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(samples())
        # Constant bit rate, output rate pinned so lame does not resample at a low bit rate.
        subprocess.run(['lame', '--quiet', '--cbr', '-b', '80', '--resample', '44.1', '-m', 's',
                        wav, target], check=True)
    print(f'{target}: {FRAMES} frames at {RATE} Hz, tone from frame {ONSET}, '
          f'{os.path.getsize(target)} bytes')


if __name__ == '__main__':
    main()
