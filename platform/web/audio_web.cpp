// The audio library's calls in a web browser: the browser decodes the MP3 (decodeAudioData)
// and Web Audio plays it; the position is the audio context's time heard now (its output
// timestamp, which counts the output's latency), since playback started from an offset. The
// page makes the audio context on the viewer's click; where the browser keeps it from
// running, the music is silent and the position follows the page's clock instead.
// Our additions for tests and captures (test and virtual devices, prefetching, the decoded
// samples) have nothing to do here: a page neither captures nor decodes ahead.
#include <emscripten.h>

#include <cmath>
#include <cstdint>

#include "platform/audio/bass.h"

// The JavaScript side keeps the audio context, one stream (Module.vornMusic) and the clock the
// stream's position follows: the audio heard now, or the page's clock for a silent stream.
EM_JS(int, webAudioInit, (), {
    if (!Module.vornAudioContext) {
        try {
            Module.vornAudioContext = new AudioContext();
        } catch (e) {
            Module.vornAudioContext = null;
        }
    }
    // The output's timestamp counts from the page's clock in Chromium and Firefox; WebKitGTK's
    // counts from another origin, so a stamp is taken only when it lies in the page's recent past.
    Module.vornAudioClock = function(audible) {
        var context = Module.vornAudioContext;
        if (!audible || !context) return performance.now() / 1000;
        if (context.getOutputTimestamp) {
            var stamp = context.getOutputTimestamp();
            var now = performance.now(), age = now - stamp.performanceTime;
            if ((stamp.contextTime > 0 || stamp.performanceTime > 0) && age >= 0 && age < 1000)
                return stamp.contextTime + age / 1000;
        }
        return context.currentTime - (context.outputLatency || 0) - (context.baseLatency || 0);
    };
    return 1;
});

EM_JS(void, webAudioResume, (), {
    var context = Module.vornAudioContext;
    if (context && context.state == "suspended") context.resume().catch(function() {});
});

// Decodes the file and keeps it; its length in sample frames and rate, or 0 when it cannot be
// decoded. Chromium's decoder trims the MP3's encoder delay and padding as the desktop's does:
// the same samples from the same first one (scripts/test-web checks it), so a row is the same
// sound on both.
EM_ASYNC_JS(int, webAudioOpen, (const char* path, double* rate), {
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        return 0;
    }
    var context = Module.vornAudioContext;
    var decoder = context || new OfflineAudioContext(2, 1, 44100);
    var buffer;
    try {
        buffer = await decoder.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
    } catch (e) {
        return 0;
    }
    Module.vornMusic = {buffer : buffer, offset : 0, playing : false, ended : false, started : 0, audible : false,
                        source : null, speed : 1};
    HEAPF64[rate >> 3] = buffer.sampleRate;
    return buffer.length;
});

// The position in seconds of the stream, as heard now.
EM_JS(double, webAudioPosition, (), {
    var m = Module.vornMusic;
    if (!m) return -1;
    if (!m.playing) return m.offset;
    var now = Module.vornAudioClock(m.audible);
    var length = m.buffer.duration;
    var at = m.offset + Math.max(0, now - m.started) * m.speed;
    if (at >= length) {
        m.offset = length;
        m.playing = false;
        m.ended = true;
        if (m.source) m.source.stop();
        m.source = null;
        return length;
    }
    return at;
});

EM_JS(void, webAudioPlay, (), {
    var m = Module.vornMusic;
    if (!m || m.playing) return;
    var context = Module.vornAudioContext;
    m.audible = !!context && context.state == "running";
    m.ended = false;
    if (m.audible) {
        var source = context.createBufferSource();
        source.buffer = m.buffer;
        source.playbackRate.value = m.speed;
        source.connect(context.destination);
        source.start(0, m.offset);
        m.source = source;
        m.started = context.currentTime;
    } else {
        m.started = performance.now() / 1000;
    }
    m.playing = true;
});

EM_JS(void, webAudioStop, (double offset), {
    var m = Module.vornMusic;
    if (!m) return;
    if (m.source) m.source.stop();
    m.source = null;
    m.playing = false;
    m.offset = offset;
});

