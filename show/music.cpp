// The music clock over the audio library: one stream, its audible position in rows,
// pause, seek by whole rows, and the developer transport keys.
#include "show/music.h"

#include <cmath>

#include "base/report.h"
#include "base/run.h"
#include "platform/audio/bass.h"
#include "platform/platform.h"

uint32_t musicStream = 0;

static const char* const musicFile = "data/pormek_-_tiva_lune.mp3";

void musicOpen() {
    // The audio device needs no window.
    if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) vornFatal("failed to init bass");
    musicStream = BASS_StreamCreateFile(FALSE, musicFile, 0, 0, BASS_STREAM_PRESCAN);
    if (!musicStream) vornFatal("error opening tune");
}

void musicPlay() {
    BASS_Start();
    BASS_ChannelPlay(musicStream, FALSE);
}

double musicRow(uint32_t stream) {
    QWORD bytes = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    double seconds = BASS_ChannelBytes2Seconds(stream, bytes);
    return seconds * ROWS_PER_SECOND + ROW_BIAS;
}

void musicPause(uint32_t stream, int pause) {
    if (pause) {
        BASS_ChannelPause(stream);
    } else {
        BASS_ChannelPlay(stream, FALSE);
    }
}

// No bias here: the one musicRow adds keeps the row read right after the seek from
// flooring to row - 1.
void musicSeek(uint32_t stream, int row) {
    double seconds = (double)row / ROWS_PER_SECOND;
    QWORD bytes = BASS_ChannelSeconds2Bytes(stream, seconds);
    BASS_ChannelSetPosition(stream, bytes, BASS_POS_BYTE);
}

int musicIsPlaying(uint32_t stream) { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING ? 1 : 0; }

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
