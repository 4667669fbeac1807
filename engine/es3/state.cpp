// The legacy state of the es3 profile: caps, blending, depth, culling, the texture
// environment and coordinate generation, current vertex values, client arrays, and the
// attribute stacks that save and restore them; applied to the driver when a draw needs it.
#include <cstring>

#include "engine/es3/es3.h"

namespace {

// Sends a cap to the driver when it differs from the applied copy at current. The comparison is by
// plain equality, so on must be the same 0 or 1 that the flags hold; another nonzero value would
// count as a change.
void setCap(GLenum cap, int on, int* current) {
    if (*current == on) return;
    *current = on;
    if (on) gles.Enable(cap);
    else gles.Disable(cap);
}

// The legacy flag a cap is kept in (null for a cap this room does not know).
int* capFlag(GLenum cap) {
    Es3Enables& on = es3.state.on;
    // Texture targets and coordinate generation are kept per unit, so those cases answer for the
    // unit that is active at the time of the call.
    int unit = es3.state.activeUnit;
    switch (cap) {
    case GL_CULL_FACE: return &on.cullFace;
    case GL_BLEND: return &on.blend;
    case GL_DEPTH_TEST: return &on.depthTest;
    case GL_STENCIL_TEST: return &on.stencilTest;
    case GL_SCISSOR_TEST: return &on.scissorTest;
    case GL_DITHER: return &on.dither;
    case GL_ALPHA_TEST: return &on.alphaTest;
    case GL_POLYGON_OFFSET_FILL: return &on.polygonOffsetFill;
    case GL_LIGHTING: return &on.lighting;
    case GL_FOG: return &on.fog;
    case GL_NORMALIZE: return &on.normalize;
    case GL_AUTO_NORMAL: return &on.autoNormal;
    case GL_COLOR_MATERIAL: return &on.colorMaterial;
    case GL_LINE_SMOOTH: return &on.lineSmooth;
    case GL_POLYGON_SMOOTH: return &on.polygonSmooth;
    case GL_POINT_SMOOTH: return &on.pointSmooth;
    case GL_LINE_STIPPLE: return &on.lineStipple;
    case GL_COLOR_LOGIC_OP: return &on.colorLogicOp;
    case GL_INDEX_LOGIC_OP: return &on.indexLogicOp;
    case GL_MULTISAMPLE: return &on.multisample;
    case GL_POINT_SPRITE: return &on.pointSprite;
    case GL_VERTEX_PROGRAM_POINT_SIZE: return &on.programPointSize;
    case GL_TEXTURE_1D: return &on.texture1D[unit];
    case GL_TEXTURE_2D: return &on.texture[unit][ES3_TARGET_2D];
    case GL_TEXTURE_3D: return &on.texture[unit][ES3_TARGET_3D];
    case GL_TEXTURE_CUBE_MAP: return &on.texture[unit][ES3_TARGET_CUBE];
    case GL_TEXTURE_GEN_S: return &on.texGen[unit][0];
    case GL_TEXTURE_GEN_T: return &on.texGen[unit][1];
    case GL_TEXTURE_GEN_R: return &on.texGen[unit][2];
    case GL_TEXTURE_GEN_Q: return &on.texGen[unit][3];
    default:
        // The six clip planes are numbered in a row: GL_CLIP_PLANE0 + 2 yields clipPlane[2], while
        // GL_CLIP_PLANE0 + 6 falls through to null.
        if (cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + 6) return &on.clipPlane[cap - GL_CLIP_PLANE0];
        return nullptr;
    }
}

// Changes the legacy flag and leaves the driver alone; es3ApplyPipeline later compares the flag
// with what was applied. A cap without a flag goes on to the driver test below.
void enable(GLenum cap, int on) {
    if (int* flag = capFlag(cap)) {
        // Setting a cap to the value it already has returns before the flush, so repeated glEnable
        // calls don't break up a batch.
        if (*flag == on) return;
        // The flush has to come before the write, because what is batched was issued under the old
        // flag.
        es3Flush();
        *flag = on;
        return;
    }
    // Caps the driver keeps itself (debug output); others of legacy GL's have no effect here.
    if (cap != GL_DEBUG_OUTPUT && cap != GL_DEBUG_OUTPUT_SYNCHRONOUS) return;
    // There is no applied copy of these two caps, so each such call reaches the driver directly.
    if (on) gles.Enable(cap);
    else gles.Disable(cap);
}

// Picks the array record a client state names. Texture coordinates go by the client active unit,
// which is separate from the active unit that capFlag uses. The callers take null to mean that
// nothing is to be done.
Es3Array* clientArray(GLenum cap) {
    Es3ClientState& c = es3.client;
    switch (cap) {
    case GL_VERTEX_ARRAY: return &c.vertex;
    case GL_NORMAL_ARRAY: return &c.normal;
    case GL_COLOR_ARRAY: return &c.color;
    case GL_TEXTURE_COORD_ARRAY: return &c.texCoord[c.clientActiveUnit];
    default: return nullptr;
    }
}

// Shared by the four pointer calls. Flushes first, since batched work may still depend on the
// array's old description.
void setArray(Es3Array* a, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    es3Flush();
    a->size = size;
    a->type = type;
    a->stride = stride;
    a->pointer = pointer;
    // The buffer bound now is recorded with the array, as in GL: binding another buffer later
    // doesn't move an array that was already described.
    a->buffer = es3.client.arrayBuffer;
}

// Turns GL_TEXTURE0 + n into n. Anything outside 0 to ES3_UNITS - 1 becomes unit 0, so callers can
// index per-unit arrays with the result unchecked.
int unitOf(GLenum texture) {
    int unit = (int)texture - GL_TEXTURE0;
    return unit >= 0 && unit < ES3_UNITS ? unit : 0;
}

}  // namespace

