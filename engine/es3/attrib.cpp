// The attribute stacks of the es3 profile: glPushAttrib and glPushClientAttrib save the legacy
// state record, and a pop restores the groups that were saved, the sampling parameters of the
// textures bound then among them, as the legacy driver restores them.
#include <cstring>

#include "engine/es3/es3.h"

// Copies the whole state record whatever the mask says; the mask is only stored, and the pop uses
// it to choose the groups. On a full stack nothing is saved, so a pop meant for this push would
// take the entry below it.
void APIENTRY es3_glPushAttrib(GLbitfield mask) {
    if (es3.attribDepth >= ES3_ATTRIB_STACK) return es3SetError(GL_STACK_OVERFLOW);
    Es3Context::Attrib& saved = es3.attribStack[es3.attribDepth++];
    saved.mask = mask;
    saved.state = es3.state;
    // The texture group also holds the sampling parameters of the bound textures.
    if (mask & GL_TEXTURE_BIT)
        for (int u = 0; u < ES3_UNITS; u++)
            for (int t = 0; t < ES3_TARGETS; t++) {
                // The record holds only texture names, while the parameters live in the texture
                // objects, so they need a copy of their own. A name without an object gets default
                // parameters.
                GLuint name = es3.state.units[u].bound[t];
                Es3Texture* texture = es3Texture(name);
                saved.textures[u][t] = {name, texture ? texture->params : Es3TextureParams{}};
            }
}

// Restores the sampling parameters a texture had when its unit's group was saved.
namespace {

void restoreParams(int unit, int target, const Es3Context::SavedTexture& saved) {
    Es3Texture* texture = es3Texture(saved.name);
    // Since the push the texture may have been deleted, or its name reused for another target; its
    // parameters are then left alone.
    if (!texture || texture->target != es3TargetEnum(target)) return;
    const Es3TextureParams& was = saved.params;
    Es3TextureParams& now = texture->params;
    if (!memcmp(&was, &now, sizeof was)) return;
    // TexParameteri acts on whatever is bound to the active unit. This works because the pop has
    // already bound the saved texture to this unit again.
    es3SetActiveUnit(unit);
    GLenum t = es3TargetEnum(target);
    const struct {
        GLenum pname;
        GLint was, now;
    } params[] = {{GL_TEXTURE_MIN_FILTER, was.minFilter, now.minFilter},
                  {GL_TEXTURE_MAG_FILTER, was.magFilter, now.magFilter},
                  {GL_TEXTURE_WRAP_S, was.wrapS, now.wrapS},
                  {GL_TEXTURE_WRAP_T, was.wrapT, now.wrapT},
                  {GL_TEXTURE_WRAP_R, was.wrapR, now.wrapR},
                  {GL_TEXTURE_MAX_LEVEL, was.maxLevel, now.maxLevel}};
    // Only changed values go to the driver, after es3TextureParam has processed them. The
    // texture's own record takes the unprocessed saved values in the assignment below.
    for (const auto& p : params)
        if (p.was != p.now) gles.TexParameteri(t, p.pname, es3TextureParam(texture, p.pname, p.was));
    now = was;
}

}  // namespace

