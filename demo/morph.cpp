/*
 * Turns two head meshes into one 3D density texture at start-up, then draws boxes in which a
 * shader ray-casts that texture, over a sky sphere. Start-up goes from heads to staging buffer,
 * volume and box sets, and drops the heads and staging memory once the texture holds their data.
 * The box arrays are static storage that morph points into; rendering rewrites the attributes of
 * the set in use from sync tracks before drawing it. The boxes go to the half target first and are
 * then blended over the sky.
 */
#include "demo/morph.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/report.h"
#include "demo/timeline.h"
#include "engine/boxes.h"
#include "engine/gl.h"
#include "engine/obj.h"
#include "engine/shader.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"
#include "show/camera.h"
#include "show/music.h"
#include "show/registry.h"
#include "sync/track.h"

MorphState morph;

static float pairPositions[MORPH_PAIR_BOXES * 3];
static float pairDirections[MORPH_PAIR_BOXES * 3];
static float pairAttrib[MORPH_PAIR_BOXES * 3];
static float latticePositions[MORPH_LATTICE_BOXES * 3];
static float latticeDirections[MORPH_LATTICE_BOXES * 3];
static float latticeAttrib[MORPH_LATTICE_BOXES * 3];

static const int VOXELS = MORPH_GRID * MORPH_GRID * MORPH_GRID;

// Both heads pass through one staging buffer: a call rewrites one byte of each texel but uploads
// all four, so the second head's upload carries the first head's bytes too. If the fit or a
// scratch allocation fails, voxelising is skipped, yet the texture is still set up from whatever
// staging holds.
int buildHeadVolume(Mesh* mesh, int textureName, int channel) {
    float s, offset[3];
    int fits = mesh->numTriangles > 0 && morphVolumeFit(mesh->positions, mesh->numVertices, &s, offset);
    // Scaled here, so voxelizeMesh gets a scale of 1 and just adds the offset, already in voxels.
    // A model centred on 0 and reaching from -10 to 10 on its largest axis has a padded extent of
    // 25: s = 128 / 25 = 5.12, the offset is 64 and the points land between 12.8 and 115.2.
    if (fits)
        for (int i = 0; i < 3 * mesh->numVertices; i++) mesh->positions[i] *= s;

    uint32_t* bits = (uint32_t*)vornMalloc(MORPH_BIT_WORDS * sizeof(uint32_t));
    float* volumeA = (float*)vornMalloc(VOXELS * sizeof(float));
    float* volumeB = (float*)vornMalloc(VOXELS * sizeof(float));
    if (fits && bits && volumeA && volumeB && morph.staging) {
        voxelizeMesh(bits, MORPH_GRID, MORPH_GRID, MORPH_GRID, 1.0f, mesh->positions, mesh->triangles,
                     mesh->numTriangles, offset[0], offset[1], offset[2]);
        // Each blur pass sums four taps at 0.2, so a solid interior keeps 0.8 of its value per
        // pass: 0.8^3 = 0.512 after three, stored as byte 130 instead of 255.
        morphDensityBytes(bits, volumeA, volumeB, morph.staging, channel);
    }
    free(bits);
    free(volumeA);
    free(volumeB);

    GLuint name = (GLuint)textureName;
    if (textureName == -1) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_3D, name);
    // Only level 0 is uploaded, so the minifying filter must do without mipmaps; GL's default
    // needs them and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP);
    if (morph.staging)
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, MORPH_GRID, MORPH_GRID, MORPH_GRID, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     morph.staging);
    return (int)name;
}

