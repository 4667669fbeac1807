// The text form of sync tracks, read by the track compiler and written by the dumper:
//   track "cam.rot"            a track header; the track's keys follow, one per line
//   13:32  0.75  linear        key: row (plain, or pattern:row with 64 rows a pattern), value,
//                              interpolation to the next key: step, linear, smooth or ramp
// '#' starts a comment that runs to the end of the line; blank lines are ignored.
#pragma once
#include <string>
#include <vector>

#include "sync/data.h"

struct TextTrack {
    std::string name;
    int line;                     // line of the track header
    std::vector<TrackKey> keys;   // strictly ascending rows
};

// Parses a whole text. names (numNames entries) lists the accepted track names; null
// accepts any name. Returns true, or false with *error = "file:line: what is wrong".
bool parseTrackText(const std::string& text, const std::string& fileName, const char* const* names, int numNames,
                    std::vector<TextTrack>* tracks, std::string* error);

// One track as text: its header and one line per key. Rows are written as pattern:row,
// or plain when plainRows is set (negative rows are always plain).
std::string formatTrackText(const std::string& name, const TrackKey* keys, int count, bool plainRows = false);

// The shortest decimal text that reads back as exactly this float.
std::string formatTrackValue(float value);

// Interpolation keywords: "step", "linear", "smooth", "ramp".
const char* keyTypeName(KeyType type);

// A whole track file as bytes, and back. decodeTrackFile returns false with the fault
// described for a malformed file.
std::vector<unsigned char> encodeTrackFile(const std::vector<TrackKey>& keys);
bool decodeTrackFile(const std::vector<unsigned char>& bytes, std::vector<TrackKey>* keys, std::string* fault);

// The track name of a track file path: "data/sync_cam.rot.track" gives "cam.rot".
std::string trackNameFromPath(const std::string& path);
