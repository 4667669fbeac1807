// The sound output on Windows: waveOut from WINMM, fed by a thread of its own with a few
// short buffers. waveOut is on every Windows since the first ones and under Wine, needs no
// COM and gives a latency that is simply the queued buffers; WASAPI's lower latency does
// not matter to a clock that compensates for it.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/output.h"

namespace {
constexpr int BUFFERS = 4;
constexpr int FRAMES = 1024;  // per buffer

struct {
    HWAVEOUT device;
    HANDLE done;  // signalled by the driver when a buffer has played
    WAVEHDR headers[BUFFERS];
    std::vector<int16_t> samples;
    std::thread feeder;
    std::atomic<int> running;
} wave;

void feed(WAVEHDR* header) {
    audioOutputMix((int16_t*)header->lpData, FRAMES);
    waveOutWrite(wave.device, header, sizeof *header);
}

void feederLoop() {
    while (wave.running.load()) {
        WaitForSingleObject(wave.done, 100);
        for (WAVEHDR& h : wave.headers)
            if (wave.running.load() && (h.dwFlags & WHDR_DONE)) feed(&h);
    }
}

int waveOpen(uint32_t rate, double* latency, char* reason, size_t reasonSize) {
    WAVEFORMATEX format;
    memset(&format, 0, sizeof format);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    wave.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    MMRESULT result = waveOutOpen(&wave.device, WAVE_MAPPER, &format, (DWORD_PTR)wave.done, 0, CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        snprintf(reason, reasonSize, "waveOutOpen failed with error %u", (unsigned)result);
        CloseHandle(wave.done);
        wave.done = nullptr;
        return 0;
    }
    wave.samples.assign((size_t)BUFFERS * FRAMES * 2, 0);
    for (int i = 0; i < BUFFERS; i++) {
        WAVEHDR& h = wave.headers[i];
        memset(&h, 0, sizeof h);
        h.lpData = (LPSTR)&wave.samples[(size_t)i * FRAMES * 2];
        h.dwBufferLength = FRAMES * 4;
        waveOutPrepareHeader(wave.device, &h, sizeof h);
    }
    // A buffer filled now is heard after the others queued ahead of it have played.
    *latency = (double)(BUFFERS - 1) * FRAMES / rate;
    return 1;
}

void waveStart() {
    if (wave.running.exchange(1)) return;
    for (WAVEHDR& h : wave.headers) feed(&h);
    wave.feeder = std::thread(feederLoop);
}

void waveClose() {
    wave.running = 0;
    if (wave.feeder.joinable()) wave.feeder.join();
    waveOutReset(wave.device);
    for (WAVEHDR& h : wave.headers) waveOutUnprepareHeader(wave.device, &h, sizeof h);
    waveOutClose(wave.device);
    CloseHandle(wave.done);
    wave.done = nullptr;
}

const AudioOutput waveOutput = {waveOpen, waveStart, waveClose};
}  // namespace

const AudioOutput* platformAudioOutput() { return &waveOutput; }
