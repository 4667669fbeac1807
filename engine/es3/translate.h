// The show's GLSL 1.20 shaders as GLSL ES 3.00 for the es3 profile: legacy built-ins become
// declared inputs, outputs and uniforms, sampler lookups read through a channel swizzle, and a
// wrapper main does what the fixed pipeline did after the shader. Every line keeps its number.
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
