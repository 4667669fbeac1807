/*
 * Keeps a small ring of frame costs per effect and predicts the next cost from their median.
 */
#include "show/lead.h"

#include <algorithm>

static int effectIndex(int effect) { return effect >= 0 && effect < FrameLead::EFFECTS ? effect : 0; }

double frameLeadPredict(const FrameLead* lead, int effect) {
    int e = effectIndex(effect);
    int n = std::min(lead->counts[e], (int)FrameLead::HISTORY);
    double seconds = lead->lastCost;
    if (n > 0) {
        float sorted[FrameLead::HISTORY];
        std::copy(lead->costs[e], lead->costs[e] + n, sorted);
        std::sort(sorted, sorted + n);
        seconds = n % 2 ? sorted[n / 2] : 0.5 * ((double)sorted[n / 2 - 1] + sorted[n / 2]);
    }
    return std::clamp(seconds, 0.0, FrameLead::MAX_MS / 1000.0);
}

void frameLeadRecord(FrameLead* lead, int effect, double seconds) {
    // Written as a negated test so that NaN is dropped too.
    if (!(seconds >= 0)) return;
    int e = effectIndex(effect);
    // The growing count picks the slot: at 7 it writes slot 2, over the oldest cost.
    lead->costs[e][lead->counts[e] % FrameLead::HISTORY] = (float)seconds;
    lead->counts[e]++;
    lead->lastCost = (float)seconds;
}
