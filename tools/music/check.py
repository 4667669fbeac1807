"""Measures a rendered or encoded music file: duration, peak, clipping, RMS per section
of the arrangement, and where the kicks land against the 174 BPM row grid.

usage: check.py FILE.wav|FILE.mp3 [--spectrogram OUT.png]
Exits non-zero when the file is too short, clips, or a kick is off the grid.
"""
import os
import subprocess
import sys

import numpy as np

import score
import synth

MIN_SECONDS = 221.0
# Patterns whose first step has a kick in the arrangement.
KICK_PATTERNS = (6, 8, 12, 13, 20, 36, 48, 58, 65, 70)
MAX_OFFSET_MS = 1.0


def load(path):
    """Decodes to float stereo at 44.1 kHz; ffmpeg honours the MP3 encoder-delay tag."""
    raw = subprocess.run(['ffmpeg', '-v', 'error', '-i', path, '-f', 'f32le', '-acodec', 'pcm_f32le',
                          '-ac', '2', '-ar', str(synth.SR), '-'], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype='<f4').reshape(-1, 2).astype(np.float64)


def db(v):
    return 20.0 * np.log10(max(v, 1e-12))


def kick_offset_ms(x, pattern, template):
    """Offset of the best match of the kick around the start of a pattern (+ is late)."""
    expect = synth.step_sample(pattern, 0)
    win = int(0.03 * synth.SR)
    mono = x[:, 0] + x[:, 1]
    seg = mono[expect - win:expect + win + len(template)]
    corr = np.correlate(seg, template, mode='valid')
    return (int(np.argmax(corr)) - win) * 1000.0 / synth.SR


def main(argv):
    path = argv[1]
    x = load(path)
    seconds = len(x) / synth.SR
    peak = np.max(np.abs(x))
    clipped = int(np.sum(np.abs(x) >= 0.9999))
    print('%s: %.3f s, peak %.2f dBFS, %d clipped samples' % (path, seconds, db(peak), clipped))
    print('%-18s %8s %8s %9s %9s' % ('section', 'patterns', 'RMS dB', 'low dB', 'high dB'))
    for s in score.SECTIONS:
        a, b = synth.step_sample(s['first'], 0), synth.step_sample(s['last'] + 1, 0)
        seg = x[a:b]
        spectrum = np.abs(np.fft.rfft(seg[:, 0] + seg[:, 1]))
        fr = np.fft.rfftfreq(len(seg), 1.0 / synth.SR)
        tot = np.sum(spectrum ** 2)
        low = np.sum(spectrum[fr < 150] ** 2) / tot
        high = np.sum(spectrum[fr > 5000] ** 2) / tot
        print('%-18s %3d-%-4d %8.1f %9.1f %9.1f' % (s['name'], s['first'], s['last'],
                                                  db(np.sqrt(np.mean(seg ** 2))), 10 * np.log10(low),
                                                  10 * np.log10(high)))
    tail = x[synth.step_sample(score.SHOW_PATTERNS, 0):]
    print('after the show end: %.2f s, RMS %.1f dB, last 0.1 s RMS %.1f dB' % (
        len(tail) / synth.SR, db(np.sqrt(np.mean(tail ** 2))), db(np.sqrt(np.mean(x[-4410:] ** 2)))))
    template = synth.kick()[:int(0.05 * synth.SR)]
    offsets = [kick_offset_ms(x, p, template) for p in KICK_PATTERNS]
    print('kick offsets (ms) at patterns %s: %s' % (
        list(KICK_PATTERNS), ' '.join('%.2f' % o for o in offsets)))
    print('pattern 12 starts at %.4f s' % (12 * 64 / synth.ROWS_PER_SECOND))
    if '--spectrogram' in argv:
        out = argv[argv.index('--spectrogram') + 1]
        wav = out + '.wav'
        synth.write_wav(wav, x)
        subprocess.run(['sox', wav, '-n', 'remix', '1,2', 'spectrogram', '-x', '1800', '-y', '400',
                        '-z', '90', '-o', out], check=True)
        os.remove(wav)
    failures = []
    if seconds < MIN_SECONDS:
        failures.append('shorter than %.0f s' % MIN_SECONDS)
    if clipped:
        failures.append('clips')
    if max(abs(o) for o in offsets) > MAX_OFFSET_MS:
        failures.append('kicks off the grid')
    if failures:
        print('FAIL: ' + ', '.join(failures))
        return 1
    print('OK')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
