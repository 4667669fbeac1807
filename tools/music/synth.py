"""Offline synthesiser for the show's music: oscillators, drum one-shots, melodic
instruments, effects (spectral filters, reverb, delay, sidechain, limiter) and the
mixer that turns the arrangement in score.py into a 44.1 kHz stereo signal.

Everything is vectorised with numpy and seeded, so a render is bit-for-bit repeatable.
"""
import math
import wave

import numpy as np

SR = 44100
ROWS_PER_SECOND = 23.2
ROWS_PER_STEP = 2          # a step is a sixteenth note: 8 rows a beat
STEPS_PER_PATTERN = 32     # 64 rows, two bars of 4/4
ROWS_PER_PATTERN = 64


# ---------------------------------------------------------------- time and pitch

def row_sample(row):
    """Sample index at which a row starts (rows may be fractional)."""
    return int(round(row * SR / ROWS_PER_SECOND))


def step_sample(pattern, step):
    return row_sample(pattern * ROWS_PER_PATTERN + step * ROWS_PER_STEP)


_LETTERS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}


def note_midi(name):
    """'F1', 'Ab3', 'C#5' -> MIDI number (C4 = 60)."""
    semis = _LETTERS[name[0].upper()]
    i = 1
    while i < len(name) and name[i] in '#b':
        semis += 1 if name[i] == '#' else -1
        i += 1
    return 12 * (int(name[i:]) + 1) + semis


def midi_freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def parse_line(text):
    """'C5/6 Ab4/2 -/4' -> list of (step, length, token); checks it fills whole patterns."""
    events = []
    step = 0
    for tok in text.split():
        name, length = tok.split('/')
        length = int(length)
        if name != '-':
            events.append((step, length, name))
        step += length
    if step % STEPS_PER_PATTERN:
        raise ValueError('line does not fill whole patterns (%d steps): %s' % (step, text))
    return events, step // STEPS_PER_PATTERN


def parse_grid(text):
    """Drum/rhythm grid: '.' rest, 'o' ghost, 'x' hit, 'X' accent, '1'-'9' explicit velocity."""
    cells = text.replace(' ', '').replace('|', '')
    if len(cells) != STEPS_PER_PATTERN:
        raise ValueError('grid needs %d steps, has %d: %s' % (STEPS_PER_PATTERN, len(cells), text))
    out = []
    for i, c in enumerate(cells):
        if c == '.':
            continue
        vel = {'o': 0.35, 'x': 0.8, 'X': 1.0}.get(c)
        if vel is None:
            vel = int(c) / 9.0
        out.append((i, vel))
    return out


# ---------------------------------------------------------------- oscillators

def _as_array(f, n):
    return np.full(n, float(f)) if np.isscalar(f) else np.asarray(f, dtype=np.float64)


def _blep(t, dt):
    out = np.zeros_like(t)
    m = t < dt
    x = t[m] / dt[m]
    out[m] = x + x - x * x - 1.0
    m = t > 1.0 - dt
    x = (t[m] - 1.0) / dt[m]
    out[m] = x * x + x + x + 1.0
    return out


def saw(freq, n, phase0=0.0):
    """Band-limited (polyBLEP) sawtooth, freq scalar or per-sample array."""
    dt = _as_array(freq, n) / SR
    t = np.cumsum(dt) + phase0
    t -= np.floor(t)
    return 2.0 * t - 1.0 - _blep(t, dt)


def square(freq, n, phase0=0.0):
    dt = _as_array(freq, n) / SR
    t = np.cumsum(dt) + phase0
    t -= np.floor(t)
    t2 = t + 0.5
    t2 -= np.floor(t2)
    return (2.0 * t - _blep(t, dt)) - (2.0 * t2 - _blep(t2, dt))


def sine(freq, n, phase0=0.0):
    ph = np.cumsum(_as_array(freq, n) / SR) + phase0
    return np.sin(2.0 * np.pi * (ph - np.floor(ph)))


def noise(n, seed, channels=1):
    rng = np.random.default_rng(seed)
    x = rng.standard_normal((n, channels)) if channels > 1 else rng.standard_normal(n)
    return x * 0.5


# ---------------------------------------------------------------- filters

