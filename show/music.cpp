// The music clock over the audio library: one stream, its audible position in rows,
// pause, seek by whole rows, and the developer transport keys.
#include "show/music.h"

#include <algorithm>
#include <cmath>

#include "base/memory.h"
#include "base/report.h"
#include "base/run.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"
#include "show/registry.h"

uint32_t musicStream = 0;

void musicOpen() { musicOpenFile(musicFile); }

void musicPrefetch() { audioPrefetchFile(musicFile); }

void musicStart() {
    musicOpen();
    registerTracks("data/sync");
    musicPlay();
}

void musicOpenFile(const char* path) {
    // The audio device needs no window.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) vornFatal("failed to init bass");
    musicStream = BASS_StreamCreateFile(FALSE, path, 0, 0, BASS_STREAM_PRESCAN);
    if (!musicStream) {
        const char* problem = vornFileProblem(path);
        vornFatalf("error opening tune: %s (%s)", path, problem ? problem : "not an MP3 file the decoder can read");
        return;
    }
    double seconds = BASS_ChannelBytes2Seconds(musicStream, BASS_ChannelGetLength(musicStream, BASS_POS_BYTE));
    if (seconds * ROWS_PER_SECOND < SHOW_END_ROW)
        vornWarningf("the music %s lasts %.1f s, shorter than the show's %.1f s: the show ends with the music", path,
                     seconds, SHOW_END_ROW / ROWS_PER_SECOND);
}

void musicPlay() {
    BASS_Start();
    BASS_ChannelPlay(musicStream, FALSE);
}

// The row of the frame being drawn (while active).
static struct {
    int active;
    double row;
} frame;

double musicClockRow(uint32_t stream) {
    QWORD bytes = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    double seconds = BASS_ChannelBytes2Seconds(stream, bytes);
    return seconds * ROWS_PER_SECOND + ROW_BIAS;
}

double musicRow(uint32_t stream) { return frame.active ? frame.row : musicClockRow(stream); }

void musicBeginFrame(uint32_t stream, double leadSeconds) {
    double clock = musicClockRow(stream);
    frame.row = clock;
    if (leadSeconds > 0 && musicIsPlaying(stream)) {
        // The last moment before the end row: the show ends when the clock itself gets there.
        const double last = std::nextafter((double)SHOW_END_ROW, 0.0);
        frame.row = std::max(clock, std::min(clock + leadSeconds * ROWS_PER_SECOND, last));
    }
    frame.active = 1;
}

void musicEndFrame() { frame.active = 0; }

void musicPause(uint32_t stream, int pause) {
    if (pause) {
        BASS_ChannelPause(stream);
    } else {
        BASS_ChannelPlay(stream, FALSE);
    }
}

// No bias here: the one musicRow adds keeps the row read right after the seek from
// flooring to row - 1. A stream that had played to its end plays again from where it is
// sent; a paused one stays paused and a playing one keeps playing.
void musicSeek(uint32_t stream, int row) {
    frame.active = 0;  // what follows in the frame reads the row sent to
    int ended = musicHasEnded(stream);
    double seconds = (double)row / ROWS_PER_SECOND;
    QWORD bytes = BASS_ChannelSeconds2Bytes(stream, seconds);
    BASS_ChannelSetPosition(stream, bytes, BASS_POS_BYTE);
    if (ended) BASS_ChannelPlay(stream, FALSE);
}

int musicIsPlaying(uint32_t stream) { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING ? 1 : 0; }

int musicHasEnded(uint32_t stream) {
    if (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) return 0;
    QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    QWORD position = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    return length != (QWORD)-1 && position != (QWORD)-1 && length > 0 && position >= length;
}

void musicFree() {
    BASS_StreamFree(musicStream);
    musicStream = 0;
    BASS_Free();
}

void transportKeys() {
    if (lastMessage.message != WM_KEYDOWN) return;
    int row = (int)floor(musicRow(musicStream));
    switch (lastMessage.wParam) {
        case VK_SPACE:
            musicPause(musicStream, musicIsPlaying(musicStream) ? 1 : 0);
            break;
        case VK_PRIOR:
            musicSeek(musicStream, row - 16);
            break;
        case VK_NEXT:
            musicSeek(musicStream, row + 16);
            break;
        case VK_UP:
            musicSeek(musicStream, row - 1);
            break;
        case VK_DOWN:
            musicSeek(musicStream, row + 1);
            break;
        default:
            break;
    }
}
