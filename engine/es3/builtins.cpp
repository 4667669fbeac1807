// The built-in programs of the es3 profile: what the fixed-function pipeline drew for a
// state of its texture units (texturing from a target, coordinates given or generated object-
// linear or as a sphere map, modulating the colour), with the alpha test, as GLSL ES 3.00.
#include <string>

#include "engine/es3/es3.h"

// The fixed-function state a built-in program is made for: per unit of the first four, which
// target it textures from (0 none, 1 + ES3_TARGET_*) and how S and T are generated (0 not,
// 1 object linear, 2 sphere map).
uint32_t es3FixedFunctionKey() {
    const Es3State& s = es3.state;
    uint32_t key = 0;
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        int target = -1;
        // The legacy pipeline textures from the highest enabled target: cube map, 3D, 2D.
        for (int t = ES3_TARGETS - 1; t >= 0 && target < 0; t--)
            if (s.on.texture[u][t]) target = t;
        // A unit without a texture object textures nothing.
        if (target < 0 || !s.units[u].bound[target]) continue;
        int generate = 0;
        if (s.on.texGen[u][0] && s.on.texGen[u][1]) {
            GLenum mode = s.units[u].texGenMode[0];
            if (mode == GL_OBJECT_LINEAR) generate = 1;
            else if (mode == GL_SPHERE_MAP) generate = 2;
            else es3WarnLost("texture coordinates generated other than object-linear or as a sphere map");
        }
        key |= (uint32_t)((1 + target) | generate << 2) << (4 * u);
    }
    return key;
}

namespace {

const char* const header =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\nprecision highp sampler3D;\n"
    "precision highp samplerCube;\n";

}  // namespace

std::string es3BuiltinVertexSource(uint32_t key) {
    std::string s = std::string(header) +
                    "invariant gl_Position;\n"
                    "layout(location = 0) in vec4 vorn_Vertex;\n"
                    "layout(location = 2) in vec4 vorn_Color;\n"
                    "uniform mat4 vorn_ModelViewProjectionMatrix;\n"
                    "out vec4 vorn_FrontColor;\n";
    bool sphere = false;
    for (int u = 0; u < ES3_FIXED_UNITS; u++) sphere = sphere || ((key >> (4 * u + 2)) & 3) == 2;
    if (sphere)
        s += "layout(location = 1) in vec3 vorn_Normal;\nuniform mat4 vorn_ModelViewMatrix;\n"
             "uniform mat3 vorn_NormalMatrix;\n";
    std::string body;
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        uint32_t unit = (key >> (4 * u)) & 15;
        if (!unit) continue;
        std::string n = std::to_string(u);
        s += "layout(location = " + std::to_string(ES3_ATTRIB_TEXCOORD0 + u) + ") in vec4 vorn_MultiTexCoord" + n +
             ";\nuniform mat4 vorn_TextureMatrix" + n + ";\nout vec4 vorn_TexCoord" + n + ";\n";
        body += "    vec4 coord" + n + " = vorn_MultiTexCoord" + n + ";\n";
        if ((unit >> 2) == 1) {
            s += "uniform vec4 vorn_ObjectPlaneS" + n + ";\nuniform vec4 vorn_ObjectPlaneT" + n + ";\n";
            body += "    coord" + n + ".xy = vec2(dot(vorn_ObjectPlaneS" + n + ", vorn_Vertex), dot(vorn_ObjectPlaneT" +
                    n + ", vorn_Vertex));\n";
        } else if ((unit >> 2) == 2) {
            body += "    coord" + n + ".xy = sphere;\n";
        }
        body += "    vorn_TexCoord" + n + " = vorn_TextureMatrix" + n + " * coord" + n + ";\n";
    }
    s += "void main() {\n"
         "    gl_Position = vorn_ModelViewProjectionMatrix * vorn_Vertex;\n"
         "    vorn_FrontColor = clamp(vorn_Color, 0.0, 1.0);\n";
    if (sphere)
        // The reflection of the eye's ray, mapped onto the sphere image.
        s += "    vec3 eye = normalize((vorn_ModelViewMatrix * vorn_Vertex).xyz);\n"
             "    vec3 r = reflect(eye, normalize(vorn_NormalMatrix * vorn_Normal));\n"
             "    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));\n"
             "    vec2 sphere = r.xy / m + 0.5;\n";
    return s + body + "}\n";
}

std::string es3BuiltinFragmentSource(uint32_t key) {
    static const char* const samplerTypes[] = {"sampler2D", "sampler3D", "samplerCube"};
    std::string s = std::string(header) +
                    "in vec4 vorn_FrontColor;\n"
                    "uniform int vorn_AlphaTest;\nuniform float vorn_AlphaRef;\n"
                    "layout(location = 0) out vec4 vorn_FragData0;\nlayout(location = 1) out vec4 vorn_FragData1;\n"
                    "vec4 vorn_swizzle(vec4 t, mat3x4 s) { return t * s[0] + t.rrrr * s[1] + s[2]; }\n";
    std::string body = "    vec4 c = vorn_FrontColor;\n";
    for (int u = 0; u < ES3_FIXED_UNITS; u++) {
        uint32_t unit = (key >> (4 * u)) & 15;
        if (!unit) continue;
        int target = (int)(unit & 3) - 1;
        std::string n = std::to_string(u);
        s += "in vec4 vorn_TexCoord" + n + ";\nuniform " + samplerTypes[target] + " vorn_Texture" + n +
             ";\nuniform mat3x4 vorn_UnitSwizzle" + n + ";\n";
        std::string lookup = target == ES3_TARGET_CUBE ? "texture(vorn_Texture" + n + ", vorn_TexCoord" + n + ".xyz)"
                                                       : "textureProj(vorn_Texture" + n + ", vorn_TexCoord" + n + ")";
        body += "    c *= vorn_swizzle(" + lookup + ", vorn_UnitSwizzle" + n + ");\n";
    }
    // The alpha test: vorn_AlphaTest is GL_ALWAYS less the legacy function, whose low three
    // bits pass less, equal and greater alphas.
    return s + "void main() {\n" + body +
           "    int passing = 7 - vorn_AlphaTest;\n"
           "    int side = c.a < vorn_AlphaRef ? 0 : c.a == vorn_AlphaRef ? 1 : 2;\n"
           "    if (((passing >> side) & 1) == 0) discard;\n"
           "    vorn_FragData0 = c;\n"
           "    vorn_FragData1 = c;\n"
           "}\n";
}