void APIENTRY es3_glPopAttrib() {
    if (es3.attribDepth <= 0) return es3SetError(GL_STACK_UNDERFLOW);
    es3Flush();
    // The slot is released first but still read through this reference, so nothing in the rest of
    // the function may push.
    const Es3Context::Attrib& saved = es3.attribStack[--es3.attribDepth];
    const Es3State& was = saved.state;
    Es3State& s = es3.state;
    GLbitfield mask = saved.mask;
    Es3Enables& on = s.on;
    // Brings back every enable flag at once. Groups below that share a flag write the same saved
    // value again, so overlapping mask bits do no harm.
    if (mask & GL_ENABLE_BIT) on = was.on;
    // From here to the current-value group, restoring means copying fields in the record; no
    // driver call is made in these branches. A field added to Es3State must also be added to its
    // group here, or a pop will not restore it.
    if (mask & GL_COLOR_BUFFER_BIT) {
        on.alphaTest = was.on.alphaTest, s.alphaFunc = was.alphaFunc, s.alphaRef = was.alphaRef;
        on.blend = was.on.blend, s.blendSrc = was.blendSrc, s.blendDst = was.blendDst;
        on.dither = was.on.dither, on.colorLogicOp = was.on.colorLogicOp, on.indexLogicOp = was.on.indexLogicOp;
        memcpy(s.colorMask, was.colorMask, sizeof s.colorMask);
        memcpy(s.clearColor, was.clearColor, sizeof s.clearColor);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        on.depthTest = was.on.depthTest, s.depthFunc = was.depthFunc, s.depthMask = was.depthMask;
        s.clearDepth = was.clearDepth;
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        on.stencilTest = was.on.stencilTest, s.stencilFunc = was.stencilFunc, s.stencilRef = was.stencilRef;
        s.stencilMask = was.stencilMask, s.stencilFail = was.stencilFail, s.stencilZFail = was.stencilZFail;
        s.stencilZPass = was.stencilZPass;
    }
    if (mask & GL_POLYGON_BIT) {
        on.cullFace = was.on.cullFace, s.cullMode = was.cullMode, s.frontFace = was.frontFace;
        s.polygonMode = was.polygonMode, on.polygonSmooth = was.on.polygonSmooth;
        on.polygonOffsetFill = was.on.polygonOffsetFill;
    }
    if (mask & GL_VIEWPORT_BIT) memcpy(s.viewport, was.viewport, sizeof s.viewport);
    if (mask & GL_SCISSOR_BIT) {
        on.scissorTest = was.on.scissorTest;
        memcpy(s.scissor, was.scissor, sizeof s.scissor);
    }
    if (mask & GL_LIGHTING_BIT) {
        on.lighting = was.on.lighting, on.colorMaterial = was.on.colorMaterial, s.shadeModel = was.shadeModel;
    }
    if (mask & GL_FOG_BIT) on.fog = was.on.fog;
    if (mask & GL_POINT_BIT) on.pointSmooth = was.on.pointSmooth, on.pointSprite = was.on.pointSprite;
    if (mask & GL_LINE_BIT) on.lineSmooth = was.on.lineSmooth, on.lineStipple = was.on.lineStipple;
    if (mask & GL_TRANSFORM_BIT) {
        s.matrixMode = was.matrixMode, on.normalize = was.on.normalize;
        memcpy(on.clipPlane, was.on.clipPlane, sizeof on.clipPlane);
    }
    if (mask & GL_CURRENT_BIT) {
        memcpy(s.color, was.color, sizeof s.color);
        memcpy(s.normal, was.normal, sizeof s.normal);
        memcpy(s.texCoord, was.texCoord, sizeof s.texCoord);
    }
    if (mask & GL_TEXTURE_BIT) {
        s.activeUnit = was.activeUnit;
        memcpy(on.texture1D, was.on.texture1D, sizeof on.texture1D);
        memcpy(on.texture, was.on.texture, sizeof on.texture);
        memcpy(on.texGen, was.on.texGen, sizeof on.texGen);
        for (int u = 0; u < ES3_UNITS; u++) {
            // Keeps the present bindings, because the next assignment replaces the unit's record,
            // and the comparison needs both. If texture 7 was bound at the push and 9 is bound
            // now, 7 is bound again; equal names cost no call.
            GLuint boundNow[ES3_TARGETS];
            memcpy(boundNow, s.units[u].bound, sizeof boundNow);
            s.units[u] = was.units[u];
            for (int t = 0; t < ES3_TARGETS; t++) {
                if (s.units[u].bound[t] != boundNow[t]) {
                    es3SetActiveUnit(u);
                    gles.BindTexture(es3TargetEnum(t), s.units[u].bound[t]);
                }
                // Has to follow the rebinding above. It also runs when the binding did not change,
                // since the parameters may have. Name 0 is skipped.
                if (saved.textures[u][t].name) restoreParams(u, t, saved.textures[u][t]);
            }
        }
    }
    // The texture loop and restoreParams may have selected other units, so the one in the record
    // is selected again at the end.
    es3SetActiveUnit(s.activeUnit);
}

// As with the attribute stack, the full client state is saved and the mask is applied only by the
// pop.
void APIENTRY es3_glPushClientAttrib(GLbitfield mask) {
    if (es3.clientDepth >= ES3_ATTRIB_STACK) return es3SetError(GL_STACK_OVERFLOW);
    es3.clientStack[es3.clientDepth].mask = mask;
    es3.clientStack[es3.clientDepth].client = es3.client;
    es3.clientDepth++;
}

void APIENTRY es3_glPopClientAttrib() {
    if (es3.clientDepth <= 0) return es3SetError(GL_STACK_UNDERFLOW);
    es3Flush();
    const Es3Context::ClientAttrib& saved = es3.clientStack[--es3.clientDepth];
    Es3ClientState& c = es3.client;
    if (saved.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        // The alignments belong to the pixel-store group, so the present ones are carried across
        // the whole-struct copy. With 4 saved, 1 set now and only the vertex-array bit in the
        // mask, the unpack alignment stays 1.
        GLint unpack = c.unpackAlignment, pack = c.packAlignment;
        c = saved.client;
        c.unpackAlignment = unpack, c.packAlignment = pack;
    }
    // Depends on the alignments kept above: they still match what was last set, so the comparison
    // shows whether the driver needs a call. Had the copy overwritten them, no difference would be
    // seen and PixelStorei would be skipped.
    if (saved.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        if (c.unpackAlignment != saved.client.unpackAlignment)
            gles.PixelStorei(GL_UNPACK_ALIGNMENT, c.unpackAlignment = saved.client.unpackAlignment);
        if (c.packAlignment != saved.client.packAlignment)
            gles.PixelStorei(GL_PACK_ALIGNMENT, c.packAlignment = saved.client.packAlignment);
    }
}
