// The GL profile the engine speaks, chosen once before the first window opens: legacy, the
// desktop GL of fixed-function days the show was written for, where every call goes to the
// driver as it stands; or es3, OpenGL ES 3.0, where the engine provides what ES lacks itself
// (engine/es3/: matrix stacks, immediate mode, display lists, attribute stacks, the
// fixed-function pipeline as programs of its own, shaders translated to GLSL ES 3.00).
#pragma once
#include <cstddef>
#include <string>

enum VornGLProfile { VORN_GL_LEGACY = 0, VORN_GL_ES3 = 1 };
extern int vornGLProfile;

const char* vornGLProfileName(int profile);  // "legacy" or "es3"
int vornParseGLProfile(const char* name);    // the profile so named, or -1
// The one way in: the profile a run speaks, from the --gl option (`option`, -1 when not given),
// else the environment variable VORN_GL, else legacy where the window system offers it and es3
// where it offers only that; checked against what the window system offers. Returns the
// profile, or -1 with what is wrong in `error` (naming the option or the variable).
int vornChooseGLProfile(int option, char* error, size_t errorSize);
// The platform's name of the profile (PLATFORM_GL_LEGACY or PLATFORM_GL_ES3).
int vornPlatformGLProfile(int profile);

// A new GL context of the profile is current (the first window's, then the final one's). The
// legacy profile has nothing to do; es3 fetches the driver's functions, points every GL name
// of the engine at its own and starts its state afresh.
void vornBeginContext();
// The contexts begun so far: what is made lazily notes the one it was made in, and is made
// again in a newer one.
extern int vornContextCount;

// The two texts of one program as the profile compiles them: as written on legacy, translated
// to GLSL ES 3.00 on es3 (with the files' own line numbers).
void vornProfileShaderTexts(std::string* vertex, std::string* fragment);
