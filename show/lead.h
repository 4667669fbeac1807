// The picture on the beat: a frame is seen only once it is drawn and swapped, so while the
// music plays each frame draws the row the music will have then, the row now plus the time
// the frame is expected to take. That time is predicted per effect, from the median cost of
// the last frames that showed the effect (one slow frame does not throw it, and the first
// frames of an effect take its own cost, not that of the cheaper effect before it), and
// bounded.
#pragma once

struct FrameLead {
    enum { HISTORY = 5, EFFECTS = 8, MAX_MS = 500 };
    float costs[EFFECTS][HISTORY];  // seconds from a frame's start to the end of its swap
    int counts[EFFECTS];            // frames recorded per effect (index: "fxnum" 0..7)
    float lastCost;                 // the last frame's cost, whatever it showed (0: none yet)
};

// Seconds from the start of a frame of the effect until it is seen: the median of the
// effect's last costs, else the last frame's cost; at most MAX_MS.
double frameLeadPredict(const FrameLead* lead, int effect);
// A frame of the effect took this long, from its start to the end of its swap.
void frameLeadRecord(FrameLead* lead, int effect, double seconds);
