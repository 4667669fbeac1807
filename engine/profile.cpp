#include "engine/profile.h"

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

int vornGLProfileFromEnvironment() {
    const char* name = platformGetEnv("VORN_GL");
    return name && *name ? vornParseGLProfile(name) : VORN_GL_LEGACY;
}

int vornContextCount = 0;

void vornBeginContext() {
    vornContextCount++;
    if (vornGLProfile == VORN_GL_ES3) es3BeginContext();
}

void vornProfileShaderTexts(std::string* vertex, std::string* fragment) {
    if (vornGLProfile != VORN_GL_ES3) return;
    TranslatedShaders translated = es3TranslateShaders(*vertex, *fragment, es3ShaderSwizzle != 0);
    *vertex = translated.vertex;
    *fragment = translated.fragment;
}
