// The audio library calls over one output device. Streams hold their whole decoded PCM.
// The device takes samples in callbacks; each callback tells when the first sample it takes
// will be heard, which pins the stream's audible clock. Between callbacks the position is
// interpolated with the monotonic clock, held at or above the last position reported, and
// never ahead of what the device has taken. Devices without callbacks (silent, virtual)
// place the clock directly at play, seek and resume.
#include "platform/audio/bass.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/mp3_decode.h"
#include "platform/audio/output.h"
#include "platform/platform.h"

namespace {

enum { MAX_STREAMS = 16 };

// Each callback gives one observation of when frame 0 is heard. Late callbacks are scheduling
// delays, so the earliest of the recent observations is trusted: an earlier one moves the clock
// forward at once; when the earliest of the window is later than the clock (drift between the
// sound card and the monotonic clock, or output that fell behind), the clock slows down to
// close the distance with a time constant of CLOCK_SETTLE seconds, by at most CLOCK_SLEW_RATE,
// so it never jumps back and one stray late window barely moves it.
constexpr int CLOCK_WINDOW = 32;
constexpr double CLOCK_SETTLE = 0.5;
constexpr double CLOCK_SLEW_RATE = 0.05;

struct AudioStream {
    HSTREAM handle;    // 0: free slot
    int16_t* pcm;      // interleaved stereo
    uint64_t frames;
    uint32_t rate;
    double playRate;   // frames heard per second: rate times the playback speed
    DWORD state;       // BASS_ACTIVE_STOPPED, _PLAYING or _PAUSED
    int neverMoved;    // not yet sought or paused (the virtual device then plays at its clock)
    double readFrame;  // next frame the device takes
    double floorFrame; // where the current run of playing started: reported at least this
    double reported;   // last position reported (frames); the position while not playing
    int anchored;      // t0 is known
    double t0;         // clock time at which frame 0 is (or would be) heard
    double lastCallback;  // clock time of the last callback that took samples
    double observed[CLOCK_WINDOW];  // the last observations of t0, a ring
    int observedCount;              // how many of them are filled
    int observedNext;               // where the next goes
};

struct AudioDevice {
    AudioDeviceKind kind;
    int pulls;                      // 1: takes samples in callbacks
    double (*now)();
    int (*open)(DWORD freq, char* reason, size_t reasonSize);  // sets `latency`
    void (*start)();
    void (*close)();
};

std::mutex audioLock;
int initialised = 0;
DWORD outputRate = 44100;
AudioDeviceKind selectedKind = AUDIO_DEVICE_OUTPUT;
const AudioDevice* device = nullptr;
double latency = 0;
AudioStream streams[MAX_STREAMS];
DWORD nextSerial = 1;

double testTime = 0;
double testLatency = 0;
std::vector<int16_t> testOutput;
double virtualTime = 0;

AudioStream* findStream(DWORD handle) {
    if (!handle) return nullptr;
    AudioStream* s = &streams[handle % MAX_STREAMS];
    return s->handle == handle ? s : nullptr;
}

// Audible position in frames at clock time t; advances the stream to STOPPED at its end.
double audibleFrame(AudioStream* s, double t) {
    if (s->state != BASS_ACTIVE_PLAYING) return s->reported;
    double p = s->anchored ? (t - s->t0) * s->playRate : s->floorFrame;
    if (p < s->floorFrame) p = s->floorFrame;
    if (device->pulls && p > s->readFrame) p = s->readFrame;
    if (p > (double)s->frames) p = (double)s->frames;
    if (p < s->reported) p = s->reported;
    s->reported = p;
    if (p >= (double)s->frames) s->state = BASS_ACTIVE_STOPPED;
    return p;
}

// Starts a run of playing (or of waiting to play) at frame p, at clock time t.
void placeStream(AudioStream* s, double p, double t) {
    s->readFrame = p;
    s->floorFrame = p;
    s->reported = p;
    s->anchored = 0;
    s->observedCount = 0;
    s->observedNext = 0;
    if (!device->pulls) {
        s->anchored = 1;
        s->t0 = (device->kind == AUDIO_DEVICE_VIRTUAL && s->neverMoved) ? 0.0 : t - p / s->playRate;
    }
}

// One device callback at clock time t: mixes every playing stream into `out`.
void mixLocked(int16_t* out, size_t outFrames, double t) {
    memset(out, 0, outFrames * 4);
    for (AudioStream& s : streams) {
        if (!s.handle || s.state != BASS_ACTIVE_PLAYING || s.readFrame >= (double)s.frames) continue;
        s.observed[s.observedNext] = t + latency - s.readFrame / s.playRate;
        s.observedNext = (s.observedNext + 1) % CLOCK_WINDOW;
        if (s.observedCount < CLOCK_WINDOW) s.observedCount++;
        double earliest = s.observed[0];
        for (int i = 1; i < s.observedCount; i++) earliest = fmin(earliest, s.observed[i]);
        if (!s.anchored || earliest < s.t0) {
            s.t0 = earliest;
            s.anchored = 1;
        } else {
            double dt = fmax(t - s.lastCallback, 0.0);
            s.t0 += fmin((earliest - s.t0) * fmin(1.0, dt / CLOCK_SETTLE), CLOCK_SLEW_RATE * dt);
        }
        s.lastCallback = t;
        double step = s.playRate / outputRate;
        const int16_t* pcm = s.pcm;
        const uint64_t last = s.frames - 1;
        for (size_t i = 0; i < outFrames; i++) {
            double f = s.readFrame + step * i;
            if (f >= (double)s.frames) break;
            uint64_t a = (uint64_t)f;
            double w = f - (double)a;
            for (int c = 0; c < 2; c++) {
                double v = pcm[a * 2 + c];
                if (w > 0 && a < last) v += (pcm[(a + 1) * 2 + c] - v) * w;
                int mixed = out[i * 2 + c] + (int)lrint(v);
                out[i * 2 + c] = (int16_t)(mixed > 32767 ? 32767 : mixed < -32768 ? -32768 : mixed);
            }
        }
        s.readFrame = fmin(s.readFrame + step * outFrames, (double)s.frames);
    }
}

// ---- Devices ----

double testNow() { return testTime; }
double virtualNow() { return virtualTime; }

int noOpen(DWORD, char*, size_t) { return 1; }
void noAction() {}

// The backend's sound output.
int outputOpen(DWORD freq, char* reason, size_t reasonSize) {
    return platformAudioOutput()->open(freq, &latency, reason, reasonSize);
}
void outputStart() { platformAudioOutput()->start(); }
void outputClose() { platformAudioOutput()->close(); }

const AudioDevice devices[] = {
    {AUDIO_DEVICE_OUTPUT, 1, platformSeconds, outputOpen, outputStart, outputClose},
    {AUDIO_DEVICE_SILENT, 0, platformSeconds, noOpen, noAction, noAction},
    {AUDIO_DEVICE_TEST, 1, testNow, noOpen, noAction, noAction},
    {AUDIO_DEVICE_VIRTUAL, 0, virtualNow, noOpen, noAction, noAction},
};

}  // namespace

