#include "demo/modelparticles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/jobs.h"
#include "base/memory.h"
#include "base/random.h"
#include "base/report.h"
#include "demo/particlecloud_frame.h"
#include "demo/timeline.h"
#include "engine/obj.h"
#include "engine/post.h"
#include "engine/screen.h"
#include "engine/shader.h"
#include "engine/texture.h"

ParticleCloud modelParticlesCloud;
ParticleState modelParticlesState;
static FrameStep frameStep;
static Texture* skyTexture;
static Texture* environmentTexture;

static double distance(const float* a, const float* b) {
    double x = (double)a[0] - b[0], y = (double)a[1] - b[1], z = (double)a[2] - b[2];
    return sqrt(x * x + y * y + z * z);
}

// Points each triangle gets: a fixed count, or more on triangles with a longer perimeter.
static int trianglePoints(const Mesh* mesh, int t, float density, int fixedCount) {
    const int32_t* corner = mesh->indices + 3 * t;
    const float* a = mesh->positions + 3 * corner[0];
    const float* b = mesh->positions + 3 * corner[1];
    const float* c = mesh->positions + 3 * corner[2];
    float perimeter = (float)(distance(a, b) + distance(b, c) + distance(c, a));
    return fixedCount != 0 ? fixedCount : (int)(perimeter * perimeter * density + 1.0);
}

void scatterPointsOnMesh(const Mesh* mesh, float density, int fixedCount, float** positions, float** normals,
                         int* count, float normalOffset, int centred) {
    // Counted first, so the points go straight into arrays of their exact size.
    long planned = 0;
    for (int t = 0; t < mesh->numTriangles && planned < SCATTER_CAPACITY; t++)
        planned += trianglePoints(mesh, t, density, fixedCount);
    long capacity = SCATTER_CAPACITY;
    size_t bytes = (size_t)(planned < capacity ? planned : capacity) * 3 * sizeof(float);
    *positions = (float*)vornMalloc(bytes + 1);
    *normals = (float*)vornMalloc(bytes + 1);
    *count = 0;
    if (!*positions || !*normals) return;

    int total = 0;
    bool full = false;
    for (int t = 0; t < mesh->numTriangles && !full; t++) {
        const int32_t* corner = mesh->indices + 3 * t;
        const float* a = mesh->positions + 3 * corner[0];
        const float* b = mesh->positions + 3 * corner[1];
        const float* c = mesh->positions + 3 * corner[2];
        const float* na = mesh->normals + 3 * corner[0];
        const float* nb = mesh->normals + 3 * corner[1];
        const float* nc = mesh->normals + 3 * corner[2];
        int k = trianglePoints(mesh, t, density, fixedCount);
        for (int i = 0; i < k; i++) {
            if (total >= SCATTER_CAPACITY) {
                vornFatal("oh shite, ran out of bling");
                full = true;
                break;
            }
            float u = vornRandf();
            float v = vornRandf();
            if (u + v > 1.0f) {
                u = 1.0f - u;
                v = 1.0f - v;
            }
            float* p = *positions + 3 * total;
            float* n = *normals + 3 * total;
            for (int axis = 0; axis < 3; axis++) {
                n[axis] = na[axis] + u * (nb[axis] - na[axis]) + v * (nc[axis] - na[axis]);
                p[axis] = a[axis] + u * (b[axis] - a[axis]) + v * (c[axis] - a[axis]) + normalOffset * n[axis];
                if (centred) p[axis] -= mesh->center[axis];
            }
            total++;
        }
    }
    *count = total;
}

// The processor half of the start-up: the model and the points scattered on it. It draws from
// the shared random sequence, so its job is queued before the noise cloud's.
struct ModelPoints {
    const char* path;
    Mesh* model;  // prepared, without a display list: only its points are ever drawn
    float* positions;
    float* normals;
    int count;
    ParticleStart start;
};
static ModelPoints ahead;
static Job aheadJob;

static void scatterModel(void* arg) {
    ModelPoints* p = (ModelPoints*)arg;
    p->model = objLoadMesh(p->path, 0, 0);
    if (p->model) scatterPointsOnMesh(p->model, 0.3f, 0, &p->positions, &p->normals, &p->count, 0.0f, 1);
    if (p->count > 0 && p->positions && p->normals) p->start = particlePrepareStart(p->positions, p->count);
}

static void freePoints(ModelPoints* p) {
    free(p->positions);
    free(p->normals);
    vornFreeMesh(p->model);  // only needed for scattering
    particleFreeStart(&p->start);
    *p = ModelPoints{};
}

void modelParticlesPrefetch(const char* modelPath) {
    if (aheadJob.queued) return;  // the queued one is still to be taken
    ahead = ModelPoints{modelPath, nullptr, nullptr, nullptr, 0, {}};
    jobQueue(&aheadJob, scatterModel, &ahead, JOB_DRAWS_RANDOM);
}

void modelParticlesLoad(const char* modelPath) {
    skyTexture = vornLoadTexture("data/suvilahti2k.jpg", nullptr, 0);
    environmentTexture = vornLoadTexture("data/suvilahti512.jpg", nullptr, 0);
    ModelPoints points = {modelPath, nullptr, nullptr, nullptr, 0, {}};
    // A job that raised a report is redone here, where the report shows.
    if (jobWait(&aheadJob) && strcmp(ahead.path, modelPath) == 0) points = ahead;
    else {
        freePoints(&ahead);
        jobRedo(&aheadJob, scatterModel, &points);
    }
    ahead = ModelPoints{};
    memset(&modelParticlesCloud, 0, sizeof modelParticlesCloud);
    memset(&modelParticlesState, 0, sizeof modelParticlesState);
    frameStep = FrameStep{0, 0, 0};
    if (!points.model) return;  // only when the override let the loader's report return
    vornLoadingStep();           // the model's step, as a model built for drawing counts one

    if (points.count > 0 && points.positions && points.normals) {
        particleCreateStateFrom(&modelParticlesState, &points.start);
        if (points.start.texCoords)
            modelParticlesCloud =
                particleCreateCloud(points.positions, points.start.texCoords, points.normals, 3, points.count);
    }
    freePoints(&points);
}

void modelParticlesInit() { modelParticlesLoad("data/zembolo.obj"); }

static ParticleCloudLook look(float pattern) {
    static const Color background = {0.0f, 0.0f, 0.0f, 0.01f};
    return ParticleCloudLook{&background,
                             skyTexture,
                             shaderVtfenvi,
                             0.5f,
                             "envitex",
                             environmentTexture,
                             320.0f,
                             // Occlusion radius in scene units, to the scale of the ~30-unit model:
                             // a bead cluster, not the whole cloud.
                             (float)shared.particleTarget->width / 320.0f,
                             deformPass,
                             (float)(0.1 * pattern)};
}

void modelParticlesRender(float pattern) {
    ParticleCloudLook l = look(pattern);
    const ParticleCloud* cloud = particleCloudReady(&modelParticlesCloud, &modelParticlesState);
    particleCloudFrame(&l, cloud, &modelParticlesState, &frameStep);
}

void modelParticlesAdvance(float pattern) {
    ParticleCloudLook l = look(pattern);
    const ParticleCloud* cloud = particleCloudReady(&modelParticlesCloud, &modelParticlesState);
    particleCloudAdvance(&l, cloud, &modelParticlesState, &frameStep);
}