// The index of a target in a unit's bindings and enables. Other targets give -1, including the
// single faces of a cube map, so a caller must test the result before indexing and map faces to
// GL_TEXTURE_CUBE_MAP first.
int es3TargetIndex(GLenum target) {
    switch (target) {
    case GL_TEXTURE_2D: return ES3_TARGET_2D;
    case GL_TEXTURE_3D: return ES3_TARGET_3D;
    case GL_TEXTURE_CUBE_MAP: return ES3_TARGET_CUBE;
    default: return -1;
    }
}

// The inverse of es3TargetIndex. The index isn't checked, so the -1 of an unknown target must not
// get here.
GLenum es3TargetEnum(int index) {
    // The order here must agree with the values of ES3_TARGET_2D, ES3_TARGET_3D and
    // ES3_TARGET_CUBE; if one is renumbered, the table has to follow.
    static const GLenum targets[ES3_TARGETS] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};
    return targets[index];
}

void es3DefaultState(Es3State* s, Es3ClientState* c) {
    // Zeroing comes first, so that only defaults other than zero need a line below; a new field
    // whose default is not zero must be added after it.
    memset(s, 0, sizeof *s);
    // Dithering and multisampling are the two caps that GL starts with enabled; the other flags
    // stay 0.
    s->on.dither = 1;
    s->on.multisample = 1;
    s->alphaFunc = GL_ALWAYS;
    s->blendSrc = GL_ONE;
    s->blendDst = GL_ZERO;
    for (GLboolean& m : s->colorMask) m = GL_TRUE;
    s->depthFunc = GL_LESS;
    s->depthMask = GL_TRUE;
    s->clearDepth = 1.0f;
    s->stencilFunc = GL_ALWAYS;
    s->stencilMask = 0xFFFFFFFFu;
    s->stencilFail = s->stencilZFail = s->stencilZPass = GL_KEEP;
    s->cullMode = GL_BACK;
    s->frontFace = GL_CCW;
    s->polygonMode = GL_FILL;
    s->shadeModel = GL_SMOOTH;
    s->matrixMode = GL_MODELVIEW;
    for (Es3TextureUnit& u : s->units) {
        u.envMode = GL_MODULATE;
        for (int i = 0; i < 4; i++) u.texGenMode[i] = GL_EYE_LINEAR;
        // The default planes pass coordinates through: S gets (1, 0, 0, 0) and T gets (0, 1, 0,
        // 0), while R and Q keep the zeros of the memset.
        u.objectPlane[0][0] = u.eyePlane[0][0] = 1.0f;
        u.objectPlane[1][1] = u.eyePlane[1][1] = 1.0f;
    }
    for (int i = 0; i < 4; i++) s->color[i] = 1.0f;
    s->normal[2] = 1.0f;
    // A current texture coordinate starts as (0, 0, 0, 1); with q left at 0 a projective lookup
    // would divide by zero.
    for (float* t : s->texCoord) t[3] = 1.0f;

    memset(c, 0, sizeof *c);
    c->unpackAlignment = c->packAlignment = 4;
}