// ---- Library calls ----

BOOL BASS_Init(int deviceNumber, DWORD freq, DWORD, void*, const void*) {
    if (initialised) return FALSE;
    AudioDeviceKind kind;
    if (deviceNumber == -1) {
        kind = selectedKind;
    } else if (deviceNumber == 0) {
        kind = AUDIO_DEVICE_SILENT;
    } else {
        return FALSE;
    }
    outputRate = freq ? freq : 44100;
    latency = kind == AUDIO_DEVICE_TEST ? testLatency : 0;
    char reason[256] = "";
    if (!devices[kind].open(outputRate, reason, sizeof reason)) {
        // Only the sound output can fail to open; the show then still plays, silently.
        static int warned = 0;
        if (!warned) {
            fprintf(stderr, "VORN warning: no audio output (%s); the music plays silently in real time\n",
                    reason);
            warned = 1;
        }
        kind = AUDIO_DEVICE_SILENT;
        latency = 0;
    }
    device = &devices[kind];
    initialised = 1;
    device->start();
    return TRUE;
}

BOOL BASS_Free() {
    if (!initialised) return FALSE;
    device->close();  // outside the lock: closing waits for the callback thread
    std::lock_guard<std::mutex> lock(audioLock);
    for (AudioStream& s : streams) {
        free(s.pcm);
        s = AudioStream{};
    }
    initialised = 0;
    return TRUE;
}

