/*
 * Runs full-screen shader passes, each drawing one quad into whichever target is current. Between
 * beginPass, which saves the matrices and clears, and endPass, which unbinds the program and
 * restores them, a pass makes its program current, sets uniforms and textures, then draws; the
 * program comes first because GL sets uniforms on the program in use. composePass shares endPass
 * but does its own set-up. The two grading entry points differ only in the strobe and vignette
 * they hand to one common routine.
 */
#include "engine/post.h"

#include "engine/shader.h"
#include "engine/state.h"

// Saves the matrices, resets state and clears the destination's colour (its depth stays).
static void beginPass() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    vornResetState(nullptr);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Leaves GL_MODELVIEW as the matrix mode. GL guarantees a projection stack only two deep, so each
// beginPass needs its endPass before the next pass begins.
static void endPass() {
    glUseProgramObjectARB(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

GLhandleARB postGradeProgram(float chroma, float hue) {
    // Bit 0 stands for chroma and bit 1 for hue, the order in which loadShaders fills the array:
    // chroma 0 with hue 0.5 gives index 2, the variant built with NO_CHROMA. A slot still 0 falls
    // back to the full program.
    GLhandleARB variant = shaderPostVariants[(chroma != 0.0f ? 1 : 0) | (hue != 0.0f ? 2 : 0)];
    return variant ? variant : shaderPost;
}

// The grading pass, optionally finishing the frame in the same quad: the strobe added and the
// vignette multiplied (with no vignette, grading only).
static void gradePass(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                      float contrast, float strobe, const Texture* vignette) {
    GLhandleARB program = postGradeProgram(chroma, hue);
    beginPass();
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(program);
    vornUniform1f(program, "xresm", 1.0f / (float)source->width);
    vornUniform1f(program, "yresm", 1.0f / (float)source->height);
    // A variant may lack a uniform set here; its lookup then gives -1, which GL ignores, so the
    // same calls serve all four programs.
    vornUniform1f(program, "chroma", chroma);
    vornUniform1f(program, "hue", hue);
    vornUniform1f(program, "saturation", saturation);
    vornUniform1f(program, "light", light);
    vornUniform1f(program, "contrast", contrast);
    vornShaderTexture(program, "tex", source->colorTexture, 0, GL_TEXTURE_2D, VORN_NOMIPMAP);
    vornUniform1f(program, "vignetting", vignette ? 1.0f : 0.0f);
    vornUniform1f(program, "strobe", strobe);
    if (vignette) {
        vornShaderTexture(program, "vignettetex", vignette->id, 1, GL_TEXTURE_2D, vignette->flags | VORN_CLAMP);
        vornUniform1f(program, "vignettesx", vignette->scaleX);
        vornUniform1f(program, "vignettesy", vignette->scaleY);
        // Texture calls act on the active unit, which vornShaderTexture has just left at 1.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // The quad overshoots by 10 %: the graded image is enlarged about its centre.
    glScalef(1.1f, 1.1f, 1.1f);
    vornFullscreenQuad();
    endPass();
    // Texturing was enabled on unit 1 as well, and endPass does not touch it.
    if (vignette) vornDisableTextures();
}

void gradePass(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                   float contrast) {
    gradePass(source, chroma, hue, saturation, light, contrast, 0.0f, nullptr);
}

void gradeAndFinishPass(const RenderTarget* source, float chroma, float hue, float saturation, float light,
                    float contrast, float strobe, const Texture* vignette) {
    gradePass(source, chroma, hue, saturation, light, contrast, strobe, vignette);
}

void downsamplePass(const RenderTarget* source) {
    beginPass();
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(shaderDown);
    vornShaderTexture(shaderDown, "colortex", source->colorTexture, 0, GL_TEXTURE_2D, VORN_CLAMP | VORN_NOMIPMAP);
    // One source texel in texture coordinates: 1/512 for a source 512 wide, whatever the
    // destination's size.
    vornUniform1f(shaderDown, "radiusx", 1.0f / (float)source->width);
    vornUniform1f(shaderDown, "radiusy", 1.0f / (float)source->height);
    vornFullscreenQuad();
    endPass();
}

// One quad over the source's own size, so every destination texel reads its matching source texel.
static void deformWith(GLhandleARB program, const RenderTarget* source, float strength, float frequency,
                       float time) {
    beginPass();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // endPass restores matrices only, so this viewport stays in force after the pass.
    glViewport(0, 0, source->width, source->height);
    vornBlendMode(VORN_NOCULL | VORN_NODEPTH);
    glUseProgramObjectARB(program);
    // Nearest sampling keeps neighbouring points from being averaged into each other.
    vornShaderTexture(program, "tex", source->colorTexture, 0, GL_TEXTURE_2D,
                      VORN_NEAREST | VORN_CLAMP | VORN_NOMIPMAP);
    vornUniform1f(program, "voima", strength);
    vornUniform1f(program, "freq", frequency);
    vornUniform1f(program, "time", time);
    // Pixel 0 of a 256-wide target has its centre at texture coordinate 0.5/256, exactly the
    // centre of texel 0.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    endPass();
}

void deformPass(const RenderTarget* source, float strength, float frequency, float time) {
    deformWith(shaderDeform, source, strength, frequency, time);
}

void deform2Pass(const RenderTarget* source, float strength, float frequency, float time) {
    deformWith(shaderDeform2, source, strength, frequency, time);
}

void ssaoPass(const RenderTarget* scene, const Texture* noise, float t, float ballsize, float darken) {
    beginPass();
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(shaderSsao);
    vornUniform1f(shaderSsao, "t", t);
    vornUniform1f(shaderSsao, "ballsize", ballsize);
    vornUniform1f(shaderSsao, "darken", darken);
    // Depths are read unfiltered: an average across an edge would be a depth where no surface
    // lies.
    const uint32_t nearestClamped = VORN_NEAREST | VORN_CLAMP | VORN_NOMIPMAP;
    vornShaderTexture(shaderSsao, "colortex", scene->colorTexture, 0, GL_TEXTURE_2D, nearestClamped);
    vornShaderTexture(shaderSsao, "depthtex", scene->secondTexture, 1, GL_TEXTURE_2D, nearestClamped);
    vornShaderTexture(shaderSsao, "noise", noise->id, 2, GL_TEXTURE_2D, VORN_NEAREST | VORN_NOMIPMAP);
    vornFullscreenQuad();
    endPass();
}

// A radiusFactor of 2 with an occlusion image 512 wide gives radiusx 2/512, two of its texels.
void ssaoCombinePass(const RenderTarget* color, const RenderTarget* occlusion, float radiusFactor) {
    beginPass();
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(shaderSsaocombine);
    // The radii follow the occlusion image's size, not the colour's.
    vornUniform1f(shaderSsaocombine, "radiusx", radiusFactor / (float)occlusion->width);
    vornUniform1f(shaderSsaocombine, "radiusy", radiusFactor / (float)occlusion->height);
    const uint32_t linearClamped = VORN_CLAMP | VORN_NOMIPMAP;
    vornShaderTexture(shaderSsaocombine, "colortex", color->colorTexture, 0, GL_TEXTURE_2D, linearClamped);
    vornShaderTexture(shaderSsaocombine, "ssaotex", occlusion->colorTexture, 1, GL_TEXTURE_2D, linearClamped);
    vornFullscreenQuad();
    endPass();
}

// Repeats beginPass without glClear, which is not bounded by the viewport and would also wipe what
// lies around it in the target.
void composePass(const RenderTarget* image, const RenderTarget* glow, float effect, float glowScale) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    vornResetState(nullptr);
    vornBegin2D(VORN_NODEPTH);
    glUseProgramObjectARB(shaderCompose);
    vornUniform1f(shaderCompose, "effect", effect);
    // A null glow gets factor 0, so whatever texture the sampler still points at adds nothing.
    vornUniform1f(shaderCompose, "glow", glow ? glowScale : 0.0f);
    const uint32_t linearClamped = VORN_CLAMP | VORN_NOMIPMAP;
    vornShaderTexture(shaderCompose, "image", image->colorTexture, 0, GL_TEXTURE_2D, linearClamped);
    if (glow) vornShaderTexture(shaderCompose, "glowtex", glow->colorTexture, 1, GL_TEXTURE_2D, linearClamped);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    vornFullscreenQuad();
    endPass();
    vornDisableTextures();
}