void morphSetup(Mesh* headA, Mesh* headB) {
    morph.headA = headA;
    morph.headB = headB;
    morph.spareCube = vornCreateCube(1.0f, 0);
    morph.staging = (unsigned char*)vornMalloc((size_t)VOXELS * 4);
    // Blue and alpha are never written; zeroed so the upload reads defined bytes.
    if (morph.staging) memset(morph.staging, 0, (size_t)VOXELS * 4);

    // Needs the staging buffer made above. The first call creates the texture and the second
    // reuses its name, adding green beside red. With either head missing no volume is built, and
    // morph.volume stays 0 at start-up.
    if (headA && headB) {
        int volume = buildHeadVolume(headA, -1, 0);
        buildHeadVolume(headB, volume, 1);
        morph.volume = (unsigned int)volume;
    }

    morph.pairPositions = pairPositions;
    morph.pairDirections = pairDirections;
    morph.pairAttrib = pairAttrib;
    morph.latticePositions = latticePositions;
    morph.latticeDirections = latticeDirections;
    morph.latticeAttrib = latticeAttrib;
    for (int b = 0; b < MORPH_PAIR_BOXES; b++) {
        pairPositions[3 * b + 0] = b == 0 ? -0.5f : 0.5f;
        pairPositions[3 * b + 1] = 0.0f;
        pairPositions[3 * b + 2] = 0.0f;
        pairDirections[3 * b + 0] = 0.0f;
        pairDirections[3 * b + 1] = 1.0f;
        pairDirections[3 * b + 2] = 0.0f;
    }
    int n = 0;
    for (int i = 0; i < MORPH_LATTICE; i++) {
        for (int j = 0; j < MORPH_LATTICE; j++) {
            for (int k = 0; k < MORPH_LATTICE; k++, n++) {
                // k runs fastest and sets x, so n = k + 12 j + 144 i. Indices 0 to 11 give centres
                // from -9 to 7.5 in steps of 1.5, with the lattice's middle at -0.75 on each axis.
                latticePositions[3 * n + 0] = (float)(k - 6) * 1.5f;
                latticePositions[3 * n + 1] = (float)(j - 6) * 1.5f;
                latticePositions[3 * n + 2] = (float)(i - 6) * 1.5f;
                latticeDirections[3 * n + 0] = 0.0f;
                latticeDirections[3 * n + 1] = 1.0f;
                latticeDirections[3 * n + 2] = 0.0f;
            }
        }
    }
    morph.spareCubeTarget = vornCreateCubeTarget(512);
}

Mesh* morphLoadHead(const char* path) {
    Mesh* mesh = vornLoadOBJUndrawn(path, 0, 0);  // only voxelised, never drawn
    if (!mesh) return nullptr;
    float s, offset[3];
    // The fit serves purely as a test here; buildHeadVolume computes it again for use. A null
    // result makes morphSetup skip the volume for both heads.
    if (mesh->numTriangles < 1 || !morphVolumeFit(mesh->positions, mesh->numVertices, &s, offset)) {
        vornFatalf("head model too small to voxelise: %s (%d triangles, %d vertices; it needs faces with an extent)",
                   path, mesh->numTriangles, mesh->numVertices);
        return nullptr;
    }
    return mesh;
}

void morphInit() {
    Mesh* headA = morphLoadHead("data/raskolo.obj");
    Mesh* headB = morphLoadHead("data/belmorlo.obj");
    morphSetup(headA, headB);
    // The heads and the staging buffer only feed the volume: the effect never draws the heads.
    vornFreeMesh(morph.headA);
    vornFreeMesh(morph.headB);
    free(morph.staging);
    morph.headA = morph.headB = nullptr;
    morph.staging = nullptr;
}

void morphLoadTextures() {
    morph.sky = vornLoadTexture("data/merihaka2k.jpg", nullptr, 0);
    morph.sphereMap = vornLoadTexture("data/spherical.jpg", nullptr, 0);
}

static GLuint textureName(const Texture* texture) { return texture ? texture->id : 0; }

// Every track value of a frame is read at the music position of that moment.
static float trackNow(const SyncTrack* track) { return syncTrackValue(track, musicRow(musicStream)); }

int morphLatticeMode() { return trackNow(trackGrtzFade[0]) > 9.5f; }

