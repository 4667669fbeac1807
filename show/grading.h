// The show's colour grading: the grading pass driven by the five "post" tracks.
#pragma once

#include "engine/target.h"
#include "engine/texture.h"

// Grades the source by the tracks "post chroma", "post hue", "post satur", "post light" and
// "post contr", each read at a fresh music row.
void postPass(const RenderTarget* source);
// The same grading with the frame's strobe and vignette applied in the same pass.
void postPassAndFinish(const RenderTarget* source, float strobe, const Texture* vignette);
