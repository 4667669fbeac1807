// The show itself: the shared resources made at start-up in their fixed order, and one
// frame — the effect chosen by "fxnum", grading, text overlay, strobe, vignette, the glow
// chain and the letterboxed composition — ending the run (or looping) at pattern 80.
#pragma once
#include <cstdint>

#include "engine/mesh.h"
#include "engine/target.h"
#include "engine/texture.h"

enum { GLOW_LEVELS = 8 };

struct SharedResources {
    RenderTarget* floatTarget;
    RenderTarget* floatSceneTarget;
    RenderTarget* occlusionTarget;
    RenderTarget* particleTarget;
    RenderTarget* mainTarget;
    RenderTarget* halfTarget;
    RenderTarget* glowTargets[GLOW_LEVELS];
    Texture* noiseTexture;
    Mesh* sphereMesh;
    Mesh* planeMesh;
    Mesh* cubeMesh;
    Mesh* tubeMesh;
    Texture* ballTexture;
    Texture* unreadTexture;
    Texture* titleImage1;
    Texture* titleImage2;
    Texture* logoImage;
    Texture* vignetteTexture;
};
extern SharedResources shared;

extern int timelineLoop;  // 1: pattern 80 seeks back to row 0 instead of ending the run

// Queues the start-up's processor-only work (see base/jobs.h) so that it runs while the main
// thread opens the window and does the GL work; timelineLoad takes the results where it needs
// them, and does the work itself when nothing was queued.
void timelinePrefetch();
void timelineLoad();
void timelineFrame();
// What the frame at the music's present position leaves for later frames, without drawing:
// the selected effect's advance (see EffectTable). A capture that starts past row 0 runs it
// at every earlier moment of its frame grid first.
void timelineAdvance();
// 1 when the "text blend" track at the row puts an image over the frame.
int textOverlayShown(double row);
void textOverlay(double row);
void drawTextImage(const Texture* texture, uint32_t flags, float threshold, float brightness);