void morphRender(float t) {
    double T = t;
    // Read once and kept for the frame: the music can move on between reads, and a second answer
    // could choose the lattice for drawing after its attributes had been skipped.
    int lattice = morphLatticeMode();
    if (lattice) {
        for (int i = 0; i < MORPH_LATTICE_BOXES; i++) {
            latticeAttrib[3 * i + 0] = trackNow(trackOmorfAccuracy);
            // The factor swings between 0.75 and 1.25, so the track sets the mean distortion. The
            // third value repeats the box's x.
            latticeAttrib[3 * i + 1] = (float)((cos(2.689 * T) * 0.25 + 1) * trackNow(trackOmorfDistort2));
            latticeAttrib[3 * i + 2] = latticePositions[3 * i + 0];
        }
    }
    Camera camera = setSyncCamera();

    float d = trackNow(trackOmorfDistance);
    pairPositions[0] = d;
    pairPositions[3] = -d;
    pairAttrib[0] = trackNow(trackOmorfAccuracy);
    pairAttrib[1] = (float)((sin(2.131 * T) * 0.25 + 1) * trackNow(trackOmorfDistort2));
    pairAttrib[2] = d;
    pairAttrib[3] = trackNow(trackOmorfAccuracy);
    pairAttrib[4] = (float)((cos(2.689 * T) * 0.25 + 1) * trackNow(trackOmorfDistort2));
    pairAttrib[5] = -d;

    vornResetState(&vornBlack);
    vornApplyCamera(camera);

    // The sky: the camera sits inside a textured sphere of radius 100.
    vornResetState(&vornBlack);
    vornBindTexture(morph.sky, 0);
    glPushMatrix();
    glScalef(100.0f, 100.0f, 100.0f);
    vornDrawMesh(shared.sphereMesh, VORN_NOCULL);
    glPopMatrix();

    vornPushTarget(shared.halfTarget);
    vornResetState(&vornBlack);

    glUseProgramObjectARB(shaderKezmorph);
    vornUniform1f(shaderKezmorph, "t", t);
    vornUniform1f(shaderKezmorph, "distortpower", trackNow(trackOmorfDistort));
    vornUniform1f(shaderKezmorph, "kezmorph", trackNow(trackOmorfMorph));
    vornShaderTexture(shaderKezmorph, "texsphere", textureName(morph.sky), 1, GL_TEXTURE_2D, 0);
    vornShaderTexture(shaderKezmorph, "texmap", textureName(morph.sphereMap), 2, GL_TEXTURE_2D, 0);
    vornShaderTexture(shaderKezmorph, "tex3d", morph.volume, 0, GL_TEXTURE_3D, 0);

    // Front faces culled: each box is drawn by its far faces and the shader walks the ray
    // towards the eye, so the camera may stand inside a box.
    if (lattice)
        vornDrawBoxes(latticePositions, latticeDirections, nullptr, nullptr, latticeAttrib, nullptr,
                      MORPH_LATTICE_BOXES, 1.0f, 1.0f, 1.0f, camera, 0, 0, VORN_CULLFRONT);
    else
        vornDrawBoxes(pairPositions, pairDirections, nullptr, nullptr, pairAttrib, nullptr, MORPH_PAIR_BOXES, 1.0f,
                      1.0f, 1.0f, camera, 0, 1, VORN_CULLFRONT);

    // Fixed-function GL prefers an enabled 3D target to a 2D one on the same unit, so leaving 3D
    // on would hide the 2D textures of later drawing. Unit 0 is left active.
    glActiveTextureARB(GL_TEXTURE3_ARB);
    glDisable(GL_TEXTURE_3D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_3D);
    vornShaderTexture(shaderKezmorph, "tex3d", textureName(shared.ballTexture), 0, GL_TEXTURE_2D, 0);
    glUseProgramObjectARB(0);

    vornPopTarget();
    vornDrawTargetAlpha(shared.halfTarget, 1.0f, VORN_ALPHA);
}
