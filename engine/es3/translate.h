// The show's GLSL 1.20 shaders as GLSL ES 3.00 for the es3 profile: legacy built-ins become
// declared inputs, outputs and uniforms (in macro bodies too), sampler lookups read through a
// channel swizzle (a function's sampler parameter takes its swizzle beside it), names that ES
// 3.00 keeps for itself get a prefix, and a wrapper main does what the fixed pipeline did after
// the shader. Every line keeps its number, so the ES compiler's errors name the file's lines.
#pragma once
#include <string>

struct TranslatedShaders {
    std::string vertex, fragment;
};

// The vertex and fragment text of one program (GLSL 1.20, as the show's files are written)
// as GLSL ES 3.00 for the es3 profile. Both are translated together: the vertex shader
// declares every output the fragment shader reads. Without swizzleLookups the lookups read
// the texels as they are: the driver swizzles the single-channel textures itself.
TranslatedShaders es3TranslateShaders(const std::string& vertex, const std::string& fragment,
                                      bool swizzleLookups = true);

// The name a user's uniform or attribute has in the translated text (a name that ES 3.00 keeps
// for itself, such as "texture" or "flat", gets a prefix), and back: the user's name of a
// translated one. Each is the name itself when nothing was changed.
std::string es3TranslatedName(const std::string& name);
std::string es3UserName(const std::string& translated);
