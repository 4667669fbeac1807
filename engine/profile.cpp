/*
 * Picks the GL profile and applies its differences to new contexts and shader texts.
 * vornChooseGLProfile only returns its choice; the caller has to store it in vornGLProfile, which
 * vornBeginContext and vornProfileShaderTexts then read.
 */
#include "engine/profile.h"

#include <cstdio>
#include <cstring>

#include "engine/es3/es3.h"
#include "engine/es3/translate.h"
#include "platform/platform.h"

int vornGLProfile = VORN_GL_LEGACY;

const char* vornGLProfileName(int profile) { return profile == VORN_GL_ES3 ? "es3" : "legacy"; }

int vornParseGLProfile(const char* name) {
    if (!name) return -1;
    if (!strcmp(name, "legacy")) return VORN_GL_LEGACY;
    if (!strcmp(name, "es3")) return VORN_GL_ES3;
    return -1;
}

int vornChooseGLProfile(int option, char* error, size_t errorSize) {
    int offered = platformGLProfiles();
    int profile = option;
    const char* name = platformGetEnv("VORN_GL");
    // An empty VORN_GL counts as not set, and a wrong value matters only when no option was given.
    if (profile < 0 && name && *name) {
        profile = vornParseGLProfile(name);
        if (profile < 0) {
            snprintf(error, errorSize, "VORN_GL: '%s' is not valid; expected legacy or es3", name);
            return -1;
        }
    }
    if (profile < 0) profile = offered & PLATFORM_GL_LEGACY ? VORN_GL_LEGACY : VORN_GL_ES3;
    // Tests the default too: with nothing offered, es3 is chosen above and refused here.
    if (!(offered & vornPlatformGLProfile(profile))) {
        snprintf(error, errorSize, "the GL profile %s is not offered by this build's window system",
                 vornGLProfileName(profile));
        return -1;
    }
    return profile;
}

int vornPlatformGLProfile(int profile) { return profile == VORN_GL_ES3 ? PLATFORM_GL_ES3 : PLATFORM_GL_LEGACY; }

int vornContextCount = 0;

void vornBeginContext() {
    // Counted before es3BeginContext, so anything made there would already belong to the new
    // context.
    vornContextCount++;
    if (vornGLProfile == VORN_GL_ES3) es3BeginContext();
}

void vornProfileShaderTexts(std::string* vertex, std::string* fragment) {
    if (vornGLProfile != VORN_GL_ES3) return;
    TranslatedShaders translated = es3TranslateShaders(*vertex, *fragment, es3.shaderSwizzle != 0);
    *vertex = translated.vertex;
    *fragment = translated.fragment;
}
