/*
 * Turns seven images into one 3D texture at start-up and draws each as a box in front of two brick
 * walls. greetingsPrefetch may decode the images on the job thread, while GL work stays in
 * greetingsInit, which collects that result or builds the volume itself. greetingsAlloc must run
 * before greetingsInit, which writes the constant entries of the box arrays; greetingsReadTracks
 * refreshes the others every frame. greetingsRender draws the walls directly, the boxes into the
 * half-size target, and lays that image on top.
 */
#include "demo/greetings.h"

#include <cstdlib>
#include <cstring>

#include "base/jobs.h"
#include "base/memory.h"
#include "demo/halfimage.h"
#include "demo/timeline.h"
#include "engine/boxes.h"
#include "engine/camera.h"
#include "engine/jpeg.h"
#include "engine/mesh.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"
#include "show/camera.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

float* greetingPositions = nullptr;
float* greetingDirections = nullptr;
float* greetingAttribA = nullptr;
float* greetingAttribB = nullptr;

// Stays 0 when the volume's memory could not be allocated.
GLuint greetingVolume = 0;
Texture* brickColor = nullptr;
Texture* brickNormal = nullptr;
Texture* brickHeight = nullptr;
Texture* greetingSphereMap = nullptr;

// The position in this list is the greeting's number: it selects the block of the volume, the box
// and the three tracks.
static const char* const greetingFiles[GREETING_IMAGES] = {
    "data/greets_kvarnloop.jpg", "data/greets_oxbrindle.jpg", "data/greets_pelmetic.jpg",
    "data/greets_nyxorra.jpg",   "data/greets_grumvale.jpg",  "data/greets_tesslock.jpg",
    "data/greets_ulvatrix.jpg",
};

static float* allocTriples() {
    return (float*)vornMalloc(sizeof(float) * 3 * GREETING_IMAGES);
}

void greetingsAlloc() {
    greetingPositions = allocTriples();
    greetingDirections = allocTriples();
    greetingAttribA = allocTriples();
    greetingAttribB = allocTriples();
}

void greetingFillBlock(unsigned char* volume, int g, const unsigned char* rgb, int width, int height) {
    const size_t slice = (size_t)GREETING_EDGE * GREETING_EDGE;
    // A block is 128 * 128 * 128 = 2,097,152 bytes, so greeting 2 starts at byte 4,194,304.
    unsigned char* block = volume + slice * GREETING_EDGE * (size_t)g;
    memset(block, 0, slice * GREETING_EDGE);
    for (int y = 0; y < GREETING_EDGE; y++) {
        // Flips the image so that y = 0 is its bottom row. With an image 100 rows high, y = 0..27
        // map to rows 127..100 and stay empty.
        int row = GREETING_EDGE - 1 - y;  // image rows count from the top
        for (int x = 0; x < GREETING_EDGE; x++) {
            unsigned char value = 0;
            if (rgb && x < width && row < height) {
                const unsigned char* p = rgb + 3 * ((size_t)row * width + x);
                // The brightest channel becomes the opacity, so a pure blue letter is as solid as
                // a white one.
                value = p[0];
                if (p[1] > value) value = p[1];
                if (p[2] > value) value = p[2];
            }
            // The block was cleared above, so black pixels need no writes.
            if (!value) continue;
            // Both ends are included, which makes the slab 15 slices thick around slice 64.
            for (int z = GREETING_SLAB_FIRST; z <= GREETING_SLAB_LAST; z++)
                block[slice * z + (size_t)y * GREETING_EDGE + x] = value;
        }
    }
}

// The volume's bytes, without GL; null when the allocation's report returned.
static unsigned char* greetingVolumeBytes(const char* const names[GREETING_IMAGES]) {
    unsigned char* volume = (unsigned char*)vornMalloc(GREETING_VOLUME_BYTES);
    if (!volume) return nullptr;
    for (int g = 0; g < GREETING_IMAGES; g++) {
        int width = 0, height = 0;
        unsigned char* rgb = vornDecodeJPEG(names[g], &width, &height);
        // A null image still clears its block, so one failed decode costs only that greeting and
        // leaves no stray bytes in the volume.
        greetingFillBlock(volume, g, rgb, width, height);
        free(rgb);
    }
    return volume;
}

// The show's volume decoded on the start-up job thread; greetingsInit takes it.
static unsigned char* volumeAhead;
static Job volumeJob;

// Runs on the job thread, so it must stay free of GL calls. greetingsInit reads volumeAhead only
// after jobWait, which is what orders the two threads.
static void fillVolumeAhead(void*) { volumeAhead = greetingVolumeBytes(greetingFiles); }

void greetingsPrefetch() {
    if (volumeJob.queued) return;  // the queued one is still to be taken
    jobQueue(&volumeJob, fillVolumeAhead, nullptr);
}

// Takes ownership of the bytes and frees them once GL has its copy; null gives texture name 0.
static GLuint uploadGreetingVolume(unsigned char* volume) {
    if (!volume) return 0;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_3D, id);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The blocks are stacked along depth, 7 * 128 = 896 slices, so each greeting covers one
    // seventh of the r coordinate.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_ALPHA8, GREETING_EDGE, GREETING_EDGE, GREETING_EDGE * GREETING_IMAGES, 0,
                 GL_ALPHA, GL_UNSIGNED_BYTE, volume);
    free(volume);
    return id;
}

GLuint buildGreetingVolume(const char* const names[GREETING_IMAGES]) {
    return uploadGreetingVolume(greetingVolumeBytes(names));
}

