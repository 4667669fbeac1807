// Effect 4: a brick corridor drawn with steep parallax mapping, and a column of seven
// ray-cast boxes, each holding one greeting as a thin slab of a 3D texture built at start-up,
// slid, fogged and faded by three sync tracks per greeting.
#pragma once
#include "engine/gl.h"

enum {
    GREETING_IMAGES = 7,
    GREETING_EDGE = 128,        // width, height and depth of one greeting's block of the volume
    GREETING_SLAB_FIRST = 57,   // slices of a block that hold the image; the rest stay empty
    GREETING_SLAB_LAST = 71,
    GREETING_VOLUME_BYTES = GREETING_EDGE * GREETING_EDGE * GREETING_EDGE * GREETING_IMAGES,
};

struct Texture;

// Box arrays, GREETING_IMAGES float triples each (made by greetingsAlloc).
extern float* greetingPositions;   // base point of box i: (0, 2.5 - i, 0)
extern float* greetingDirections;  // (0, 1, 0)
extern float* greetingAttribA;     // (i / 7, distance, fog)
extern float* greetingAttribB;     // (fade, i, 0)

extern GLuint greetingVolume;  // the 128 x 128 x 896 alpha texture
extern Texture* brickColor;
extern Texture* brickNormal;
extern Texture* brickHeight;
extern Texture* greetingSphereMap;

void greetingsAlloc();
// Queues decoding the greeting images into the volume's bytes on the start-up job thread;
// greetingsInit uploads them.
void greetingsPrefetch();
void greetingsInit();
void greetingsRender(float t);

// Builds the volume from seven JPEG files (greeting g in slices 128g .. 128g + 127) and
// returns the GL name of the 3D texture.
GLuint buildGreetingVolume(const char* const names[GREETING_IMAGES]);

// Writes greeting g's block of the staging volume from packed RGB rows (top row first):
// texel (x, y, 128g + z) is the largest channel of pixel (x, 127 - y) for z in the slab,
// 0 elsewhere. Pixels outside a smaller image (or a null image) read as 0; a larger image
// contributes its top-left 128 x 128 corner.
void greetingFillBlock(unsigned char* volume, int g, const unsigned char* rgb, int width, int height);

// Frame step 1: distance, fog and fade of every greeting from its tracks, each track
// evaluated at a fresh music row.
void greetingsReadTracks();
