// The sound output on SDL2: a callback device at the audio library's rate. SDL's dummy and
// disk drivers are refused, since nobody hears them and they make no clock. ALSA's library
// prints its own errors when a device is missing; they are silenced, since the audio code
// says in one line what failed.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/audio/output.h"

static SDL_AudioDeviceID sdlDevice = 0;

static void sdlCallback(void*, Uint8* out, int len) { audioOutputMix((int16_t*)out, (size_t)len / 4); }

// ALSA's error handler type (variadic, as the library declares it).
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err, const char* fmt, ...);
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// SDL loads ALSA at run time; loading it first (the same handle is shared) lets us set the
// library's error handler before SDL's first call prints anything. Without ALSA nothing happens.
static void silenceAlsa() {
    static int done = 0;
    if (done) return;
    done = 1;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    typedef int (*SetHandler)(AlsaErrorHandler);
    if (auto set = (SetHandler)dlsym(alsa, "snd_lib_error_set_handler")) set(quietAlsa);
    // The handle stays open: the handler must outlive SDL's use of the library.
}

static int sdlOpen(uint32_t rate, double* latency, char* reason, size_t reasonSize) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        snprintf(reason, reasonSize, "%s", SDL_GetError());
        return 0;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || !strcmp(driver, "dummy") || !strcmp(driver, "disk")) {
        snprintf(reason, reasonSize, "audio driver \"%s\" is not an output", driver ? driver : "");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = (int)rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdlCallback;
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!sdlDevice) {
        snprintf(reason, reasonSize, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // The callback fills the buffer that follows the one being played.
    *latency = (double)have.samples / have.freq;
    return 1;
}

static void sdlStart() { SDL_PauseAudioDevice(sdlDevice, 0); }

static void sdlClose() {
    SDL_CloseAudioDevice(sdlDevice);
    sdlDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

static const AudioOutput sdlOutput = {sdlOpen, sdlStart, sdlClose};
const AudioOutput* platformAudioOutput() { return &sdlOutput; }
