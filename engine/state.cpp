/*
 * Sets fixed-function OpenGL state from flag words and offers the few draws built on it: clears,
 * fades and the full-screen quad. vornResetState establishes a baseline; vornBlendMode,
 * vornTexFlags and vornBindTexture then change parts of it and keep no record of what was set
 * before. Code that wants earlier state back brackets its work with vornPushAll and vornPopAll, as
 * vornClear and vornFade do. 2D drawing goes through vornOrtho, whose matrices make x and y from
 * -1 to 1 span the viewport of the current render target. The cube map target is enabled, disabled
 * or bound only when hasCubeMap is set.
 */
#include "engine/state.h"

#include "base/report.h"
#include "engine/gl.h"
#include "engine/screen.h"
#include "engine/target.h"
#include "engine/texture.h"

const Color vornBlack = {0, 0, 0, 1};
const Color vornWhite = {1, 1, 1, 1};
int hasCubeMap = 0;

// A null clear resets the state and leaves the framebuffer's contents alone. Texture enables and
// texture generation are per unit, so only the active unit's are reset here; vornDisableTextures
// covers units 0 to 3.
void vornResetState(const Color* clear) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);
    // The test is on but passes every fragment, so it discards nothing until another alpha
    // function is set; vornBlendMode switches it off or to "greater than 0".
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0);
    static const GLenum off[] = {GL_COLOR_MATERIAL, GL_DITHER,       GL_LINE_SMOOTH,
                                 GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_SCISSOR_TEST,
                                 GL_STENCIL_TEST,   GL_LINE_STIPPLE, GL_LOGIC_OP};
    for (GLenum cap : off) glDisable(cap);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    for (int i = 0; i < 6; i++) glDisable(GL_CLIP_PLANE0 + i);
    glColor4f(1, 1, 1, 1);
    // glClear obeys the depth mask, the colour mask and the scissor test, so all three are reset
    // before the vornClear at the end.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    static const float ambient[4] = {0, 0, 0, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1},
                       black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    if (hasCubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
    if (vornScreen.antialias == 1) glEnable(GL_MULTISAMPLE_ARB);
    if (clear) vornClear(clear);
}

// Clears in two steps because glClear ignores the viewport: the whole framebuffer goes to black,
// then the colour is added by a quad that covers only the viewport, so letterbox bars stay black.
// The depth clear needs the depth mask on, which VORN_NODEPTH in vornBlendMode turns off. color
// must not be null.
void vornClear(const Color* color) {
    vornSetViewport();
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Here alpha stays 0. Another Color holding 0, 0, 0, 1 has a different address, so it takes
    // the quad path and leaves alpha 1 in the viewport.
    if (color == &vornBlack) return;
    vornPushAll();
    vornOrtho();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // One plus one onto the zeros just cleared gives exactly the colour, alpha included. With the
    // depth test off the quad writes no depth, so the buffer keeps 1.0.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(color->r, color->g, color->b, color->a);
    vornFullscreenQuad();
    vornPopAll();
}