// The driver's state on a new context is ES's default, which is the legacy default for
// everything applied here.
void es3DriverDefaults(Es3Applied* a) {
    Es3Applied& applied = *a;
    memset(&applied, 0, sizeof applied);
    applied.dither = 1;
    applied.blendSrc = GL_ONE;
    applied.blendDst = GL_ZERO;
    applied.depthFunc = GL_LESS;
    applied.cullMode = GL_BACK;
    applied.frontFace = GL_CCW;
    applied.depthMask = GL_TRUE;
    for (GLboolean& m : applied.colorMask) m = GL_TRUE;
    applied.stencilFunc = GL_ALWAYS;
    applied.stencilMask = 0xFFFFFFFFu;
    applied.stencilFail = applied.stencilZFail = applied.stencilZPass = GL_KEEP;
    applied.clearDepth = 1.0f;
    // The viewport and scissor box of a new context depend on its window, so they are read from
    // the driver. The context must therefore be current when this runs.
    gles.GetIntegerv(GL_VIEWPORT, applied.viewport);
    gles.GetIntegerv(GL_SCISSOR_BOX, applied.scissor);
}

// Selects the driver's texture unit unless it is selected already. A change of unit made past this
// function would leave the applied copy stale, and a later call could then skip a switch it needs.
void es3SetActiveUnit(int unit) {
    if (es3.applied.activeUnit == unit) return;
    es3.applied.activeUnit = unit;
    gles.ActiveTexture(GL_TEXTURE0 + unit);
}

// The same scheme for the array buffer: the applied copy holds true only while bindings of
// GL_ARRAY_BUFFER go through here.
void es3BindArrayBuffer(GLuint buffer) {
    if (es3.applied.arrayBuffer == buffer) return;
    es3.applied.arrayBuffer = buffer;
    gles.BindBuffer(GL_ARRAY_BUFFER, buffer);
}

