// Loads one large generated OBJ model (a torus of about a million triangles with a texture
// seam, written to /tmp) with vornLoadOBJ and, when it is installed, with tinyobjloader, and
// prints the times, their ratio and the heap each keeps. Each loader runs in its own process
// so that peak memory figures do not mix.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/options.h"
#include "app/startup.h"
#include "engine/mesh.h"
#include "engine/obj.h"
#include "platform/platform.h"

#ifdef VORN_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

// Times two OBJ loaders on the same file by having the program run itself. The parent makes sure
// the model exists, then starts one child per loader with --only; the child does three loads and
// prints a single RESULT line, which the parent parses into a Result and turns into the table and
// ratios. That line is the only link between the processes, so its field order is shared by
// runVorn, runTiny and runChild. The two grid sizes feed both the generator and the counts printed
// in main.
static const int kAround = 1000, kTube = 500;  // 2 x 1000 x 500 = 1,000,000 triangles

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sums the processor time of all threads in the process, so the figure can exceed the wall time
// when a load runs on several threads.
static double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The allocator counts blocks it maps directly apart from those in its arenas, and large arrays
// usually land there, so both numbers are added.
static size_t heapInUse() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// A high-water mark in kB that never falls during the life of the process, so a caller has to read
// it before later work raises it.
static long peakRssKb() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Torus: positions wrap around in both directions, texture coordinates do not, so the
// first column and row of positions carry a second texture coordinate (seam pairs).
static void generate(const char* path) {
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
    fprintf(f, "# generated torus, %d x %d cells\no torus\n", kAround, kTube);
    const double pi = 3.141592653589793;
    for (int i = 0; i < kAround; i++) {
        double u = 2 * pi * i / kAround;
        // The tube index runs fastest, which is the order pos() below relies on. The distance from
        // the axis, r, goes from 1.35 at v = 0 down to 0.65 on the inner side.
        for (int k = 0; k < kTube; k++) {
            double v = 2 * pi * k / kTube;
            double r = 1.0 + 0.35 * std::cos(v);
            fprintf(f, "v %.6f %.6f %.6f\n", r * std::cos(u), 0.35 * std::sin(v), r * std::sin(u));
        }
    }
    // Both bounds are inclusive, so coordinates reach 1.0 at the far edges: 1001 x 501 = 501,501
    // entries against 500,000 positions.
    for (int i = 0; i <= kAround; i++)
        for (int k = 0; k <= kTube; k++) fprintf(f, "vt %.6f %.6f\n", (double)i / kAround, (double)k / kTube);
    fprintf(f, "s 1\n");
    // OBJ indices count from 1. The modulo closes the torus: pos(1000, 0) is 1 again, the same as
    // pos(0, 0).
    auto pos = [](int i, int k) { return (i % kAround) * kTube + (k % kTube) + 1; };
    // No modulo here, and a row is one entry longer than in pos(): tex(1000, 0) is 501,001 while
    // tex(0, 0) is 1, so one position gets two texture coordinates at the seam.
    auto tex = [](int i, int k) { return i * (kTube + 1) + k + 1; };
    for (int i = 0; i < kAround; i++) {
        for (int k = 0; k < kTube; k++) {
            // Each cell is cut along the diagonal from (i, k) to (i + 1, k + 1), and both halves
            // list their corners in the same turning direction, so the surface keeps one facing.
            fprintf(f, "f %d/%d %d/%d %d/%d\n", pos(i, k), tex(i, k), pos(i + 1, k), tex(i + 1, k), pos(i + 1, k + 1),
                    tex(i + 1, k + 1));
            fprintf(f, "f %d/%d %d/%d %d/%d\n", pos(i, k), tex(i, k), pos(i + 1, k + 1), tex(i + 1, k + 1), pos(i, k + 1),
                    tex(i, k + 1));
        }
    }
    fclose(f);
}

// Copies of what the loader handed over, built again into a mesh: the build step alone.
static void timeBuild(const Mesh* mesh, double* wall, double* cpu) {
    size_t nv = (size_t)mesh->numVertices, nt = (size_t)mesh->numTriangles, ns = (size_t)mesh->numSeamPairs;
    // 12 bytes are three 4-byte values, per triangle for the index arrays and per vertex for the
    // float arrays.
    int32_t* idx = (int32_t*)malloc(nt * 12);
    float* pos = (float*)malloc(nv * 12);
    float* tex = (float*)malloc(nv * 12);
    int32_t* smooth = (int32_t*)malloc(nt * 12);
    // A seam pair is two 4-byte indices; the extra 8 bytes keep the request above zero when the
    // mesh has no seams.
    int32_t* seams = (int32_t*)malloc(ns * 8 + 8);
    memcpy(idx, mesh->indices, nt * 12);
    memcpy(pos, mesh->positions, nv * 12);
    memcpy(tex, mesh->texCoords, nv * 12);
    memcpy(smooth, mesh->smoothIndices, nt * 12);
    memcpy(seams, mesh->seamPairs, ns * 8);
    // The clocks start after the copying, so allocation and memcpy stay out of the build time.
    double t0 = now(), c0 = cpuNow();
    vornBuildMesh(idx, pos, tex, nullptr, smooth, seams, (int)nv, (int)nt, (int)ns, 0);
    *wall = now() - t0;
    *cpu = cpuNow() - c0;
}