BOOL BASS_Start() {
    if (!initialised) return FALSE;
    device->start();
    return TRUE;
}

BOOL BASS_Update(DWORD) { return initialised ? TRUE : FALSE; }

// A file decoded ahead by audioPrefetchFile. Never freed: its thread is detached and may still
// run when the process ends early.
struct Prefetch {
    std::mutex lock;
    std::condition_variable finishedSignal;
    std::string path;
    bool pending = false;
    bool finished = false;
    int decoded = 0;
    int16_t* pcm = nullptr;
    uint64_t frames = 0;
    uint32_t rate = 0;
};
static Prefetch* prefetch = new Prefetch;

void audioPrefetchFile(const char* path) {
    if (!path) return;
    std::lock_guard<std::mutex> guard(prefetch->lock);
    if (prefetch->pending) return;
    prefetch->path = path;
    prefetch->pending = true;
    prefetch->finished = false;
    std::string file = path;
    std::thread([file] {
        int16_t* pcm = nullptr;
        uint64_t frames = 0;
        uint32_t rate = 0;
        int decoded = audioDecodeMp3(file.c_str(), &pcm, &frames, &rate);
        std::lock_guard<std::mutex> done(prefetch->lock);
        prefetch->decoded = decoded;
        prefetch->pcm = pcm;
        prefetch->frames = frames;
        prefetch->rate = rate;
        prefetch->finished = true;
        prefetch->finishedSignal.notify_all();
    }).detach();
}

// Decodes path, or takes its prefetched decode (waiting for it to finish).
static int decodeFile(const char* path, int16_t** pcm, uint64_t* frames, uint32_t* rate) {
    {
        std::unique_lock<std::mutex> guard(prefetch->lock);
        if (prefetch->pending && prefetch->path == path) {
            prefetch->finishedSignal.wait(guard, [] { return prefetch->finished; });
            prefetch->pending = false;
            *pcm = prefetch->pcm;
            *frames = prefetch->frames;
            *rate = prefetch->rate;
            prefetch->pcm = nullptr;
            return prefetch->decoded;
        }
    }
    return audioDecodeMp3(path, pcm, frames, rate);
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD) {
    if (!initialised || mem || offset || length || !file) return 0;
    int16_t* pcm = nullptr;
    uint64_t frames = 0;
    uint32_t rate = 0;
    if (!decodeFile((const char*)file, &pcm, &frames, &rate)) return 0;
    std::lock_guard<std::mutex> lock(audioLock);
    for (int i = 0; i < MAX_STREAMS; i++) {
        AudioStream& s = streams[i];
        if (s.handle) continue;
        s = AudioStream{};
        // Handles are never 0 and a freed handle is not soon given out again.
        s.handle = (nextSerial++ % 0x0FFFFFFFu + 1) * MAX_STREAMS + i;
        s.pcm = pcm;
        s.frames = frames;
        s.rate = rate;
        s.playRate = rate;
        s.state = BASS_ACTIVE_STOPPED;
        s.neverMoved = 1;
        return s.handle;
    }
    free(pcm);
    return 0;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s) return FALSE;
    free(s->pcm);
    *s = AudioStream{};
    return TRUE;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s) return FALSE;
    double t = device->now();
    if (restart) {
        s->neverMoved = 0;
        s->state = BASS_ACTIVE_PLAYING;
        placeStream(s, 0, t);
        return TRUE;
    }
    if (s->state == BASS_ACTIVE_PLAYING) return TRUE;
    s->state = BASS_ACTIVE_PLAYING;
    placeStream(s, s->reported, t);
    return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s || s->state != BASS_ACTIVE_PLAYING) return FALSE;
    // What was taken but not yet heard is dropped; playing resumes from what was heard.
    s->reported = floor(audibleFrame(s, device->now()));
    s->readFrame = s->reported;
    s->neverMoved = 0;
    if (s->state == BASS_ACTIVE_PLAYING) s->state = BASS_ACTIVE_PAUSED;
    return TRUE;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s) return BASS_ACTIVE_STOPPED;
    audibleFrame(s, device->now());
    return s->state;
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s || mode != BASS_POS_BYTE) return (QWORD)-1;
    return (QWORD)floor(audibleFrame(s, device->now())) * 4;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s || mode != BASS_POS_BYTE) return (QWORD)-1;
    return s->frames * 4;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s || mode != BASS_POS_BYTE) return FALSE;
    int64_t frame = (int64_t)pos < 0 ? 0 : (int64_t)(pos / 4);
    if ((uint64_t)frame > s->frames) frame = (int64_t)s->frames;
    s->neverMoved = 0;
    placeStream(s, (double)frame, device->now());
    return TRUE;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s) return -1;
    return (double)((int64_t)pos / 4) / s->rate;
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double seconds) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s) return (QWORD)-1;
    return (QWORD)((int64_t)floor(seconds * s->rate) * 4);
}