void greetingsInit() {
    // A job that raised a report is redone here, where the report shows.
    if (jobWait(&volumeJob))
        greetingVolume = uploadGreetingVolume(volumeAhead);
    else {
        // A job that reported a failure may still have left bytes behind; they are released before
        // the volume is built again.
        free(volumeAhead);
        greetingVolume = buildGreetingVolume(greetingFiles);
    }
    // On both paths the memory has been freed by now, so the pointer must not survive.
    volumeAhead = nullptr;
    for (int i = 0; i < GREETING_IMAGES; i++) {
        float* p = greetingPositions + 3 * i;
        p[0] = 0.0f;
        // Boxes sit one unit apart, from y = 2.5 for greeting 0 down to -3.5 for greeting 6.
        p[1] = 2.5f - (float)i;
        p[2] = 0.0f;
        float* d = greetingDirections + 3 * i;
        d[0] = 0.0f;
        d[1] = 1.0f;
        d[2] = 0.0f;
        // Start of the greeting's block in the r coordinate: i = 3 gives 3/7, which is slice 384
        // of 896.
        greetingAttribA[3 * i] = (float)i / 7.0f;
        // The shader reads the greeting's number from B.y (its tint); B.z is unused.
        greetingAttribB[3 * i + 1] = (float)i;
        greetingAttribB[3 * i + 2] = 0.0f;
    }
    brickColor = vornLoadTexture("data/bricks_cb_COLOR.jpg", nullptr, 0);
    brickNormal = vornLoadTexture("data/bricks_cb_NRM.jpg", nullptr, 0);
    brickHeight = vornLoadTexture("data/bricks_cb_DISP.jpg", nullptr, 0);
    greetingSphereMap = vornLoadTexture("data/spherical.jpg", nullptr, 0);
}

// Fills just the entries greetingsInit leaves unset, so it has to run before the boxes are drawn.
void greetingsReadTracks() {
    for (int i = 0; i < GREETING_IMAGES; i++) {
        greetingAttribA[3 * i + 1] = syncTrackValue(trackGrtzDist[i], musicRow(musicStream));
        greetingAttribA[3 * i + 2] = syncTrackValue(trackGrtzFogi[i], musicRow(musicStream));
        greetingAttribB[3 * i] = syncTrackValue(trackGrtzFade[i], musicRow(musicStream));
    }
}

static GLuint textureId(const Texture* texture) {
    // Name 0 is GL's default texture, so an image that failed to load does not crash the draw.
    return texture ? texture->id : 0;
}

static void drawWalls() {
    glUseProgramObjectARB(shaderSteep);
    vornUniform1f(shaderSteep, "parallaxHeight", 0.025f);
    vornUniform1f(shaderSteep, "fogDensity", 0.1f);
    vornShaderTexture(shaderSteep, "t_color", textureId(brickColor), 0, GL_TEXTURE_2D, 0);
    vornShaderTexture(shaderSteep, "t_disp", textureId(brickHeight), 1, GL_TEXTURE_2D, 0);
    vornShaderTexture(shaderSteep, "t_normal", textureId(brickNormal), 2, GL_TEXTURE_2D, 0);
    for (int s = 0; s < 2; s++) {
        glPushMatrix();
        vornUniform1f(shaderSteep, "sidemul", s == 0 ? 1.0f : -1.0f);
        glScalef(80.0f, 80.0f, 10.0f);
        // The translation is applied inside the scale, so 0.25 becomes 0.25 * 10 = 2.5 units: the
        // walls stand at z = -2.5 and z = 2.5.
        glTranslatef(0.0f, 0.0f, s == 0 ? -0.25f : 0.25f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        // Both walls use the same plane with the same rotation, so the second is seen from its
        // back and needs the opposite culling; sidemul changes sign with it.
        vornDrawMesh(shared.planeMesh, s == 0 ? 0u : (uint32_t)VORN_CULLFRONT);
        glPopMatrix();
    }
}

void greetingsRender(float t) {
    greetingsReadTracks();
    Camera camera = setSyncCamera();

    vornResetState(&vornBlack);
    vornApplyCamera(camera);
    // The walls go to the caller's target before halfTarget is pushed, so they are already there
    // when the boxes are blended over them.
    drawWalls();

    glUseProgramObjectARB(0);
    vornPushTarget(shared.halfTarget);
    vornResetState(&vornBlack);

    glUseProgramObjectARB(shaderGreets);
    vornUniform1f(shaderGreets, "t", t);
    vornUniform1f(shaderGreets, "distort", 1.0f);
    // Depth of one block as a fraction of the volume, matching the i / 7 starts in
    // greetingAttribA.
    vornUniform1f(shaderGreets, "zdiv", 1.0f / 7.0f);
    vornShaderTexture(shaderGreets, "tex2d", textureId(greetingSphereMap), 2, GL_TEXTURE_2D, 0);
    vornShaderTexture(shaderGreets, "tex3d", greetingVolume, 0, GL_TEXTURE_3D, 0);
    vornDrawBoxes(greetingPositions, greetingDirections, nullptr, nullptr, greetingAttribA, greetingAttribB,
                  GREETING_IMAGES, 1.0f, 1.0f, 1.0f, camera, 0, 1, VORN_ALPHA | VORN_CULLFRONT);

    // Fixed-function texturing prefers an enabled 3D target to a 2D one, so it is switched off
    // before unit 0 returns to a 2D texture.
    glDisable(GL_TEXTURE_3D);
    vornShaderTexture(shaderGreets, "tex3d", textureId(shared.ballTexture), 0, GL_TEXTURE_2D, 0);
    glUseProgramObjectARB(0);
    vornPopTarget();

    drawHalfImage(shared.halfTarget);
}
