// Key search and evaluation of a sync track at a music row: step, linear, smoothstep and
// quadratic segments between keys, computed in double precision and returned as float.
// Before the first key the first value holds, from the last key on the last value holds.
#pragma once
#include "sync/data.h"

// Index of the key at exactly that row, or the complement (-i - 1) of the insertion point i.
int syncFindKey(const SyncTrack* t, int row);

// The track's value at a row; 0 for a track without keys.
float syncTrackValue(const SyncTrack* t, double row);