def lowpass_resp(f, fc, q=0.707, poles=2):
    r = f / fc
    h = 1.0 / np.sqrt((1.0 - r * r) ** 2 + (r / q) ** 2)
    return h ** (poles // 2)


def highpass_resp(f, fc, q=0.707, poles=2):
    r = np.maximum(f, 1e-3) / fc
    h = (r * r) / np.sqrt((1.0 - r * r) ** 2 + (r / q) ** 2)
    return h ** (poles // 2)


def bandpass_resp(f, fc, q=1.0):
    r = np.maximum(f, 1e-3) / fc
    return (r / q) / np.sqrt((1.0 - r * r) ** 2 + (r / q) ** 2)


def fft_filter(x, resp, taps=4096):
    """Static zero-phase filter; resp(freqs) gives the gain per bin. Short signals are
    filtered by one transform, long ones by a linear-phase FIR in overlap-add blocks."""
    n = len(x)
    if n <= 1 << 17:
        size = 1 << int(math.ceil(math.log2(max(n, 2))))
        g = resp(np.fft.rfftfreq(size, 1.0 / SR))
        X = np.fft.rfft(x, size, axis=0)
        X *= g[:, None] if x.ndim == 2 else g
        return np.fft.irfft(X, size, axis=0)[:n]
    h = np.fft.irfft(resp(np.fft.rfftfreq(taps, 1.0 / SR)), taps)
    h = np.roll(h, taps // 2) * np.hanning(taps)
    return _ola(x, h)[taps // 2:taps // 2 + n]


def _ola(x, h, block=1 << 16):
    """Full convolution of x (mono or stereo) with h (mono, or stereo per channel)."""
    n, m = len(x), len(h)
    size = 1 << int(math.ceil(math.log2(block + m - 1)))
    H = np.fft.rfft(h, size, axis=0)
    if x.ndim == 2 and H.ndim == 1:
        H = H[:, None]
    out = np.zeros((n + size,) + x.shape[1:])
    for b0 in range(0, n, block):
        seg = x[b0:b0 + block]
        y = np.fft.irfft(np.fft.rfft(seg, size, axis=0) * H, size, axis=0)
        out[b0:b0 + size] += y
    return out[:n + m - 1]


def spectral_filter(x, resp, n_fft=1024, hop=256):
    """Time-varying filter by short-time Fourier transform.

    resp(freqs, centres) returns gains of shape (frames, bins), where centres are the
    sample positions of the frame centres. Square-root Hann windows, hop a quarter or half
    of the frame."""
    mono = x.ndim == 1
    X = x[:, None] if mono else x
    n, ch = X.shape
    ratio = n_fft // hop
    win = np.sqrt(np.hanning(n_fft + 1)[:-1])
    frames = (n + n_fft) // hop + 1
    frames += (-frames) % ratio
    length = frames * hop + n_fft
    padded = np.zeros((ch, length))
    padded[:, n_fft:n_fft + n] = X.T
    out = np.zeros((ch, length))
    freqs = np.fft.rfftfreq(n_fft, 1.0 / SR)
    chunk = 2048
    for c0 in range(0, frames, chunk):
        c1 = min(frames, c0 + chunk)
        starts = np.arange(c0, c1) * hop
        g = resp(freqs, (starts - n_fft // 2).astype(np.float64))
        for c in range(ch):
            view = np.lib.stride_tricks.sliding_window_view(padded[c], n_fft)[::hop]
            spectrum = np.fft.rfft(view[c0:c1] * win, axis=1)
            spectrum *= g
            y = np.fft.irfft(spectrum, n_fft, axis=1)
            y *= win
            for ph in range(ratio):
                rows = y[ph::ratio]
                if len(rows):
                    s = starts[ph]
                    out[c, s:s + rows.size] += rows.reshape(-1)
    out = out[:, n_fft:n_fft + n].T / (ratio / 2.0)   # sum of hann at this overlap
    return out[:, 0] if mono else np.ascontiguousarray(out)


def control_at(curve, positions):
    """curve: (sample positions, values) breakpoints -> values at positions."""
    xs, ys = curve
    return np.interp(positions, xs, ys)


# ---------------------------------------------------------------- envelopes

def exp_env(n, tau, attack=0.0005):
    t = np.arange(n) / SR
    env = np.exp(-t / tau)
    a = max(1, int(attack * SR))
    env[:a] *= np.linspace(0.0, 1.0, a)
    return env


def adsr(n_gate, attack, decay, sustain, release):
    """Envelope for a note held n_gate samples, including its release tail."""
    a = max(1, int(attack * SR))
    d = max(1, int(decay * SR))
    r = max(1, int(release * SR))
    env = np.empty(n_gate + r)
    t = np.arange(n_gate)
    held = np.where(t < a, t / a, sustain + (1.0 - sustain) * np.exp(-np.maximum(t - a, 0) / d))
    env[:n_gate] = held
    last = held[-1] if n_gate else 0.0
    env[n_gate:] = last * np.exp(-np.arange(r) / (r / 5.0))
    return env


def pan_gains(pan):
    """Constant-power pan, -1 left .. +1 right."""
    a = (pan + 1.0) * np.pi / 4.0
    return np.cos(a), np.sin(a)


def place(buf, sound, start, gain=1.0, pan=0.0):
    """Adds a mono or stereo sound into a stereo buffer at a sample position."""
    if start >= len(buf):
        return
    end = min(len(buf), start + len(sound))
    s = sound[:end - start]
    if s.ndim == 1:
        gl, gr = pan_gains(pan)
        buf[start:end, 0] += s * gain * gl
        buf[start:end, 1] += s * gain * gr
    else:
        buf[start:end] += s * gain


# ---------------------------------------------------------------- drums

def kick():
    n = int(0.42 * SR)
    t = np.arange(n) / SR
    f = 46.0 + 150.0 * np.exp(-t / 0.03) + 260.0 * np.exp(-t / 0.004)
    body = np.sin(2 * np.pi * np.cumsum(f) / SR)
    body *= np.where(t < 0.09, 1.0, np.exp(-(t - 0.09) / 0.11))
    click = fft_filter(noise(n, 11), lambda fr: bandpass_resp(fr, 3500.0, 0.7)) * np.exp(-t / 0.003)
    k = np.tanh(1.8 * (body + 0.9 * click)) / np.tanh(1.8)
    k[-400:] *= np.linspace(1, 0, 400)
    return k


def snare():
    n = int(0.36 * SR)
    t = np.arange(n) / SR
    f1 = 190.0 * (1 + 0.25 * np.exp(-t / 0.01))
    tone = 0.55 * np.sin(2 * np.pi * np.cumsum(f1) / SR) * np.exp(-t / 0.055)
    tone += 0.25 * np.sin(2 * np.pi * 335.0 * t) * np.exp(-t / 0.035)
    body = fft_filter(noise(n, 12), lambda fr: bandpass_resp(fr, 4200.0, 0.45))
    body *= np.exp(-t / 0.12) * 1.6
    crack = fft_filter(noise(n, 13), lambda fr: highpass_resp(fr, 6000.0)) * np.exp(-t / 0.008) * 1.2
    s = np.tanh(1.4 * (tone + body + crack))
    s[:20] *= np.linspace(0, 1, 20)
    s[-400:] *= np.linspace(1, 0, 400)
    return s


def _metal(n, base=1.0):
    t = np.arange(n) / SR
    x = np.zeros(n)
    for r in (205.3, 304.4, 369.6, 522.7, 540.0, 800.0):
        x += np.sign(np.sin(2 * np.pi * r * 1.72 * base * t + r))
    return x / 6.0


def hat(open_=False, seed=14):
    n = int((0.45 if open_ else 0.09) * SR)
    t = np.arange(n) / SR
    raw = 0.6 * _metal(n) + noise(n, seed)
    x = fft_filter(raw, lambda fr: highpass_resp(fr, 7500.0, 0.8, 4))
    x *= exp_env(n, 0.16 if open_ else 0.022, attack=0.0003)
    x[-200:] *= np.linspace(1, 0, 200)
    return x * 1.4


def ride():
    n = int(0.9 * SR)
    t = np.arange(n) / SR
    bell = sum(np.sin(2 * np.pi * f * t) * a for f, a in ((2450.0, 0.5), (3620.0, 0.35), (5210.0, 0.25)))
    raw = 0.5 * _metal(n, 1.3) + 0.6 * noise(n, 15) + 0.3 * bell
    x = fft_filter(raw, lambda fr: highpass_resp(fr, 3800.0, 0.8, 4)) * exp_env(n, 0.28)
    return x * 0.9


def crash(seed=16):
    n = int(2.6 * SR)
    x = np.stack([0.4 * _metal(n, 1.1 + 0.05 * c) + noise(n, seed + c) for c in range(2)], axis=1)
    x = fft_filter(x, lambda fr: highpass_resp(fr, 3000.0, 0.7, 4) * lowpass_resp(fr, 14000.0))
    env = exp_env(n, 0.75, attack=0.002)
    return x * env[:, None] * 1.2


def shaker(seed=17):
    n = int(0.08 * SR)
    t = np.arange(n) / SR
    x = fft_filter(noise(n, seed), lambda fr: bandpass_resp(fr, 8000.0, 1.2))
    env = np.minimum(t / 0.006, 1.0) * np.exp(-t / 0.025)
    return x * env * 1.6


def rim():
    n = int(0.12 * SR)
    t = np.arange(n) / SR
    x = np.sin(2 * np.pi * 820.0 * t) * np.exp(-t / 0.018) + 0.5 * np.sin(2 * np.pi * 1650.0 * t) * np.exp(-t / 0.01)
    x += fft_filter(noise(n, 18), lambda fr: bandpass_resp(fr, 3000.0, 1.5)) * np.exp(-t / 0.006)
    return np.tanh(1.5 * x)


def impact():
    n = int(3.0 * SR)
    t = np.arange(n) / SR
    f = 38.0 + 50.0 * np.exp(-t / 0.35)
    boom = np.sin(2 * np.pi * np.cumsum(f) / SR) * np.exp(-t / 1.0)
    burst = fft_filter(noise(n, 19, 2), lambda fr: lowpass_resp(fr, 2500.0)) * np.exp(-t / 0.25)[:, None]
    x = boom[:, None] * 0.9 + burst * 0.7
    x[:30] *= np.linspace(0, 1, 30)[:, None]
    return np.tanh(1.3 * x)


# ---------------------------------------------------------------- melodic instruments

def supersaw(freq, n, voices, seed, spread_cents=14.0, width=0.8):
    """Stereo stack of detuned saws with random phases."""
    rng = np.random.default_rng(seed)
    out = np.zeros((n, 2))
    for v in range(voices):
        d = (v / (voices - 1) - 0.5) * 2.0 if voices > 1 else 0.0
        ratio = 2.0 ** (d * spread_cents / 1200.0)
        gl, gr = pan_gains(d * width)
        s = saw(freq * ratio, n, rng.random())
        out[:, 0] += s * gl
        out[:, 1] += s * gr
    return out / math.sqrt(voices)


def pluck(midi, seed=0, length=0.9, bright=1.0):
    """Plucked tone: harmonics whose decay speeds up with their number."""
    f0 = midi_freq(midi)
    n = int(length * SR)
    t = np.arange(n) / SR
    x = np.zeros(n)
    rng = np.random.default_rng(seed + midi)
    k = 1
    while k <= 18 and k * f0 < 15000:
        amp = (1.0 / k) * (0.55 if k % 2 == 0 else 1.0)
        x += amp * np.sin(2 * np.pi * k * f0 * t * (1 + 0.0004 * k) + rng.random() * 6.28) \
            * np.exp(-t * (2.2 + 1.6 * k / bright))
        k += 1
    x[:40] *= np.linspace(0, 1, 40)
    x[-300:] *= np.linspace(1, 0, 300)
    return x * 0.6


def stab(midis, seed=0):
    """Short chord hit for the drops, stereo."""
    n = int(0.5 * SR)
    out = np.zeros((n, 2))
    for i, m in enumerate(midis):
        out += supersaw(midi_freq(m), n, 3, seed + i * 7, 10.0, 0.6)
    t = np.arange(n) / SR
    out = fft_filter(out, lambda fr: lowpass_resp(fr, 2600.0, 0.9, 4) * highpass_resp(fr, 180.0))
    env = np.minimum(t / 0.003, 1.0) * np.exp(-t / 0.09)
    out *= env[:, None] / len(midis) * 1.6
    out[-300:] *= np.linspace(1, 0, 300)[:, None]
    return out


def mono_line(notes, n, glide=0.03, release=0.08, attack=0.006, decay=0.2, sustain=0.75):
    """Frequency and amplitude curves of a monophonic voice.

    notes: list of (start sample, length in samples, midi, velocity), sorted.
    Returns (freq, amp, onset_age) where onset_age is seconds since the last note-on."""
    logf = np.zeros(n)
    amp = np.zeros(n)
    age = np.full(n, 10.0)
    prev = None
    for i, (s, length, m, vel) in enumerate(notes):
        if s >= n:
            break
        nxt = notes[i + 1][0] if i + 1 < len(notes) else n
        end = min(n, nxt)
        target = math.log2(midi_freq(m))
        seg = np.full(end - s, target)
        if prev is not None and glide > 0:
            k = np.arange(end - s) / SR
            seg += (prev - target) * np.exp(-k / glide)
        logf[s:end] = seg
        age[s:end] = np.arange(end - s) / SR
        env = adsr(length, attack, decay, sustain, release) * vel
        e = min(n, s + len(env))
        amp[s:e] = np.maximum(amp[s:e], env[:e - s])
        prev = target
    if notes:
        first = notes[0][0]
        logf[:first] = math.log2(midi_freq(notes[0][2]))
    return 2.0 ** logf, amp, age


# ---------------------------------------------------------------- effects

def sidechain(n, hits, depth, tau=0.11, attack=0.004):
    """Gain curve that ducks by depth at each hit (sample positions) and recovers."""
    g = np.ones(n)
    length = int(tau * 5 * SR)
    t = np.arange(length) / SR
    shape = 1.0 - depth * np.exp(-t / tau) * np.minimum(1.0, t / attack + 0.3)
    for h in hits:
        if h >= n:
            continue
        e = min(n, h + length)
        g[h:e] = np.minimum(g[h:e], shape[:e - h])
    return g


def make_ir(seconds, seed, damp_from=9000.0, damp_to=1500.0, predelay=0.02):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    x = noise(n, seed, 2) * np.exp(-t * 6.9 / seconds)[:, None]
    span = float(n)
    x = spectral_filter(x, lambda fr, c: lowpass_resp(
        fr[None, :], (damp_from * (damp_to / damp_from) ** np.clip(c / span, 0, 1))[:, None]),
        n_fft=512, hop=128)
    pre = int(predelay * SR)
    ir = np.zeros((n + pre, 2))
    ir[pre:] = x
    ir[:, 1] = 0.85 * ir[:, 1] + 0.15 * ir[:, 0]
    return ir / np.sqrt(np.sum(ir ** 2) / 2)


def convolve(x, ir):
    """Stereo x with a stereo impulse response, channel by channel."""
    return _ola(x, ir, block=1 << 17)[:len(x)]


def pingpong(x, delay, feedback, taps=7):
    """Ping-pong echo of a stereo send; the echoes darken as they repeat."""
    mono = (x[:, 0] + x[:, 1]) * 0.5
    out = np.zeros_like(x)
    src = fft_filter(mono, lambda fr: highpass_resp(fr, 300.0) * lowpass_resp(fr, 5000.0))
    for k in range(1, taps + 1):
        if k == 3:
            src = fft_filter(src, lambda fr: lowpass_resp(fr, 3000.0))
        d = delay * k
        if d >= len(x):
            break
        out[d:, (k + 1) % 2] += src[:len(x) - d] * feedback ** (k - 1)
    return out


def widen_highs(x, cutoff=220.0):
    """Keeps the low end mono: the side signal below cutoff is removed."""
    mid = (x[:, 0] + x[:, 1]) * 0.5
    side = (x[:, 0] - x[:, 1]) * 0.5
    side = fft_filter(side, lambda fr: highpass_resp(fr, cutoff, 0.707, 4))
    return np.stack([mid + side, mid - side], axis=1)


def limiter(x, ceiling, block=256, radius=10):
    """Look-ahead brick-wall limiter: per-block peaks, a min-filter then a moving
    average of the gain (shorter than the min-filter, so no sample passes the ceiling)."""
    n = len(x)
    nb = (n + block - 1) // block
    pad = np.zeros((nb * block, x.shape[1]))
    pad[:n] = x
    peak = np.abs(pad).reshape(nb, block, -1).max(axis=(1, 2))
    need = np.minimum(1.0, ceiling / np.maximum(peak, 1e-9))
    r = radius
    ext = np.concatenate([np.ones(r), need, np.ones(r)])
    g = np.lib.stride_tricks.sliding_window_view(ext, 2 * r + 1).min(axis=1)
    s = r - 2
    ext = np.concatenate([np.full(s, g[0]), g, np.full(s, g[-1])])
    c = np.cumsum(np.concatenate([[0.0], ext]))
    smooth = (c[2 * s + 1:] - c[:-2 * s - 1]) / (2 * s + 1)
    centres = np.arange(nb) * block + block / 2
    gains = np.interp(np.arange(n), centres, smooth)
    return x * gains[:, None], float(need.min())


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


# ---------------------------------------------------------------- the song

BASS_DEGREES = {'R': 0, 'O': 12, '5': 7, '4': 5, 'b7': 10}
CUT_KEYS = ('pad_cut', 'bass_cut', 'drum_cut', 'arp_cut')


class _Plan:
    """Per-pattern view of the arrangement: what plays in pattern p, and automation curves."""

    def __init__(self, score):
        self.score = score
        self.patterns = []
        for s in score.SECTIONS:
            count = s['last'] - s['first'] + 1
            for i in range(count):
                self.patterns.append((s, i, count))

    def get(self, p, key, default=None):
        s, i, _ = self.patterns[p]
        v = s.get(key, default)
        return v[i % len(v)] if isinstance(v, list) else v

    def ramp(self, p, key, default):
        """(value at pattern start, value at pattern end)."""
        s, i, count = self.patterns[p]
        v = s.get(key, default)
        if not isinstance(v, tuple):
            return v, v
        a, b = v
        f0, f1 = i / count, (i + 1) / count
        if key in CUT_KEYS:
            return a * (b / a) ** f0, a * (b / a) ** f1
        return a + (b - a) * f0, a + (b - a) * f1

    def curve(self, key, default, absent):
        xs, ys = [], []
        for p in range(len(self.patterns)):
            s, _, _ = self.patterns[p]
            a, b = self.ramp(p, key, default) if key in s else (absent, absent)
            xs += [step_sample(p, 0), step_sample(p + 1, 0) - 1]
            ys += [a, b]
        return np.array(xs, dtype=np.float64), np.array(ys, dtype=np.float64)

    def chord(self, p):
        return self.score.CHORDS[self.get(p, 'chords')]


def _smooth(x, seconds):
    w = max(1, int(seconds * SR))
    c = np.cumsum(np.concatenate([np.zeros(w), x, np.full(w, x[-1])]))
    return ((c[2 * w:] - c[:-2 * w]) / (2 * w))[:len(x)]


def _curve_samples(curve, n, smooth=0.0):
    x = control_at(curve, np.arange(n, dtype=np.float64))
    return _smooth(x, smooth) if smooth else x


def _render_drums(plan, n):
    kit = {'kick': kick(), 'snare': snare(), 'hat': hat(), 'ohat': hat(True, 21), 'ride': ride(),
           'rim': rim(), 'shaker': shaker()}
    pans = {'kick': 0.0, 'snare': 0.0, 'hat': 0.25, 'ohat': 0.3, 'ride': -0.3, 'rim': -0.2, 'shaker': -0.45}
    levels = {'kick': 1.0, 'snare': 0.8, 'hat': 0.42, 'ohat': 0.28, 'ride': 0.16, 'rim': 0.35, 'shaker': 0.25}
    rng = np.random.default_rng(5)
    bus = np.zeros((n, 2))
    snares = np.zeros((n, 2))
    kicks = []
    for p in range(len(plan.patterns)):
        name = plan.get(p, 'drums')
        if not name:
            continue
        for inst, grid in plan.score.DRUMS[name].items():
            for step, vel in parse_grid(grid):
                at = step_sample(p, step)
                if inst == 'kick':
                    kicks.append(at)
                g = levels[inst] * vel * (1.0 + 0.06 * (rng.random() - 0.5))
                place(snares if inst == 'snare' else bus, kit[inst], at, g, pans[inst])
    bus += snares
    cut = _curve_samples(plan.curve('drum_cut', 20000.0, 20000.0), n)
    if cut.min() < 19000:
        bus = spectral_filter(bus, lambda f, c: lowpass_resp(
            f[None, :], cut[np.clip(c.astype(int), 0, n - 1)][:, None], 0.8, 2))
    bus = np.tanh(bus * 1.1) / 1.1
    return bus, snares, kicks


def _bass_notes(plan, n):
    reese, sub = [], []
    for p in range(len(plan.patterns)):
        name = plan.get(p, 'bass')
        if not name:
            continue
        root = note_midi(plan.chord(p)[0])
        events, _ = parse_line(plan.score.BASS[name])
        level = plan.get(p, 'bass_level', 1.0)
        for step, length, tok in events:
            s = step_sample(p, step)
            e = step_sample(p, step + length) - int(0.02 * SR)
            if plan.get(p, 'hold_last') and p == len(plan.patterns) - 1 and step + length == STEPS_PER_PATTERN:
                e = n - int(2.5 * SR)
            note = (s, e - s, root + BASS_DEGREES[tok], level)
            sub.append(note)
            if name != 'sub':
                reese.append(note)
    return reese, sub


def _render_bass(plan, n, kicks):
    reese_notes, sub_notes = _bass_notes(plan, n)
    out = np.zeros((n, 2))
    duck = sidechain(n, kicks, 0.55, 0.12)
    if reese_notes:
        f, amp, age = mono_line(reese_notes, n, glide=0.012, release=0.05, attack=0.004,
                                decay=0.4, sustain=0.85)
        s0 = reese_notes[0][0]
        s1 = min(n, reese_notes[-1][0] + reese_notes[-1][1] + int(0.2 * SR))
        m = s1 - s0
        fs = f[s0:s1]
        a = saw(fs * 0.9942, m, 0.1) + saw(fs * 1.0061, m, 0.6)
        b = saw(fs * 0.9968, m, 0.3) + saw(fs * 1.0035, m, 0.8)
        oct_ = 0.35 * saw(fs * 2.004, m, 0.5)
        x = np.stack([a + 0.4 * b + oct_, b + 0.4 * a + oct_], axis=1) * 0.5
        base = _curve_samples(plan.curve('bass_cut', 600.0, 600.0), n)[s0:s1]
        rate = _curve_samples(plan.curve('bass_lfo', 0.0, 0.0), n)[s0:s1]
        drive = _curve_samples(plan.curve('bass_drive', 1.5, 1.5), n)[s0:s1]
        pos = (np.arange(s0, s1) * ROWS_PER_SECOND / SR) / ROWS_PER_PATTERN
        lfo = np.where(rate > 0, np.sin(2 * np.pi * rate * pos - np.pi / 2), -1.0)
        cutoff = base * 2.0 ** (0.9 * lfo) * (1.0 + 1.8 * np.exp(-age[s0:s1] / 0.07))
        x = spectral_filter(x, lambda fr, c: lowpass_resp(
            fr[None, :], cutoff[np.clip(c.astype(int), 0, m - 1)][:, None], 1.4, 4))
        x *= amp[s0:s1, None]
        x = np.tanh(drive[:, None] * x) / np.tanh(drive[:, None])
        x = fft_filter(x, lambda fr: highpass_resp(fr, 110.0, 0.7, 4) * lowpass_resp(fr, 5000.0))
        out[s0:s1] += widen_highs(x, 250.0) * 0.55
    if sub_notes:
        f, amp, _ = mono_line(sub_notes, n, glide=0.012, release=0.06, attack=0.006,
                              decay=0.5, sustain=0.9)
        s = sine(f, n) * amp
        s = np.tanh(1.3 * s) / np.tanh(1.3)
        out += s[:, None] * 0.32
    return out * duck[:, None]


def _render_pads(plan, n, kicks, total):
    segs = []
    for p in range(len(plan.patterns)):
        if not plan.get(p, 'pad'):
            continue
        name = plan.get(p, 'chords')
        s, e = step_sample(p, 0), step_sample(p + 1, 0)
        if segs and segs[-1][2] == name and segs[-1][1] == s:
            segs[-1][1] = e
        else:
            segs.append([s, e, name])
    bus = np.zeros((n, 2))
    held = plan.get(len(plan.patterns) - 1, 'hold_last')
    for i, (s, e, name) in enumerate(segs):
        release = 0.9
        if held and i == len(segs) - 1:
            e = n - int(2.5 * SR)
            release = 2.3
        env = adsr(e - s, 0.3, 1.0, 1.0, release)
        m = min(len(env), n - s)
        for j, note in enumerate(plan.score.CHORDS[name][1].split()):
            x = supersaw(midi_freq(note_midi(note)), m, 5, 1000 + 17 * i + j, 18.0, 0.9)
            bus[s:s + m] += x * env[:m, None]
    cut = _curve_samples(plan.curve('pad_cut', 3000.0, 3000.0), n)
    pos = np.arange(n) / SR
    cut *= 2.0 ** (0.25 * np.sin(2 * np.pi * pos / 7.3))
    bus = spectral_filter(bus, lambda f, c: lowpass_resp(
        f[None, :], cut[np.clip(c.astype(int), 0, n - 1)][:, None], 0.9, 2) * highpass_resp(f[None, :], 120.0))
    level = _curve_samples(plan.curve('pad', 0.0, 0.0), n, smooth=0.15)
    duck = sidechain(n, kicks, 0.4, 0.15)
    return bus * (level * duck)[:, None] * 0.22


def _render_stabs(plan, n):
    bus = np.zeros((n, 2))
    cache = {}
    for p in range(len(plan.patterns)):
        name = plan.get(p, 'stab')
        if not name:
            continue
        chord = plan.get(p, 'chords')
        if chord not in cache:
            cache[chord] = stab([note_midi(x) for x in plan.score.CHORDS[chord][1].split()], 300)
        for step, vel in parse_grid(plan.score.STABS[name]):
            place(bus, cache[chord], step_sample(p, step), vel)
    return bus * 1.0


def _render_arp(plan, n):
    bus = np.zeros((n, 2))
    cache = {}
    for p in range(len(plan.patterns)):
        name = plan.get(p, 'arp')
        if not name:
            continue
        level = plan.get(p, 'arp_level', 0.5)
        notes = [note_midi(x) + 12 for x in plan.chord(p)[1].split()]
        cells = plan.score.ARP[name].replace(' ', '')
        for step, c in enumerate(cells):
            if c == '.':
                continue
            m = notes[int(c) % len(notes)]
            if m not in cache:
                cache[m] = pluck(m, 40)
            vel = level * (1.0 if step % 4 == 0 else 0.75)
            place(bus, cache[m], step_sample(p, step), vel, 0.35 if step % 4 else -0.35)
    cut = _curve_samples(plan.curve('arp_cut', 6000.0, 6000.0), n)
    bus = spectral_filter(bus, lambda f, c: lowpass_resp(
        f[None, :], cut[np.clip(c.astype(int), 0, n - 1)][:, None], 0.8, 2) * highpass_resp(f[None, :], 200.0))
    return bus * 0.5


def _render_lead(plan, n):
    notes, high = [], []
    for p in range(len(plan.patterns)):
        name = plan.get(p, 'lead')
        if not name:
            continue
        events, _ = parse_line(plan.score.LEAD[name])
        level = plan.get(p, 'lead_level', 0.8)
        for step, length, tok in events:
            s = step_sample(p, step)
            e = step_sample(p, step + length) - int(0.015 * SR)
            if plan.get(p, 'hold_last') and p == len(plan.patterns) - 1:
                e = n - int(2.5 * SR)
            notes.append((s, e - s, note_midi(tok), level))
            if plan.get(p, 'lead_octave'):
                high.append((s, e - s, note_midi(tok) + 12, level * 0.45))
    out = np.zeros((n, 2))
    for line, seed in ((notes, 0), (high, 1)):
        if not line:
            continue
        f, amp, age = mono_line(line, n, glide=0.025, release=0.14, attack=0.008, decay=0.4, sustain=0.7)
        vib = np.clip((age - 0.22) / 0.3, 0.0, 1.0) * np.sin(2 * np.pi * 5.6 * np.arange(n) / SR)
        f = f * 2.0 ** (0.2 * vib / 12.0)
        sq = 0.25 * square(f * 0.5, n, 0.2 + seed)
        x = np.stack([saw(f * 1.0045, n, 0.1 + seed) + sq, saw(f / 1.0045, n, 0.7 + seed) + sq], axis=1) * 0.5
        cutoff = 1700.0 * (1.0 + 2.2 * np.exp(-age / 0.15)) * (1.0 + seed)
        x = spectral_filter(x, lambda fr, c: lowpass_resp(
            fr[None, :], cutoff[np.clip(c.astype(int), 0, n - 1)][:, None], 1.1, 4))
        out += x * amp[:, None]
    return out * 0.6


def _render_texture(plan, n):
    level = _curve_samples(plan.curve('texture', 0.0, 0.0), n, smooth=0.6)
    active = np.nonzero(level > 1e-4)[0]
    out = np.zeros((n, 2))
    if len(active) == 0:
        return out
    s0, s1 = active[0], active[-1] + 1
    m = s1 - s0
    x = noise(m, 71, 2)
    pos = np.arange(s0, s1) / SR
    centre = 1400.0 * 2.0 ** (1.2 * np.sin(2 * np.pi * pos / 11.0))
    x = spectral_filter(x, lambda fr, c: bandpass_resp(
        fr[None, :], centre[np.clip(c.astype(int), 0, m - 1)][:, None], 3.0), n_fft=2048, hop=512)
    out[s0:s1] = x * level[s0:s1, None] * 0.8
    return out


def _sweep_noise(m, f_from, f_to, q, seed):
    x = noise(m, seed, 2)
    return spectral_filter(x, lambda fr, c: bandpass_resp(
        fr[None, :], (f_from * (f_to / f_from) ** np.clip(c / m, 0, 1))[:, None], q), n_fft=2048, hop=512)


def _render_fx(plan, n):
    bus = np.zeros((n, 2))
    big = impact()
    cym = crash()
    for i, (kind, p, length) in enumerate(plan.score.FX):
        s = step_sample(p, 0)
        if kind == 'impact':
            place(bus, big, s, 0.6)
        elif kind == 'crash':
            place(bus, cym, s, 0.4)
        else:
            e = step_sample(p + length, 0)
            m = e - s
            t = np.arange(m) / m
            if kind == 'riser':
                x = _sweep_noise(m, 250.0, 9000.0, 2.5, 300 + i) * (t ** 1.6)[:, None] * 0.9
                root = note_midi(plan.chord(p)[0]) + 24
                f = midi_freq(root) * 2.0 ** (2.0 * t ** 1.5)
                saws = supersaw(f, m, 5, 400 + i, 25.0, 1.0)
                saws = fft_filter(saws, lambda fr: lowpass_resp(fr, 3000.0) * highpass_resp(fr, 150.0))
                x += saws * (t ** 2)[:, None] * 0.18
                x[-60:] *= np.linspace(1, 0, 60)[:, None]
            elif kind == 'swell':
                x = _sweep_noise(m, 2000.0, 7000.0, 1.2, 500 + i) * (t ** 3)[:, None] * 0.7
                x[-60:] *= np.linspace(1, 0, 60)[:, None]
            else:   # downlifter
                x = _sweep_noise(m, 7000.0, 200.0, 2.0, 600 + i) * ((1 - t) ** 2)[:, None] * 0.6
            place(bus, x, s)
    return bus


def render_song(score, log=print):
    """Renders the whole arrangement; returns the stereo mix (peak -1.8 dBFS) and its buses."""
    plan = _Plan(score)
    n = int(score.RENDER_SECONDS * SR)
    log('drums')
    drums, snares, kicks = _render_drums(plan, n)
    log('bass')
    bass = _render_bass(plan, n, kicks)
    log('pads')
    pads = _render_pads(plan, n, kicks, n)
    log('stabs, arp, lead')
    stabs = _render_stabs(plan, n)
    arp = _render_arp(plan, n)
    lead = _render_lead(plan, n)
    log('texture, fx')
    tex = _render_texture(plan, n)
    fx = _render_fx(plan, n)
    log('delay, reverb')
    delay_samples = row_sample(6)     # dotted eighth
    echoes = pingpong(lead * 0.35 + arp * 0.45, delay_samples, 0.45)
    send = pads * 0.35 + lead * 0.3 + arp * 0.4 + snares * 0.12 + stabs * 0.3 + tex * 0.5 + fx * 0.45 + echoes * 0.3
    verb = convolve(send, make_ir(2.8, 90))
    verb = fft_filter(verb, lambda fr: highpass_resp(fr, 180.0))
    mix = drums + bass + pads + stabs + arp + lead + tex + fx + echoes * 0.8 + verb * 0.3
    mix *= _curve_samples(plan.curve('master', 1.0, 1.0), n, smooth=0.05)[:, None]
    buses = dict(drums=drums, bass=bass, pads=pads, stabs=stabs, arp=arp, lead=lead, texture=tex,
                 fx=fx, echoes=echoes, reverb=verb)
    # Level: the loudest section sits around -10 dBFS RMS before the limiter.
    a, b = step_sample(58, 0), step_sample(70, 0)
    rms = np.sqrt(np.mean(mix[a:b] ** 2))
    mix *= 10 ** (-10.0 / 20) / rms
    # The ceiling leaves room for the overshoot of MP3 encoding, which lands near -1 dBFS.
    ceiling = 10 ** (-1.8 / 20)
    mix, least = limiter(mix, ceiling)
    log('limiter: deepest gain %.2f dB' % (20 * np.log10(least)))
    mix *= ceiling / np.max(np.abs(mix))
    fade = int(1.5 * SR)
    mix[-fade:] *= (np.cos(np.linspace(0.0, np.pi / 2, fade)) ** 2)[:, None]
    return mix, buses


def render_to(score, path):
    mix, _ = render_song(score)
    write_wav(path, mix)