// Brings the driver up to the legacy state, sending just what differs from es3.applied. With
// clearOnly set it stops after what a clear depends on; the rest stays different from the applied
// copy and is sent by the next full call.
void es3ApplyPipeline(int clearOnly) {
    const Es3State& s = es3.state;
    const Es3Enables& on = s.on;
    setCap(GL_SCISSOR_TEST, on.scissorTest, &es3.applied.scissorTest);
    setCap(GL_DITHER, on.dither, &es3.applied.dither);
    // The box waits while the scissor test is off. The applied copy then keeps the old box, so the
    // difference is still found once the test is enabled.
    if (on.scissorTest && memcmp(es3.applied.scissor, s.scissor, sizeof s.scissor) != 0) {
        memcpy(es3.applied.scissor, s.scissor, sizeof s.scissor);
        gles.Scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    }
    if (memcmp(es3.applied.colorMask, s.colorMask, sizeof s.colorMask) != 0) {
        memcpy(es3.applied.colorMask, s.colorMask, sizeof s.colorMask);
        gles.ColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    }
    // The assignment inside the argument updates the applied copy and passes the same value on;
    // the calls below use the same form.
    if (es3.applied.depthMask != s.depthMask) gles.DepthMask(es3.applied.depthMask = s.depthMask);
    if (clearOnly) {
        if (memcmp(es3.applied.clearColor, s.clearColor, sizeof s.clearColor) != 0) {
            memcpy(es3.applied.clearColor, s.clearColor, sizeof s.clearColor);
            gles.ClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
        }
        if (es3.applied.clearDepth != s.clearDepth) gles.ClearDepthf(es3.applied.clearDepth = s.clearDepth);
        return;
    }
    // A clear ignores the viewport, which is why this comes after the clearOnly return.
    if (memcmp(es3.applied.viewport, s.viewport, sizeof s.viewport) != 0) {
        memcpy(es3.applied.viewport, s.viewport, sizeof s.viewport);
        gles.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    setCap(GL_CULL_FACE, on.cullFace, &es3.applied.cullFace);
    setCap(GL_BLEND, on.blend, &es3.applied.blend);
    setCap(GL_DEPTH_TEST, on.depthTest, &es3.applied.depthTest);
    setCap(GL_STENCIL_TEST, on.stencilTest, &es3.applied.stencilTest);
    setCap(GL_POLYGON_OFFSET_FILL, on.polygonOffsetFill, &es3.applied.polygonOffsetFill);
    // Like the scissor box, the cull mode, blend factors, depth function and stencil settings are
    // held back until their cap is on. The front face is sent regardless.
    if (on.cullFace && es3.applied.cullMode != s.cullMode) gles.CullFace(es3.applied.cullMode = s.cullMode);
    if (es3.applied.frontFace != s.frontFace) gles.FrontFace(es3.applied.frontFace = s.frontFace);
    // The driver takes both factors in one call, so a change of either sends the pair.
    if (on.blend && (es3.applied.blendSrc != s.blendSrc || es3.applied.blendDst != s.blendDst))
        gles.BlendFunc(es3.applied.blendSrc = s.blendSrc, es3.applied.blendDst = s.blendDst);
    if (on.depthTest && es3.applied.depthFunc != s.depthFunc) gles.DepthFunc(es3.applied.depthFunc = s.depthFunc);
    if (on.stencilTest) {
        // Function, reference and mask likewise travel together: a change of the reference alone
        // from 0 to 1 sends all three again.
        if (es3.applied.stencilFunc != s.stencilFunc || es3.applied.stencilRef != s.stencilRef ||
            es3.applied.stencilMask != s.stencilMask)
            gles.StencilFunc(es3.applied.stencilFunc = s.stencilFunc, es3.applied.stencilRef = s.stencilRef,
                             es3.applied.stencilMask = s.stencilMask);
        if (es3.applied.stencilFail != s.stencilFail || es3.applied.stencilZFail != s.stencilZFail ||
            es3.applied.stencilZPass != s.stencilZPass)
            gles.StencilOp(es3.applied.stencilFail = s.stencilFail, es3.applied.stencilZFail = s.stencilZFail,
                           es3.applied.stencilZPass = s.stencilZPass);
    }
    // These have no counterpart applied here, so a draw goes on without them. The warning comes
    // when the state is applied rather than when it is set, so a mode set and reset between draws
    // raises none.
    if (on.lighting) es3WarnLost("lighting");
    if (on.fog) es3WarnLost("fog");
    if (on.colorLogicOp) es3WarnLost("logic operations");
    if (s.polygonMode != GL_FILL) es3WarnLost("polygon modes other than GL_FILL");
    if (s.shadeModel != GL_SMOOTH) es3WarnLost("flat shading");
}

// ---- Caps and the fragment pipeline ----

void APIENTRY es3_glEnable(GLenum cap) { enable(cap, 1); }
void APIENTRY es3_glDisable(GLenum cap) { enable(cap, 0); }

// es3ApplyPipeline sends nothing for the alpha test; its function and reference are just kept in
// the state. The reference is clamped to 0 to 1 as in GL, so 1.5 is stored as 1.0 and -0.2 as 0.0.
void APIENTRY es3_glAlphaFunc(GLenum func, GLclampf ref) {
    es3Flush();
    es3.state.alphaFunc = func;
    es3.state.alphaRef = ref < 0 ? 0.0f : ref > 1 ? 1.0f : ref;
}

// Like the setters after it, this flushes what was batched under the old value and then records
// the new one; the driver hears of it in es3ApplyPipeline.
void APIENTRY es3_glBlendFunc(GLenum sfactor, GLenum dfactor) {
    es3Flush();
    es3.state.blendSrc = sfactor;
    es3.state.blendDst = dfactor;
}

void APIENTRY es3_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    es3Flush();
    GLboolean* m = es3.state.colorMask;
    m[0] = red, m[1] = green, m[2] = blue, m[3] = alpha;
}