// BASS_ACTIVE_PLAYING, _PAUSED, or _STOPPED (never played, or played to its end).
EM_JS(int, webAudioState, (), {
    var m = Module.vornMusic;
    if (!m) return 0;
    if (m.playing) return 1;
    return m.ended || (m.offset == 0 && !m.source && !m.started) ? 0 : 3;
});

EM_JS(void, webAudioSetSpeed, (double speed), {
    var m = Module.vornMusic;
    if (m) m.speed = speed;
});

EM_JS(void, webAudioClose, (), {
    var m = Module.vornMusic;
    if (m && m.source) m.source.stop();
    Module.vornMusic = null;
});

namespace {

const HSTREAM theStream = 1;

struct {
    int initialised;
    int open;
    double rate;
    QWORD frames;  // the stream's length in sample frames
} audio;

bool valid(DWORD handle) { return audio.open && handle == theStream; }

}  // namespace

BOOL BASS_Init(int device, DWORD, DWORD, void*, const void*) {
    if (audio.initialised || device < -1) return FALSE;
    audio.initialised = webAudioInit();
    return audio.initialised;
}

BOOL BASS_Free() {
    BASS_StreamFree(theStream);
    audio.initialised = 0;
    return TRUE;
}

BOOL BASS_Start() {
    webAudioResume();
    return audio.initialised;
}

BOOL BASS_Update(DWORD) { return audio.initialised; }

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD) {
    if (!audio.initialised || mem || offset || length || !file || audio.open) return 0;
    double rate = 0;
    int frames = webAudioOpen((const char*)file, &rate);
    if (frames <= 0) return 0;
    audio.open = 1;
    audio.rate = rate;
    audio.frames = (QWORD)frames;
    return theStream;
}

BOOL BASS_StreamFree(HSTREAM handle) {
    if (!valid(handle)) return FALSE;
    webAudioClose();
    audio.open = 0;
    return TRUE;
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    if (!valid(handle)) return FALSE;
    if (restart) webAudioStop(0);
    webAudioPlay();
    return TRUE;
}

BOOL BASS_ChannelPause(DWORD handle) {
    if (!valid(handle)) return FALSE;
    webAudioStop(webAudioPosition());
    return TRUE;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    if (!valid(handle)) return BASS_ACTIVE_STOPPED;
    webAudioPosition();  // notices the end of the stream
    return (DWORD)webAudioState();
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    if (!valid(handle) || mode != BASS_POS_BYTE) return (QWORD)-1;
    return BASS_ChannelSeconds2Bytes(handle, webAudioPosition());
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    if (!valid(handle) || mode != BASS_POS_BYTE) return (QWORD)-1;
    return audio.frames * 4;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    if (!valid(handle) || mode != BASS_POS_BYTE) return FALSE;
    QWORD length = audio.frames * 4;
    if (pos & 0x8000000000000000ull) pos = 0;
    if (pos > length) pos = length;
    double seconds = BASS_ChannelBytes2Seconds(handle, pos & ~(QWORD)3);
    int playing = webAudioState() == BASS_ACTIVE_PLAYING;
    webAudioStop(seconds);
    if (playing) webAudioPlay();
    return TRUE;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    if (!valid(handle)) return -1;
    return (double)(int64_t)pos / 4.0 / audio.rate;
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double seconds) {
    if (!valid(handle)) return (QWORD)-1;
    return (QWORD)((int64_t)std::floor(seconds * audio.rate) * 4);
}

// ---- Our own additions ----

void audioSelectDevice(AudioDeviceKind) {}
AudioDeviceKind audioDeviceInUse() { return AUDIO_DEVICE_OUTPUT; }
BOOL audioSetSpeed(HSTREAM handle, double speed) {
    if (!valid(handle) || !(speed > 0)) return FALSE;
    double position = webAudioPosition();
    int playing = webAudioState() == BASS_ACTIVE_PLAYING;
    webAudioStop(position);
    webAudioSetSpeed(speed);
    if (playing) webAudioPlay();
    return TRUE;
}
void audioTestSetTime(double) {}
void audioTestSetLatency(double) {}
const int16_t* audioTestConsume(DWORD) { return nullptr; }
void audioSetVirtualTime(double) {}
void audioPrefetchFile(const char*) {}
int audioStreamPCM(HSTREAM, const int16_t**, QWORD*, DWORD*) { return 0; }
