#include "show/grading.h"

#include "engine/post.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

void postPass(const RenderTarget* source) {
    float chroma = syncTrackValue(trackPostChroma, musicRow(musicStream));
    float hue = syncTrackValue(trackPostHue, musicRow(musicStream));
    float saturation = syncTrackValue(trackPostSatur, musicRow(musicStream));
    float light = syncTrackValue(trackPostLight, musicRow(musicStream));
    float contrast = syncTrackValue(trackPostContr, musicRow(musicStream));
    postPassGrade(source, chroma, hue, saturation, light, contrast);
}