// Culling, depth and blending are set afresh on each call, so bits from an earlier call do not
// linger. VORN_NOCULL wins over VORN_CULLFRONT, and VORN_NODEPTH stops depth writes as well as the
// test.
void vornBlendMode(uint32_t flags) {
    if (flags & VORN_NOCULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace((flags & VORN_CULLFRONT) ? GL_FRONT : GL_BACK);
    }
    if (flags & VORN_NODEPTH) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthMask((flags & VORN_NODEPTHWRITE) ? GL_FALSE : GL_TRUE);
    }
    // Opaque drawing starts from GL_LESS; a blend mode below changes it to GL_LEQUAL, so that a
    // blended pass over the same geometry still passes at equal depth.
    glDepthFunc(GL_LESS);
    glDisable(GL_ALPHA_TEST);

    // The first blend bit set, in this priority order, selects the blend factors.
    static const struct {
        uint32_t bit;
        GLenum src, dst;
    } modes[] = {
        {VORN_ADD, GL_ONE, GL_ONE},
        {VORN_INVMUL, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {VORN_SCREEN, GL_ONE_MINUS_DST_COLOR, GL_ONE},
        {VORN_MUL, GL_ZERO, GL_SRC_COLOR},
        {VORN_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {VORN_ALPHAADD, GL_SRC_ALPHA, GL_ONE},
        {VORN_INVALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {VORN_INVDSTALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
        {VORN_DSTALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {VORN_SOFTADD, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
        {VORN_EXCLUDE, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
    };
    glDisable(GL_BLEND);
    // Only one mode applies: VORN_ADD | VORN_ALPHA stops at VORN_ADD, the earlier row, and so gets
    // GL_ONE, GL_ONE and no alpha test.
    for (const auto& m : modes) {
        if (!(flags & m.bit)) continue;
        glEnable(GL_BLEND);
        glBlendFunc(m.src, m.dst);
        glDepthFunc(GL_LEQUAL);
        // Fragments with alpha 0 would add nothing to the colour in these two modes; discarding
        // them also keeps them from writing depth.
        if (m.bit == VORN_ALPHA || m.bit == VORN_ALPHAADD) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0);
        }
        break;
    }
    glShadeModel(GL_SMOOTH);
    // Decrements the stencil, stopping at 0, wherever a fragment passes the depth test. Nothing
    // here turns the stencil test off when the bit is absent, so it stays on until vornResetState
    // or an attribute pop.
    if (flags & VORN_STENCILDECR) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

static void texGen(int s, int t, int r, GLint mode) {
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum caps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    const int on[3] = {s, t, r};
    for (int i = 0; i < 3; i++) {
        if (on[i]) {
            glEnable(caps[i]);
            glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
        } else {
            glDisable(caps[i]);
        }
    }
    glDisable(GL_TEXTURE_GEN_Q);
}

// Filters and wrapping are stored in the texture bound to the active unit and outlive this call,
// while texture generation belongs to the unit. So the texture must be bound first, as
// vornBindTexture does.
void vornTexFlags(uint32_t flags) {
    if ((flags & VORN_CUBEMAP) && hasCubeMap) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        // VORN_NOMIPMAP beats VORN_TRILINEAR. With no flags the result is
        // GL_LINEAR_MIPMAP_NEAREST, which needs a full mipmap chain: a texture with level 0 alone
        // must have VORN_NOMIPMAP or GL treats it as incomplete.
        GLint minFilter;
        if (flags & VORN_NEAREST)
            minFilter = (flags & VORN_NOMIPMAP)     ? GL_NEAREST
                        : (flags & VORN_TRILINEAR) ? GL_NEAREST_MIPMAP_LINEAR
                                                   : GL_NEAREST_MIPMAP_NEAREST;
        else
            minFilter = (flags & VORN_NOMIPMAP)     ? GL_LINEAR
                        : (flags & VORN_TRILINEAR) ? GL_LINEAR_MIPMAP_LINEAR
                                                   : GL_LINEAR_MIPMAP_NEAREST;
        GLint wrap = (flags & VORN_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (flags & VORN_NEAREST) ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    if (flags & VORN_SPHEREMAP) {
        texGen(1, 1, 0, GL_SPHERE_MAP);
    } else if (flags & VORN_OBJECTLINEAR) {
        texGen(1, 1, 0, GL_OBJECT_LINEAR);
        // s is the object's x and t its z, which lays the texture over the xz plane: vertex (2, 5,
        // 7) gets (2, 7) before the texture matrix.
        static const float planeS[4] = {1, 0, 0, 0}, planeT[4] = {0, 0, 1, 0};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
    } else if (flags & VORN_EYELINEAR) {
        texGen(1, 1, 0, GL_EYE_LINEAR);
    } else if (flags & VORN_CUBEMAP) {
        texGen(1, 1, 1, GL_REFLECTION_MAP_ARB);
    } else {
        texGen(0, 0, 0, 0);
    }
}

// Leaves unit 0 active with this texture alone among the 2D textures of units 0 to 3, and replaces
// that unit's texture matrix with the texture's scale. If the report for a null texture returns,
// no state has changed.
void vornBindTexture(const Texture* texture, uint32_t flags) {
    if (!texture) {
        vornFatal("error: NULL texture");
        return;
    }
    for (int unit = 3; unit >= 1; unit--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    if ((texture->flags & VORN_CUBEMAP) && hasCubeMap) {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture->id);
    } else {
        // Fixed-function texturing prefers an enabled cube map over a 2D texture on the same unit,
        // so a leftover one would hide this texture.
        if (hasCubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture->id);
    }
    // The flags are joined, so a caller can add to the texture's own flags but not remove one.
    vornTexFlags(flags | texture->flags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &vornWhite.r);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(texture->scaleX, texture->scaleY, texture->scaleZ);
    glMatrixMode(GL_MODELVIEW);
}

void vornDisableTextures() {
    // Counts down so that unit 0 is the active one afterwards.
    for (int unit = 3; unit >= 0; unit--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        if (hasCubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_2D);
    }
}

void vornOrtho() {
    vornSetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With near 1 and far -1 this is the identity matrix, so z is not flipped. Both matrices are
    // overwritten, not pushed; a caller that needs them saves them first.
    glOrtho(-1, 1, -1, 1, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void vornBegin2D(uint32_t flags) {
    vornBlendMode(flags | VORN_NOCULL | VORN_NODEPTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_AUTO_NORMAL);
    if (hasCubeMap) glDisable(GL_TEXTURE_CUBE_MAP);
    vornOrtho();
}

void vornPushMatrices() {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void vornPopMatrices() {
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Each call needs one vornPopAll with the same texture unit active for the matrix pop. GL
// guarantees the projection and texture stacks just two entries, so nesting these pairs relies on
// the driver offering more.
void vornPushAll() {
    glPushAttrib(0x6AFFB);
    vornPushMatrices();
}

void vornPopAll() {
    glPopAttrib();
    vornPopMatrices();
}

void vornFullscreenQuad() {
    // Each row is s, t, x, y. The corners run counterclockwise, so the quad survives back-face
    // culling, and units 0 and 1 get the same coordinates so two textures can be combined.
    static const float corners[4][4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, c[0], c[1]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, c[0], c[1]);
        glVertex2f(c[2], c[3]);
    }
    glEnd();
}

void vornFade(float r, float g, float b, float a, uint32_t flags) {
    vornPushAll();
    vornBegin2D(flags);
    vornDisableTextures();
    // vornBegin2D forced culling and depth off; this second call applies the caller's flags alone.
    // Without VORN_NODEPTH the quad is therefore depth tested, at z 0.
    vornBlendMode(flags);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    vornPopAll();
}