// No flush is needed: the clear colour has no effect on batched drawing, and it reaches the driver
// in es3_glClear.
void APIENTRY es3_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    float* c = es3.state.clearColor;
    c[0] = red, c[1] = green, c[2] = blue, c[3] = alpha;
}

void APIENTRY es3_glClearDepth(GLclampd depth) { es3.state.clearDepth = (float)depth; }

void APIENTRY es3_glClear(GLbitfield mask) {
    // Drawing issued before the clear has to land before it, or the batch would appear on top of
    // the cleared buffers.
    es3Flush();
    es3ApplyPipeline(1);
    // Legacy bits such as the accumulation buffer's are masked off, because ES rejects the whole
    // clear with GL_INVALID_VALUE if an unknown bit is set.
    gles.Clear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void APIENTRY es3_glDepthFunc(GLenum func) {
    es3Flush();
    es3.state.depthFunc = func;
}

void APIENTRY es3_glDepthMask(GLboolean flag) {
    es3Flush();
    es3.state.depthMask = flag;
}

void APIENTRY es3_glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    es3Flush();
    es3.state.stencilFunc = func;
    es3.state.stencilRef = ref;
    es3.state.stencilMask = mask;
}

void APIENTRY es3_glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    es3Flush();
    es3.state.stencilFail = fail;
    es3.state.stencilZFail = zfail;
    es3.state.stencilZPass = zpass;
}

void APIENTRY es3_glCullFace(GLenum mode) {
    es3Flush();
    es3.state.cullMode = mode;
}

void APIENTRY es3_glFrontFace(GLenum mode) {
    es3Flush();
    es3.state.frontFace = mode;
}

// The face argument is dropped, so one mode stands for front and back. Modes other than GL_FILL
// just lead to the warning in es3ApplyPipeline.
void APIENTRY es3_glPolygonMode(GLenum, GLenum mode) {
    es3Flush();
    es3.state.polygonMode = mode;
}

void APIENTRY es3_glShadeModel(GLenum mode) {
    es3Flush();
    es3.state.shadeModel = mode;
}

void APIENTRY es3_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    es3Flush();
    GLint* v = es3.state.viewport;
    v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

// Materials only light what lighting draws, which the show never enables.
void APIENTRY es3_glMaterialf(GLenum, GLenum, GLfloat) {}
void APIENTRY es3_glMaterialfv(GLenum, GLenum, const GLfloat*) {}

// ---- Texture units: environment and coordinate generation ----

void APIENTRY es3_glActiveTextureARB(GLenum texture) {
    // Choosing a unit changes nothing that is drawn, so there is no flush. The unit is limited by
    // unitOf first, and the driver then gets the limited value.
    es3.state.activeUnit = unitOf(texture);
    es3SetActiveUnit(es3.state.activeUnit);
}

void APIENTRY es3_glTexEnvi(GLenum target, GLenum pname, GLint param) {
    // Point sprites always replace coordinates in ES; the shaders read gl_PointCoord.
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) return;
    es3Flush();
    // The mode belongs to the active unit, so es3_glActiveTextureARB must come first when another
    // unit is meant.
    es3.state.units[es3.state.activeUnit].envMode = (GLenum)param;
    if (param != GL_MODULATE) es3WarnLost("texture environments other than GL_MODULATE");
}

void APIENTRY es3_glTexEnvfv(GLenum target, GLenum pname, const GLfloat* params) {
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_COLOR) return;
    es3Flush();
    // Four floats are copied, so params must point to at least four and may be reused afterwards.
    memcpy(es3.state.units[es3.state.activeUnit].envColor, params, 4 * sizeof(float));
}

void APIENTRY es3_glTexGeni(GLenum coord, GLenum pname, GLint param) {
    // GL_S, GL_T, GL_R and GL_Q are consecutive, so GL_T gives 1 and GL_Q gives 3; other values
    // fall outside 0 to 3 and are ignored before anything is flushed.
    int i = (int)coord - GL_S;
    if (pname != GL_TEXTURE_GEN_MODE || i < 0 || i > 3) return;
    es3Flush();
    es3.state.units[es3.state.activeUnit].texGenMode[i] = (GLenum)param;
}

