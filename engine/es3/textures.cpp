// Textures on the es3 profile: the legacy formats as ES sizes them (luminance and alpha as
// single-channel textures read through a swizzle in the shaders, float targets at 32 bits a
// channel where the driver can draw, filter and blend them, else 16), the sampling parameters
// kept for the attribute stack, and the mipmap chain GLU would build.
#include <cstdio>
#include <vector>

#include "engine/es3/es3.h"
#include "engine/es3/matrices.h"

namespace {

GLenum floatFormat(int channels) {
    if (!es3.floats.decided) {
        es3.floats.decided = 1;
        // Float targets are drawn into, with blending: 32 bits a channel where ES can do both.
        es3.floats.halfFloat = !(es3DriverHas("GL_EXT_color_buffer_float") && es3DriverHas("GL_EXT_float_blend"));
        es3.floats.unfilterable = !es3.floats.halfFloat && !es3DriverHas("GL_OES_texture_float_linear");
        if (es3.floats.halfFloat)
            fprintf(stderr, "vorn: 16-bit float render targets stand in for 32-bit ones (the driver cannot draw into "
                            "or blend 32-bit float textures)\n");
        // The show reads its float targets at texel centres, where the nearest texel is the filtered value.
        if (es3.floats.unfilterable)
            fprintf(stderr, "vorn: 32-bit float textures are read from their nearest texel (the driver cannot filter "
                            "them)\n");
    }
    if (channels == 1) return es3.floats.halfFloat ? GL_R16F : GL_R32F;
    return es3.floats.halfFloat ? GL_RGBA16F : GL_RGBA32F;
}


// ES's sized format, its format and its type for a legacy texture image, and how it reads.
struct Format {
    GLint internalFormat;
    GLenum format, type;
    int swizzle;
};

Format esFormat(GLint internalFormat, GLenum format, GLenum type) {
    switch (internalFormat) {
    case GL_RGBA8:
    case GL_RGBA:
    case 4: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, ES3_SWIZZLE_NONE};
    case GL_RGB8:
    case GL_RGB:
    case 3: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, ES3_SWIZZLE_NONE};
    case GL_RGBA32F_ARB:
    case GL_RGBA16F_ARB: return {(GLint)floatFormat(4), GL_RGBA, GL_FLOAT, ES3_SWIZZLE_NONE};
    case GL_LUMINANCE32F_ARB:
    case GL_LUMINANCE16F_ARB: return {(GLint)floatFormat(1), GL_RED, GL_FLOAT, ES3_SWIZZLE_LUMINANCE};
    case GL_LUMINANCE8:
    case GL_LUMINANCE: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, ES3_SWIZZLE_LUMINANCE};
    case GL_ALPHA8:
    case GL_ALPHA: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, ES3_SWIZZLE_ALPHA};
    case GL_R32F:
    case GL_R16F: return {(GLint)floatFormat(1), GL_RED, GL_FLOAT, ES3_SWIZZLE_NONE};
    default: return {internalFormat, format, type, ES3_SWIZZLE_NONE};
    }
}

// How a texture's texels read: the driver's swizzle of the texture's own channels, where it
// has one (es3.shaderSwizzle: the shaders swizzle).
void setSwizzle(GLenum target, Es3Texture* texture, int swizzle) {
    if (texture->swizzle == swizzle) return;
    texture->swizzle = swizzle;
    if (es3.shaderSwizzle) return;
    static const GLint channels[3][4] = {{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                                         {GL_RED, GL_RED, GL_RED, GL_ONE},
                                         {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
    static const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                    GL_TEXTURE_SWIZZLE_A};
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) target = GL_TEXTURE_CUBE_MAP;
    for (int i = 0; i < 4; i++) gles.TexParameteri(target, names[i], channels[swizzle][i]);
}

// The texture's record takes how its new image reads; an image ES cannot filter changes the
// filters its texture was given before to those ES can sample with.
void describeImage(GLenum target, Es3Texture* texture, const Format& f) {
    setSwizzle(target, texture, f.swizzle);
    int unfilterable = (f.internalFormat == GL_RGBA32F || f.internalFormat == GL_R32F) && es3.floats.unfilterable;
    if (unfilterable == texture->unfilterable) return;
    texture->unfilterable = unfilterable;
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) target = GL_TEXTURE_CUBE_MAP;
    gles.TexParameteri(target, GL_TEXTURE_MIN_FILTER,
                       es3TextureParam(texture, GL_TEXTURE_MIN_FILTER, texture->params.minFilter));
    gles.TexParameteri(target, GL_TEXTURE_MAG_FILTER,
                       es3TextureParam(texture, GL_TEXTURE_MAG_FILTER, texture->params.magFilter));
}