// The driver's part of the build: one display list compiled from the mesh's finished arrays
// with the client arrays the mesh builder enables (positions, normals, the texture
// coordinates on units 3 to 0), and nothing of ours around it.
static double timeDisplayList(const Mesh* mesh) {
    GLuint list = glGenLists(1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh->positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, mesh->normals);
    // Unit 0 comes last, which leaves it as the active client unit after the loop.
    static const GLenum units[] = {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB};
    for (GLenum unit : units) {
        glClientActiveTextureARB(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, 0, mesh->texCoords);
    }
    double c0 = cpuNow();
    // GL_COMPILE records without drawing. The arrays are read during glDrawElements, so they must
    // stay valid up to that call but the list does not need them later.
    glNewList(list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, 3 * mesh->numTriangles, GL_UNSIGNED_INT, mesh->indices);
    glEndList();
    double c = cpuNow() - c0;
    vornResetClientArrays();
    glDeleteLists(list, 1);
    return c;
}

// One loader, three runs: each run times the whole load and then the build of the same data
// again, so "parse and weld" (whole minus build) comes from one run; the run with the best
// whole load is reported. Also the heap the first result keeps and the first run's peak memory.
static int runVorn(const char* path) {
    vornUseOffscreen(64, 36, 0);
    vornInit();

    // Wall and processor minimums are chosen separately and may come from different runs: with
    // walls 1.2, 1.0, 1.1 and processor times 1.5, 1.6, 1.4, the second run gives the wall pair
    // and the third the processor pair.
    double best = 1e9, bestCpu = 1e9, buildBest = 0, buildBestCpu = 0;
    size_t kept = 0;
    long peak = 0;
    Mesh* mesh = nullptr;
    for (int run = 0; run < 3; run++) {
        size_t before = heapInUse();
        double t0 = now(), c0 = cpuNow();
        Mesh* m = vornLoadOBJ(path, 0, 0);
        double t = now() - t0, c = cpuNow() - c0;
        // Read before timeBuild, whose copies and second mesh would raise both figures. The first
        // mesh is kept for the display list timing and the counts below.
        if (run == 0) {
            kept = heapInUse() - before;
            peak = peakRssKb();
            mesh = m;
        }
        double buildWall, buildCpu;
        timeBuild(m, &buildWall, &buildCpu);
        if (t < best) {
            best = t;
            buildBest = buildWall;
        }
        if (c < bestCpu) {
            bestCpu = c;
            buildBestCpu = buildCpu;
        }
    }
    double listCpu = timeDisplayList(mesh);  // once: a load's compile meets fresh driver memory too
    size_t nv = (size_t)mesh->numVertices, nt = (size_t)mesh->numTriangles, ns = (size_t)mesh->numSeamPairs;
    // Three float arrays per vertex (positions, texture coordinates, normals), two index arrays
    // per triangle, the seam pairs and the triangle records. For 1,000,000 triangles the index
    // arrays alone are 24,000,000 bytes.
    size_t arrays = nv * 12 * 3 + nt * 12 * 2 + ns * 8 + nt * sizeof(MeshTriangle);
    printf("RESULT %.6f %.6f %.6f %.6f %zu %zu %ld %zu %zu %zu %.6f\n", best, buildBest, bestCpu, buildBestCpu,
           kept, arrays, peak, nv, nt, ns, listCpu);
    return 0;
}

#ifdef VORN_HAVE_TINYOBJLOADER
static int runTiny(const char* path) {
    double best = 1e9, bestCpu = 1e9;
    size_t kept = 0;
    long peak = 0;
    size_t corners = 0, positions = 0;
    for (int run = 0; run < 3; run++) {
        size_t before = heapInUse();
        double t0 = now(), c0 = cpuNow();
        // Both results live on the heap until the deletes at the end of the run, so the kept
        // figure is taken while they exist and freeing them is not timed.
        auto* attrib = new tinyobj::attrib_t;
        auto* shapes = new std::vector<tinyobj::shape_t>;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        // The last argument asks for triangulated faces, which is why corners / 3 below is the
        // triangle count.
        bool ok = tinyobj::LoadObj(attrib, shapes, &materials, &warn, &err, path, nullptr, true);
        double t = now() - t0, c = cpuNow() - c0;
        if (c < bestCpu) bestCpu = c;
        if (!ok) {
            fprintf(stderr, "tinyobjloader: %s\n", err.c_str());
            return 1;
        }
        if (t < best) best = t;
        if (run == 0) {
            kept = heapInUse() - before;
            peak = peakRssKb();
        }
        positions = attrib->vertices.size() / 3;
        corners = 0;
        for (const auto& s : *shapes) corners += s.mesh.indices.size();
        delete attrib;
        delete shapes;
    }
    // Zeros fill the fields that have no counterpart here, because runChild accepts a line only
    // with all 11 values.
    printf("RESULT %.6f 0 %.6f 0 %zu 0 %ld %zu %zu 0 0\n", best, bestCpu, kept, peak, positions, corners / 3);
    return 0;
}
#endif