void audioOutputMix(int16_t* out, size_t frames) {
    double t = platformSeconds();
    std::lock_guard<std::mutex> lock(audioLock);
    mixLocked(out, frames, t);
}

// ---- Our own additions ----

void audioSelectDevice(AudioDeviceKind kind) { selectedKind = kind; }

BOOL audioSetSpeed(HSTREAM handle, double speed) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(handle);
    if (!s || !(speed > 0)) return FALSE;
    double t = device->now();
    double heard = audibleFrame(s, t);
    s->playRate = s->rate * speed;
    // A new run of playing from what was heard, at the new rate.
    if (s->state == BASS_ACTIVE_PLAYING) {
        s->neverMoved = 0;
        placeStream(s, heard, t);
    }
    return TRUE;
}

AudioDeviceKind audioDeviceInUse() { return device ? device->kind : selectedKind; }


void audioTestSetTime(double seconds) {
    std::lock_guard<std::mutex> lock(audioLock);
    testTime = seconds;
}

void audioTestSetLatency(double seconds) {
    std::lock_guard<std::mutex> lock(audioLock);
    testLatency = seconds;
    if (initialised && device->kind == AUDIO_DEVICE_TEST) latency = seconds;
}

const int16_t* audioTestConsume(DWORD bytes) {
    std::lock_guard<std::mutex> lock(audioLock);
    size_t frames = bytes / 4;
    testOutput.resize(frames * 2 + 2);
    if (initialised && device->kind == AUDIO_DEVICE_TEST) {
        mixLocked(testOutput.data(), frames, testTime);
    } else {
        memset(testOutput.data(), 0, testOutput.size() * sizeof(int16_t));
    }
    return testOutput.data();
}

void audioSetVirtualTime(double seconds) {
    std::lock_guard<std::mutex> lock(audioLock);
    virtualTime = seconds;
}

int audioStreamPCM(HSTREAM stream, const int16_t** samples, QWORD* bytes, DWORD* rate) {
    std::lock_guard<std::mutex> lock(audioLock);
    AudioStream* s = findStream(stream);
    if (!s) return 0;
    if (samples) *samples = s->pcm;
    if (bytes) *bytes = s->frames * 4;
    if (rate) *rate = s->rate;
    return 1;
}