const Es3TextureParams defaultParams = {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_REPEAT, 1000};
// A texture name's record before it is first bound.
const Es3Texture freshTexture = {0, ES3_SWIZZLE_NONE, 0, defaultParams, 0, 0, 0, 0, 0, 0};

// The texture bound to the active unit on a target (cube faces name their cube map).
Es3Texture* boundTexture(GLenum target) {
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        target = GL_TEXTURE_CUBE_MAP;
    int t = es3TargetIndex(target);
    if (t < 0) return nullptr;
    return es3Texture(es3.state.units[es3.state.activeUnit].bound[t]);
}

}  // namespace

GLint es3TextureParam(const Es3Texture* texture, GLenum pname, GLint param) {
    if (param == GL_CLAMP || param == GL_CLAMP_TO_BORDER) return GL_CLAMP_TO_EDGE;
    if (!texture || !texture->unfilterable || (pname != GL_TEXTURE_MIN_FILTER && pname != GL_TEXTURE_MAG_FILTER))
        return param;
    switch (param) {
    case GL_LINEAR: return GL_NEAREST;
    case GL_LINEAR_MIPMAP_NEAREST: return GL_NEAREST_MIPMAP_NEAREST;
    case GL_LINEAR_MIPMAP_LINEAR: return GL_NEAREST_MIPMAP_LINEAR;
    default: return param;
    }
}

Es3Texture* es3Texture(GLuint name) {
    if (!name) return nullptr;
    if (name >= es3.textures.size()) es3.textures.resize(name + 64, freshTexture);
    return &es3.textures[name];
}

void APIENTRY es3_glGenTextures(GLsizei n, GLuint* textures) {
    gles.GenTextures(n, textures);
    for (GLsizei i = 0; i < n; i++) *es3Texture(textures[i]) = freshTexture;
}

void APIENTRY es3_glBindTexture(GLenum target, GLuint texture) {
    int t = es3TargetIndex(target);
    if (t < 0) return;
    Es3TextureUnit& unit = es3.state.units[es3.state.activeUnit];
    if (unit.bound[t] == texture) return;
    es3Flush();
    unit.bound[t] = texture;
    if (Es3Texture* record = es3Texture(texture)) record->target = target;
    es3SetActiveUnit(es3.state.activeUnit);
    gles.BindTexture(target, texture);
}

void APIENTRY es3_glDeleteTextures(GLsizei n, const GLuint* textures) {
    es3Flush();
    for (GLsizei i = 0; i < n; i++) {
        // A deleted texture leaves every binding it had, as in GL.
        for (Es3TextureUnit& unit : es3.state.units)
            for (GLuint& bound : unit.bound)
                if (bound == textures[i]) bound = 0;
        if (Es3Texture* record = es3Texture(textures[i])) *record = freshTexture;
    }
    gles.DeleteTextures(n, textures);
}

void APIENTRY es3_glTexParameteri(GLenum target, GLenum pname, GLint param) {
    es3Flush();
    Es3Texture* texture = boundTexture(target);
    if (texture) {
        Es3TextureParams& p = texture->params;
        switch (pname) {
        case GL_TEXTURE_MIN_FILTER: p.minFilter = param; break;
        case GL_TEXTURE_MAG_FILTER: p.magFilter = param; break;
        case GL_TEXTURE_WRAP_S: p.wrapS = param; break;
        case GL_TEXTURE_WRAP_T: p.wrapT = param; break;
        case GL_TEXTURE_WRAP_R: p.wrapR = param; break;
        case GL_TEXTURE_MAX_LEVEL: p.maxLevel = param; break;
        default: break;
        }
    }
    if (pname == GL_GENERATE_MIPMAP) return;
    es3SetActiveUnit(es3.state.activeUnit);
    // ES clamps to the edge texel only; the border colour legacy GL blends in at the edges
    // of GL_CLAMP is black and clear.
    gles.TexParameteri(target, pname, es3TextureParam(texture, pname, param));
}

