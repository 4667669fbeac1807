// The music clock: the one music stream, its position in rows (23.2 rows a second),
// pause and seek, and the developer transport keys read from the last window message.
#pragma once
#include <cstdint>

#include "base/constants.h"

extern uint32_t musicStream;

// The show's music, relative to the folder that holds data/.
inline constexpr const char* musicFile = "data/pormek_-_tiva_lune.mp3";

// musicOpen, registerTracks("data/sync"), musicPlay: on return the music plays and every
// track handle (show/registry.h) is valid.
void musicStart();

// Opens the show's music file; a failure names the file and why, and music shorter than the
// show is a warning.
void musicOpen();
void musicOpenFile(const char* path);
// Starts decoding the show's music in the background, for musicOpen to pick up.
void musicPrefetch();
void musicPlay();
// The music's row: the clock's, or while a frame is drawn (musicBeginFrame) the row that frame
// draws, the same at every read.
double musicRow(uint32_t stream);
// The clock's row now, also while a frame is drawn.
double musicClockRow(uint32_t stream);
// A frame begins: until musicEndFrame (or a seek), musicRow gives the clock's row plus
// `leadSeconds` of music while it plays (the time until the frame is seen; 0 draws the clock's
// row), kept below the show's end row while the clock is before it. Paused, the clock's row.
void musicBeginFrame(uint32_t stream, double leadSeconds);
void musicEndFrame();
void musicPause(uint32_t stream, int pause);
void musicSeek(uint32_t stream, int row);
int musicIsPlaying(uint32_t stream);
// 1 when the stream has played (or was sent) to its very end and stopped there.
int musicHasEnded(uint32_t stream);
void musicFree();
void transportKeys();