void APIENTRY es3_glTexGenfv(GLenum coord, GLenum pname, const GLfloat* params) {
    int i = (int)coord - GL_S;
    if (i < 0 || i > 3) return;
    es3Flush();
    Es3TextureUnit& unit = es3.state.units[es3.state.activeUnit];
    // Row i of the plane arrays belongs to coordinate i, so GL_OBJECT_PLANE for GL_T fills
    // objectPlane[1].
    if (pname == GL_OBJECT_PLANE) memcpy(unit.objectPlane[i], params, 4 * sizeof(float));
    else if (pname == GL_EYE_PLANE) memcpy(unit.eyePlane[i], params, 4 * sizeof(float));
}

// ---- Current values ----

void APIENTRY es3_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    float* c = es3.state.color;
    c[0] = red, c[1] = green, c[2] = blue, c[3] = alpha;
    // Told after the colour is stored, so that the new value is already in place. Unlike the
    // pipeline setters, this function doesn't flush by itself.
    es3CurrentValueSet(ES3_ATTRIB_COLOR);
}

void APIENTRY es3_glColor4fv(const GLfloat* v) { es3_glColor4f(v[0], v[1], v[2], v[3]); }

// Goes to unit 0 whichever unit is active, as glTexCoord does in GL.
void APIENTRY es3_glTexCoord2f(GLfloat s, GLfloat t) { es3_glMultiTexCoord4fARB(GL_TEXTURE0, s, t, 0.0f, 1.0f); }

// The shorter forms fill in r = 0 and q = 1, GL's defaults, and leave the storing to the
// four-component call.
void APIENTRY es3_glMultiTexCoord2fARB(GLenum target, GLfloat s, GLfloat t) {
    es3_glMultiTexCoord4fARB(target, s, t, 0.0f, 1.0f);
}

void APIENTRY es3_glMultiTexCoord3fARB(GLenum target, GLfloat s, GLfloat t, GLfloat r) {
    es3_glMultiTexCoord4fARB(target, s, t, r, 1.0f);
}

void APIENTRY es3_glMultiTexCoord4fARB(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
    float* c = es3.state.texCoord[unitOf(target)];
    c[0] = s, c[1] = t, c[2] = r, c[3] = q;
    // Texture coordinate attributes are numbered in unit order: GL_TEXTURE2 writes texCoord[2] and
    // reports ES3_ATTRIB_TEXCOORD0 + 2. A target out of range uses unit 0 in both places.
    es3CurrentValueSet(ES3_ATTRIB_TEXCOORD0 + unitOf(target));
}

// ---- Client arrays ----

void APIENTRY es3_glClientActiveTextureARB(GLenum texture) { es3.client.clientActiveUnit = unitOf(texture); }

// An array this profile doesn't keep yields null and is ignored. The flush comes before the flag
// changes, and here it happens even if the array is enabled already.
void APIENTRY es3_glEnableClientState(GLenum cap) {
    if (Es3Array* a = clientArray(cap)) {
        es3Flush();
        a->enabled = 1;
    }
}

void APIENTRY es3_glDisableClientState(GLenum cap) {
    if (Es3Array* a = clientArray(cap)) {
        es3Flush();
        a->enabled = 0;
    }
}

void APIENTRY es3_glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    setArray(&es3.client.vertex, size, type, stride, pointer);
}

void APIENTRY es3_glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    // glNormalPointer has no size argument because a normal has three components, so 3 is given
    // here.
    setArray(&es3.client.normal, 3, type, stride, pointer);
}

void APIENTRY es3_glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    setArray(&es3.client.color, size, type, stride, pointer);
}

void APIENTRY es3_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    // The unit is the one last chosen by es3_glClientActiveTextureARB, not the active texture
    // unit, so that call must come before this one.
    setArray(&es3.client.texCoord[es3.client.clientActiveUnit], size, type, stride, pointer);
}
