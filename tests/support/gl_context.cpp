/*
 * Starts the show's GL offscreen for tests, reads pixels back, redirects message boxes into a
 * ReportCapture and pins sync tracks to constant values. The message box hook is a plain function,
 * so it finds the living capture through a file-wide pointer.
 */
#include "tests/support/gl_context.h"

#include <cstdlib>
#include <map>

#include "app/options.h"
#include "app/startup.h"
#include "engine/gl.h"
#include "engine/profile.h"
#include "engine/target.h"
#include "sync/data.h"

void testInitGL(int width, int height) {
    static bool done = false;
    // Later calls return here, so the size given by the first call holds for the whole process.
    if (done) return;
    done = true;
    // VORN_GL=es3 runs a test program on the es3 profile.
    char error[256];
    int profile = vornChooseGLProfile(-1, error, sizeof error);
    if (profile < 0) fprintf(stderr, "testInitGL: %s\n", error);
    else vornGLProfile = profile;
    vornUseOffscreen(width, height, 0);
    vornInit();
}

Pixel testReadPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2], p[3]};
}

static ReportCapture* activeCapture = nullptr;

static void captureBox(const char* text, const char*, PlatformIcon icon) {
    if (activeCapture) activeCapture->reports.push_back({text, icon});
}

ReportCapture::ReportCapture() {
    // The pointer has room for one capture, and the destructor clears it, so captures must follow
    // one another and not nest.
    activeCapture = this;
    platformSetMessageBoxHook(captureBox);
    setenv("FUCK_VORN", "", 1);
}

ReportCapture::~ReportCapture() {
    activeCapture = nullptr;
    platformSetMessageBoxHook(testDefaultMessageBox);
    unsetenv("FUCK_VORN");
}

bool ReportCapture::contains(const std::string& text) const {
    for (const auto& r : reports)
        if (r.text == text) return true;
    return false;
}

std::string ReportCapture::last() const { return reports.empty() ? std::string() : reports.back().text; }

static std::map<SyncTrack*, TrackKey> constantKeys;

void testSetTrack(SyncTrack* track, float value) {
    // Map entries do not move when others are added, so the key pointers handed to tracks stay
    // valid. Setting the same track again overwrites its key in place.
    TrackKey& key = constantKeys[track];
    key = TrackKey{0, value, KeyType::Step};
    track->keys = &key;
    track->numKeys = 1;
}

std::vector<float> testReadTexels(RenderTarget* target) {
    std::vector<float> texels((size_t)target->width * target->height * 4);
    vornPushTarget(target);
    glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_FLOAT, texels.data());
    vornPopTarget();
    return texels;
}
