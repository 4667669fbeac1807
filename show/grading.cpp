/*
 * Samples the five grading tracks into a Grade and passes it to the engine, alone or with strobe
 * and vignette; both passes share gradeNow, so they grade alike.
 */
#include "show/grading.h"

#include "engine/post.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

struct Grade {
    float chroma, hue, saturation, light, contrast;
};

static Grade gradeNow() {
    Grade g;
    // While a frame is active these five reads give one row; otherwise each follows the running
    // clock and may differ slightly.
    g.chroma = syncTrackValue(trackPostChroma, musicRow(musicStream));
    g.hue = syncTrackValue(trackPostHue, musicRow(musicStream));
    g.saturation = syncTrackValue(trackPostSatur, musicRow(musicStream));
    g.light = syncTrackValue(trackPostLight, musicRow(musicStream));
    g.contrast = syncTrackValue(trackPostContr, musicRow(musicStream));
    return g;
}

void postPass(const RenderTarget* source) {
    Grade g = gradeNow();
    gradePass(source, g.chroma, g.hue, g.saturation, g.light, g.contrast);
}

void postPassAndFinish(const RenderTarget* source, float strobe, const Texture* vignette) {
    Grade g = gradeNow();
    gradeAndFinishPass(source, g.chroma, g.hue, g.saturation, g.light, g.contrast, strobe, vignette);
}