// The meaning of a, b and c depends on the child: vertices, triangles and seam pairs from runVorn;
// positions, triangles and 0 from runTiny.
struct Result {
    bool ok = false;
    double time = 0, build = 0, cpu = 0, buildCpu = 0, listCpu = 0;
    size_t kept = 0, arrays = 0, a = 0, b = 0, c = 0;
    long peak = 0;
};

// Success is judged by the RESULT line alone: ok stays false if the child cannot start, ends early
// or prints fewer values. Other output of the child is read and dropped.
static Result runChild(const char* self, const char* which, const char* path) {
    Result r;
    std::string command = std::string(self) + " --only " + which + " " + path;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        if (strncmp(line, "RESULT ", 7) == 0)
            r.ok = sscanf(line + 7, "%lf %lf %lf %lf %zu %zu %ld %zu %zu %zu %lf", &r.time, &r.build, &r.cpu,
                          &r.buildCpu, &r.kept, &r.arrays, &r.peak, &r.a, &r.b, &r.c, &r.listCpu) == 11;
    }
    pclose(p);
    return r;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--only") == 0) {
        if (strcmp(argv[2], "vorn") == 0) return runVorn(argv[3]);
#ifdef VORN_HAVE_TINYOBJLOADER
        if (strcmp(argv[2], "tiny") == 0) return runTiny(argv[3]);
#endif
        // Reached for a loader name this build does not know; the parent then finds no RESULT
        // line.
        return 1;
    }
    const char* path = "/tmp/vorn_bench_torus.obj";
    // An existing model is reused as it is. After changing the grid sizes or generate(), delete
    // it, since the counts printed below come from the constants and not from the file.
    FILE* exists = fopen(path, "r");
    if (exists) {
        fclose(exists);
    } else {
        double t0 = now();
        generate(path);
        printf("generated %s in %.2f s\n", path, now() - t0);
    }
    FILE* f = fopen(path, "rb");
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    printf("model: %s, %.1f MB, %d positions, %d texture coordinates, %d triangles\n", path, size / 1048576.0,
           kAround * kTube, (kAround + 1) * (kTube + 1), 2 * kAround * kTube);

    char self[4096];
    // readlink does not write a terminator, so one byte is held back for the zero added below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = 0;
    Result vorn = runChild(self, "vorn", path);
    if (!vorn.ok) {
        printf("vornLoadOBJ run failed\n");
        return 1;
    }
    printf("vornLoadOBJ:    wall %.3f s, processor %.3f s (best of 3)\n", vorn.time, vorn.cpu);
    printf("                of which vornBuildMesh (normals, triangle records, display list): wall %.3f s, "
           "processor %.3f s\n", vorn.build, vorn.buildCpu);
    printf("                   of which the driver compiling the display list alone: processor %.3f s\n",
           vorn.listCpu);
    printf("                parse and weld: wall %.3f s, processor %.3f s\n", vorn.time - vorn.build,
           vorn.cpu - vorn.buildCpu);
    printf("                %zu vertices, %zu triangles, %zu seam pairs\n", vorn.a, vorn.b, vorn.c);
    printf("                heap kept by the mesh %.1f MB (its arrays %.1f MB, the rest is the GL display list), "
           "peak RSS after one load %.1f MB\n",
           vorn.kept / 1048576.0, vorn.arrays / 1048576.0, vorn.peak / 1024.0);
#ifdef VORN_HAVE_TINYOBJLOADER
    Result tiny = runChild(self, "tiny", path);
    if (!tiny.ok) {
        printf("tinyobjloader run failed\n");
        return 1;
    }
    printf("tinyobjloader:  wall %.3f s, processor %.3f s (best of 3; parsing only: no welding, normals or GL)\n",
           tiny.time, tiny.cpu);
    printf("                %zu positions, %zu triangles\n", tiny.a, tiny.b);
    printf("                heap kept %.1f MB, peak RSS after one load %.1f MB\n", tiny.kept / 1048576.0, tiny.peak / 1024.0);
    // Above 1 means vornLoadOBJ is faster. With 1.2 s against a 1.0 s load of which 0.4 s is
    // build, the line shows 1.20 and 1.2 / 0.6 = 2.00.
    printf("ratio tinyobjloader / vornLoadOBJ, wall: %.2f whole load, %.2f parse and weld\n", tiny.time / vorn.time,
           tiny.time / (vorn.time - vorn.build));
    printf("ratio tinyobjloader / vornLoadOBJ, processor: %.2f whole load, %.2f parse and weld\n",
           tiny.cpu / vorn.cpu, tiny.cpu / (vorn.cpu - vorn.buildCpu));
    printf("ratio tinyobjloader / (vornLoadOBJ without the driver's display list), processor: %.2f\n",
           tiny.cpu / (vorn.cpu - vorn.listCpu));
#else
    printf("tinyobjloader not found at build time: no comparison\n");
#endif
    return 0;
}
