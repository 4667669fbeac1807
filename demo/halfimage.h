// Laying an effect's half-size image over its full-size background. The half-size image is
// drawn over transparent black, so its colour is already weighted by coverage: it is laid
// over premultiplied, and its upscaled edges fade out instead of darkening into a rim.
#pragma once

#include "engine/target.h"

void drawHalfImage(const RenderTarget* half);
