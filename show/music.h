// The music clock: the one music stream, its position in rows (23.2 rows a second),
// pause and seek, and the developer transport keys read from the last window message.
#pragma once
#include <cstdint>

#include "base/constants.h"

extern uint32_t musicStream;

void musicOpen();
void musicPlay();
double musicRow(uint32_t stream);
void musicPause(uint32_t stream, int pause);
void musicSeek(uint32_t stream, int row);
int musicIsPlaying(uint32_t stream);
void musicFree();
void transportKeys();