// A swizzle for the whole texel (the stand-ins for luminance and alpha targets): the driver's,
// or kept for the shaders, which read through it.
void APIENTRY es3_glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
    if (pname != GL_TEXTURE_SWIZZLE_RGBA) {
        es3_glTexParameteri(target, pname, params[0]);
        return;
    }
    Es3Texture* texture = boundTexture(target);
    if (!texture) return;
    es3Flush();
    es3SetActiveUnit(es3.state.activeUnit);
    if (params[0] == GL_RED && params[1] == GL_RED && params[2] == GL_RED && params[3] == GL_ONE)
        setSwizzle(target, texture, ES3_SWIZZLE_LUMINANCE);
    else if (params[0] == GL_ZERO && params[1] == GL_ZERO && params[2] == GL_ZERO && params[3] == GL_RED)
        setSwizzle(target, texture, ES3_SWIZZLE_ALPHA);
    else if (params[0] == GL_RED && params[1] == GL_GREEN && params[2] == GL_BLUE && params[3] == GL_ALPHA)
        setSwizzle(target, texture, ES3_SWIZZLE_NONE);
    else
        es3WarnLost("texture swizzles other than luminance and alpha");
}

void APIENTRY es3_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                               GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    es3Flush();
    Format f = esFormat(internalFormat, format, type);
    Es3Texture* texture = boundTexture(target);
    es3SetActiveUnit(es3.state.activeUnit);
    if (texture) describeImage(target, texture, f);
    if (texture && target == GL_TEXTURE_2D && level == 0) {
        texture->emptyImage = pixels == nullptr;
        texture->width = width;
        texture->height = height;
        texture->internalFormat = f.internalFormat;
        texture->format = f.format;
        texture->type = f.type;
    }
    gles.TexImage2D(target, level, f.internalFormat, width, height, border, f.format, f.type, pixels);
}

void APIENTRY es3_glTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                               GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels) {
    es3Flush();
    Format f = esFormat(internalFormat, format, type);
    Es3Texture* texture = boundTexture(target);
    es3SetActiveUnit(es3.state.activeUnit);
    if (texture) describeImage(target, texture, f);
    gles.TexImage3D(target, level, f.internalFormat, width, height, depth, border, f.format, f.type, pixels);
}

void APIENTRY es3_glCopyTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                                      GLint x, GLint y, GLsizei width, GLsizei height) {
    es3Flush();
    es3SetActiveUnit(es3.state.activeUnit);
    gles.CopyTexSubImage3D(target, level, xoffset, yoffset, zoffset, x, y, width, height);
}

void APIENTRY es3_glGenerateMipmapEXT(GLenum target) {
    es3Flush();
    es3SetActiveUnit(es3.state.activeUnit);
    Es3Texture* texture = boundTexture(target);
    if (target != GL_TEXTURE_2D || !texture || !texture->emptyImage) {
        gles.GenerateMipmap(target);
        return;
    }
    // The mipmaps of an image that holds nothing yet (a render target's, made before anything
    // is drawn into it) are given zeros, as a browser would fill them before their first use
    // (and warn), rather than computed from texels that were never given.
    size_t texel = (texture->format == GL_RGBA ? 4 : texture->format == GL_RGB ? 3 : texture->format == GL_RG ? 2 : 1) *
                   (texture->type == GL_FLOAT ? 4 : texture->type == GL_HALF_FLOAT ? 2 : 1);
    std::vector<unsigned char> zeros((size_t)(texture->width / 2 + 1) * (texture->height / 2 + 1) * texel);
    gles.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLsizei level = 1, w = texture->width, h = texture->height; w > 1 || h > 1; level++) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        gles.TexImage2D(GL_TEXTURE_2D, level, texture->internalFormat, w, h, 0, texture->format, texture->type,
                        zeros.data());
    }
    gles.PixelStorei(GL_UNPACK_ALIGNMENT, es3.client.unpackAlignment);
}

// Level 0 as given, then each smaller level halved from the one above as GLU halves it.
GLint APIENTRY es3_gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                                     GLenum format, GLenum type, const void* data) {
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE || width < 1 || height < 1) {
        es3WarnLost("mipmaps of images other than RGBA bytes");
        return GLU_INVALID_ENUM;
    }
    es3_glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    std::vector<unsigned char> levels[2];
    const unsigned char* above = (const unsigned char*)data;
    int w = width, h = height;
    for (int level = 1; w > 1 || h > 1; level++) {
        int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        std::vector<unsigned char>& next = levels[level % 2];
        next.resize((size_t)nw * nh * 4);
        es3HalveImage(above, w, h, next.data());
        es3_glTexImage2D(target, level, internalFormat, nw, nh, 0, format, type, next.data());
        above = next.data();
        w = nw, h = nh;
    }
    return 0;
}
