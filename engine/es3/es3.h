// The es3 profile's room: what OpenGL ES 3.0 lacks of the legacy GL the engine calls, made by
// the engine itself. The legacy calls change a record of legacy state (this header's Es3State);
// a draw then applies what the driver lacks of it (pipeline state, program, uniforms, vertex
// data) and draws through ES. Nothing outside engine/ sees this header.
//
// What it makes of legacy GL:
//   [x] matrix stacks (modelview, projection, a texture stack per unit) and GLU's matrices
//   [x] immediate mode (quads as indexed triangles, polygons as fans), batched
//   [x] client arrays, in client memory or in buffers; glDrawElements from a bound element buffer
//   [x] display lists: their draws (arrays, elements, immediate mode) and the current colour
//       and texture coordinates set in them; GL_COMPILE only
//   [x] attribute stacks (glPushAttrib, glPushClientAttrib)
//   [x] the fixed-function pipeline as built-in programs: texturing with GL_MODULATE from 2D,
//       3D and cube textures on four units, object-linear and sphere-map coordinates, the
//       alpha test, point sprites
//   [x] luminance and alpha textures, float targets (32 bits, else 16), GLU's mipmaps
//   [x] GLSL 1.20 shaders, translated to GLSL ES 3.00 (translate.h)
//   [x] glGetError: the driver's errors and the room's own (stack overflow and underflow, lists
//       misused, element buffers read out of range)
// What it does not draw (each reported once on standard error when the state asks for it):
//   [ ] lighting, fog, logic operations, polygon modes other than fill, flat shading
//   [ ] texture environments other than GL_MODULATE, other coordinate generation
//   [ ] other calls made while a list is compiled: they take effect at once
//   [ ] lists that call lists, GL_COMPILE_AND_EXECUTE
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl.h"

// ES 3.0 functions the room calls on the driver, fetched by name on every new context.
#define ES3_DRIVER_FUNCTIONS(X)                                                                                  \
    X(void, ActiveTexture, (GLenum texture))                                                                     \
    X(void, AttachShader, (GLuint program, GLuint shader))                                                       \
    X(void, BindBuffer, (GLenum target, GLuint buffer))                                                          \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer))                                                \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer))                                              \
    X(void, BindTexture, (GLenum target, GLuint texture))                                                        \
    X(void, BindVertexArray, (GLuint array))                                                                     \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor))                                                         \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                        \
    X(GLenum, CheckFramebufferStatus, (GLenum target))                                                           \
    X(void, Clear, (GLbitfield mask))                                                                            \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                               \
    X(void, ClearDepthf, (GLfloat depth))                                                                        \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                        \
    X(void, CompileShader, (GLuint shader))                                                                      \
    X(void, CopyTexSubImage3D,                                                                                   \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLint x, GLint y, GLsizei width, \
       GLsizei height))                                                                                          \
    X(GLuint, CreateProgram, (void))                                                                             \
    X(GLuint, CreateShader, (GLenum type))                                                                       \
    X(void, CullFace, (GLenum mode))                                                                             \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                                   \
    X(void, DeleteProgram, (GLuint program))                                                                     \
    X(void, DeleteShader, (GLuint shader))                                                                       \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                                 \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                               \
    X(void, DepthFunc, (GLenum func))                                                                            \
    X(void, DepthMask, (GLboolean flag))                                                                         \
    X(void, Disable, (GLenum cap))                                                                               \
    X(void, DisableVertexAttribArray, (GLuint index))                                                            \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                               \
    X(void, DrawBuffers, (GLsizei n, const GLenum* bufs))                                                        \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))                        \
    X(void, Enable, (GLenum cap))                                                                                \
    X(void, EnableVertexAttribArray, (GLuint index))                                                             \
    X(void, Finish, (void))                                                                                      \
    X(void, Flush, (void))                                                                                       \
    X(void, FramebufferRenderbuffer,                                                                             \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                        \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)) \
    X(void, FrontFace, (GLenum mode))                                                                            \
    X(void, GenBuffers, (GLsizei n, GLuint* buffers))                                                            \
    X(void, GenFramebuffers, (GLsizei n, GLuint* framebuffers))                                                  \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* renderbuffers))                                                \
    X(void, GenTextures, (GLsizei n, GLuint* textures))                                                          \
    X(void, GenVertexArrays, (GLsizei n, GLuint* arrays))                                                        \
    X(void, GenerateMipmap, (GLenum target))                                                                     \
    X(void, GetActiveUniform,                                                                                    \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name))  \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name))                                            \
    X(GLenum, GetError, (void))                                                                                  \
    X(void, GetIntegerv, (GLenum pname, GLint* data))                                                            \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog))              \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint* params))                                         \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog))                \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint* params))                                           \
    X(const GLubyte*, GetString, (GLenum name))                                                                  \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                                           \
    X(GLboolean, IsProgram, (GLuint program))                                                                    \
    X(void, LinkProgram, (GLuint program))                                                                       \
    X(void, PixelStorei, (GLenum pname, GLint param))                                                            \
    X(void, ReadBuffer, (GLenum src))                                                                            \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)) \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))          \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                          \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))      \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask))                                                  \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                                \
    X(void, TexImage2D,                                                                                          \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,           \
       GLenum format, GLenum type, const void* pixels))                                                          \
    X(void, TexImage3D,                                                                                          \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth,         \
       GLint border, GLenum format, GLenum type, const void* pixels))                                            \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                                           \
    X(void, Uniform1f, (GLint location, GLfloat v0))                                                             \
    X(void, Uniform1i, (GLint location, GLint v0))                                                               \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                                     \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value))                                   \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))        \
    X(void, UniformMatrix3x4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))      \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))        \
    X(void, UseProgram, (GLuint program))                                                                        \
    X(void, VertexAttrib4fv, (GLuint index, const GLfloat* v))                                                   \
    X(void, VertexAttribPointer,                                                                                 \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))        \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

struct Es3Driver {
#define ES3_DRIVER_POINTER(result, name, parameters) result(APIENTRY* name) parameters;
    ES3_DRIVER_FUNCTIONS(ES3_DRIVER_POINTER)
#undef ES3_DRIVER_POINTER
    // Optional: GL_KHR_debug's callback (core in ES 3.2), for VORN_GL_DEBUG.
    void(APIENTRY* DebugMessageCallback)(GLDEBUGPROC callback, const void* userParam);
};
extern Es3Driver gles;


// The room's own version of every GL function of the engine's list.
#define ES3_DECLARE_FUNCTION(kind, result, name, parameters) result APIENTRY es3_##name parameters;
VORN_GL_FUNCTIONS(ES3_DECLARE_FUNCTION)
#undef ES3_DECLARE_FUNCTION

// Vertex attribute locations: the fixed-function attributes as the translated shaders and the
// built-in programs declare them.
enum {
    ES3_ATTRIB_VERTEX = 0,
    ES3_ATTRIB_NORMAL = 1,
    ES3_ATTRIB_COLOR = 2,
    ES3_ATTRIB_TEXCOORD0 = 3,  // ... texture unit 7 at 10
    ES3_ATTRIB_COUNT = 11,
};
enum { ES3_UNITS = 8, ES3_FIXED_UNITS = 4, ES3_STACK_DEPTH = 32, ES3_ATTRIB_STACK = 16 };
// Texture targets a unit has, in the order the legacy pipeline prefers an enabled one (last wins).
enum { ES3_TARGET_2D = 0, ES3_TARGET_3D = 1, ES3_TARGET_CUBE = 2, ES3_TARGETS = 3 };
int es3TargetIndex(GLenum target);  // -1 for another target
GLenum es3TargetEnum(int index);

// A legacy client array (glVertexPointer and its like): in client memory, or in a buffer.
struct Es3Array {
    int enabled;
    GLint size;
    GLenum type;
    GLsizei stride;
    const void* pointer;  // an offset when buffer is not 0
    GLuint buffer;        // the GL_ARRAY_BUFFER bound when the pointer was given
};

// The sampling parameters of a texture object, kept to restore them on glPopAttrib.
struct Es3TextureParams {
    GLint minFilter, magFilter, wrapS, wrapT, wrapR, maxLevel;
};
// How a texture's texels read in a shader compared with an RGBA texture of the same bytes:
// the single-channel stand-ins for luminance and alpha textures.
enum Es3Swizzle { ES3_SWIZZLE_NONE = 0, ES3_SWIZZLE_LUMINANCE = 1, ES3_SWIZZLE_ALPHA = 2 };
struct Es3Texture {
    GLenum target;     // 0 until first bound
    int swizzle;       // Es3Swizzle
    int unfilterable;  // 32-bit float channels on a driver that cannot filter them
    Es3TextureParams params;
    // A 2D image given without pixels and not drawn into since (not yet attached to a
    // framebuffer): its size and formats as ES was given them, for mipmaps that hold nothing.
    int emptyImage;
    GLsizei width, height;
    GLint internalFormat;
    GLenum format, type;
};
Es3Texture* es3Texture(GLuint name);  // the record of a texture name (0: null)
// The value ES is given for a sampling parameter of the texture: wrap modes ES lacks clamp to
// the edge, and a texture ES cannot filter is sampled from its nearest texel.
GLint es3TextureParam(const Es3Texture* texture, GLenum pname, GLint param);

struct Es3TextureUnit {
    GLuint bound[ES3_TARGETS];
    GLenum envMode;
    float envColor[4];
    GLenum texGenMode[4];  // S, T, R, Q
    float objectPlane[4][4];
    float eyePlane[4][4];
};

// Every cap of glEnable: GL_ENABLE_BIT restores them all, and each also belongs to its own group.
struct Es3Enables {
    int cullFace, blend, depthTest, stencilTest, scissorTest, dither, alphaTest, polygonOffsetFill;
    int lighting, fog, normalize, autoNormal, colorMaterial, lineSmooth, polygonSmooth, pointSmooth, lineStipple,
        colorLogicOp, indexLogicOp, multisample, pointSprite, programPointSize;
    int clipPlane[6];
    int texture1D[ES3_UNITS];
    int texture[ES3_UNITS][ES3_TARGETS];  // fixed-function texturing (glEnable(GL_TEXTURE_2D) and its like)
    int texGen[ES3_UNITS][4];             // coordinate generation of S, T, R, Q
};

// The legacy state the engine keeps for ES, with what each attribute group of glPushAttrib
// holds. Caps the driver has are applied at a draw; the rest feed the built-in programs or
// are only kept (lighting, fog, ... are never enabled by the show).
struct Es3State {
    Es3Enables on;
    // GL_COLOR_BUFFER_BIT
    GLenum alphaFunc;
    float alphaRef;
    GLenum blendSrc, blendDst;
    GLboolean colorMask[4];
    float clearColor[4];
    // GL_DEPTH_BUFFER_BIT
    GLenum depthFunc;
    GLboolean depthMask;
    float clearDepth;
    // GL_STENCIL_BUFFER_BIT
    GLenum stencilFunc;
    GLint stencilRef;
    GLuint stencilMask;
    GLenum stencilFail, stencilZFail, stencilZPass;
    // GL_POLYGON_BIT
    GLenum cullMode, frontFace, polygonMode;
    // GL_VIEWPORT_BIT and GL_SCISSOR_BIT
    GLint viewport[4], scissor[4];
    // GL_LIGHTING_BIT
    GLenum shadeModel;
    // GL_TRANSFORM_BIT
    GLenum matrixMode;
    // GL_TEXTURE_BIT
    int activeUnit;
    Es3TextureUnit units[ES3_UNITS];
    // GL_CURRENT_BIT
    float color[4], normal[3], texCoord[ES3_UNITS][4];
};

// Client state (glPushClientAttrib).
struct Es3ClientState {
    Es3Array vertex, normal, color, texCoord[ES3_UNITS];
    int clientActiveUnit;
    GLuint arrayBuffer;
    GLuint elementBuffer;  // GL_ELEMENT_ARRAY_BUFFER: glDrawElements then reads an offset into it
    GLint unpackAlignment, packAlignment;
};

struct Es3MatrixStack {
    float m[ES3_STACK_DEPTH][16];
    int depth;         // index of the top
    uint32_t version;  // changes whenever the top changes
};

// What the driver has now of the pipeline state, so that a draw changes only what differs.
struct Es3Applied {
    int cullFace, blend, depthTest, stencilTest, scissorTest, dither, polygonOffsetFill;
    GLenum blendSrc, blendDst, depthFunc, cullMode, frontFace;
    GLboolean depthMask, colorMask[4];
    GLenum stencilFunc, stencilFail, stencilZFail, stencilZPass;
    GLint stencilRef;
    GLuint stencilMask;
    GLint viewport[4], scissor[4];
    float clearColor[4], clearDepth;
    int activeUnit;
    GLuint arrayBuffer;
};

// A sampler of a linked program, and the swizzle it was last given.
struct Es3Sampler {
    GLint location;
    int target;  // ES3_TARGET_*
    GLint unit;
    GLint swizzleLocation;
    int swizzle;  // as last uploaded (-1: never)
};

// What a program reads of the legacy state, and what it was last given.
struct Es3Program {
    GLuint name;
    unsigned attributes;  // vertex attribute locations it reads
    GLint modelView, projection, modelViewProjection, normal, modelViewInverse, projectionInverse,
        modelViewProjectionInverse, texture[ES3_UNITS];
    GLint alphaTest, alphaRef;
    std::vector<Es3Sampler> samplers;
    // The fixed-function pipeline's own (built-in programs only).
    GLint unitSwizzle[ES3_FIXED_UNITS], objectPlaneS[ES3_FIXED_UNITS], objectPlaneT[ES3_FIXED_UNITS];
    int builtin;
    // Versions of the matrices as last uploaded.
    uint32_t modelViewVersion, projectionVersion, textureVersion[ES3_UNITS];
    int lastAlphaTest;
    float lastAlphaRef;
    int lastUnitSwizzle[ES3_FIXED_UNITS];
    float lastPlanes[ES3_FIXED_UNITS][2][4];
};

// One vertex of immediate mode: what glVertex takes from the current values.
struct Es3ImmediateVertex {
    float position[4];
    float normal[3];
    float color[4];
    float texCoord[ES3_FIXED_UNITS][4];
};

// One draw of a display list, from buffers of its own.
struct Es3ListDraw {
    GLuint vao;
    GLuint buffers[2];  // vertices, indices (0: none, or the shared quad pattern)
    GLenum mode;
    GLsizei count;
    GLenum indexType;     // 0: not indexed
    unsigned attributes;  // the attributes it has arrays for
    // The current values the list set before this draw (a bit per ES3_ATTRIB_*), as they were.
    unsigned setsCurrent;
    float current[ES3_ATTRIB_COUNT][4];
};
// A display list: its draws, in the order they were compiled, and the current values set in it
// (a bit per ES3_ATTRIB_*), as the last call in it left them.
struct Es3List {
    std::vector<Es3ListDraw> draws;
    unsigned setsCurrent;
    float current[ES3_ATTRIB_COUNT][4];
};

// Drawing: the streamed buffers and vertex array objects, immediate mode's batch, the lists.
struct Es3Draw {
    GLuint immediateVao, arraysVao, boundVao;
    GLuint streamVertices, streamIndices, quadIndices;
    std::vector<Es3ImmediateVertex> batch;
    GLenum batchMode;  // the legacy primitive of the batch
    GLenum beginMode;  // inside glBegin: its primitive
    size_t beginFirst;
    int drawing;
    std::vector<unsigned char> staging;
    std::vector<GLuint> indices;
    unsigned arraysEnabled;  // attribute arrays enabled in arraysVao
    float current[ES3_ATTRIB_COUNT][4];  // the driver's current generic attribute values
    std::vector<Es3List> lists;  // by name
    GLuint nextList, compiling;
    float currentBeforeList[ES3_ATTRIB_COUNT][4];  // what compiling a list leaves as it found
    // The bytes of each element buffer: a draw from one reads its indices here (the room draws
    // from index buffers of its own).
    std::unordered_map<GLuint, std::vector<unsigned char>> elementShadows;
};

// The programs: each linked one's record, the built-in ones by fixed-function key.
struct Es3Programs {
    std::unordered_map<GLuint, Es3Program> linked;
    std::unordered_map<uint32_t, GLuint> builtins;
    GLuint applied;              // the program current on the driver
    const Es3Program* last;      // the record found last (a cache of the look-up)
};

// How float textures are made on this context's driver, decided by the first one.
struct Es3FloatFormats {
    int decided;
    int halfFloat;     // 1: 16-bit float channels
    int unfilterable;  // 1: 32-bit float textures are sampled from their nearest texel
};

// The room's whole record: everything it keeps of a context, started afresh in one place
// (es3BeginContext) when a new context is current. Matrix versions alone are process-wide
// (es3NewMatrixVersion), so that no two tops ever share one.
struct Es3Context {
    Es3State state;
    Es3ClientState client;
    Es3MatrixStack modelview, projection, texture[ES3_UNITS];
    GLuint program;  // the program in use (0: the fixed-function pipeline)
    // The attribute stacks.
    struct SavedTexture {
        GLuint name;
        Es3TextureParams params;
    };
    struct Attrib {
        GLbitfield mask;
        Es3State state;
        SavedTexture textures[ES3_UNITS][ES3_TARGETS];
    } attribStack[ES3_ATTRIB_STACK];
    int attribDepth;
    struct ClientAttrib {
        GLbitfield mask;
        Es3ClientState client;
    } clientStack[ES3_ATTRIB_STACK];
    int clientDepth;
    std::vector<Es3Texture> textures;  // by name
    std::vector<std::string> warnedFeatures;  // each unsupported feature is reported once
    GLenum errors[4];  // the room's own error flags, oldest first, until glGetError reads them
    int errorCount;
    // What the room keeps of the driver and of ES's objects.
    Es3Applied applied;
    Es3Draw draw;
    Es3Programs programs;
    Es3FloatFormats floats;
    std::string extensions;  // what glGetString(GL_EXTENSIONS) answers
    // Where single-channel textures (luminance, alpha) get their swizzle: 0 in the driver's
    // texture state (ES 3.0 has it), 1 in the shaders' lookups, for drivers without it (WebGL2)
    // or when VORN_ES3_SWIZZLE=shader asks for it.
    int shaderSwizzle;
};
extern Es3Context es3;

// The current matrix stack (by the matrix mode and, for textures, the active unit).
Es3MatrixStack* es3CurrentStack();
// A version no matrix of any stack has had in this process: every change of a top takes one,
// so a program that uploaded a matrix never mistakes another for it.
uint32_t es3NewMatrixVersion();
// Draws what immediate mode has batched; called before anything that changes what a draw uses.
void es3Flush();
// Makes the driver's pipeline state (caps, blending, depth, culling, viewport, masks, ...)
// that of the legacy record; `clearOnly` applies what glClear reads and nothing else.
void es3ApplyPipeline(int clearOnly);
// The driver's active texture unit, changed only when it differs.
void es3SetActiveUnit(int unit);
// The driver's GL_ARRAY_BUFFER binding, changed only when it differs.
void es3BindArrayBuffer(GLuint buffer);
// Makes the program a draw uses current on the driver and gives it the uniforms the legacy
// pipeline would give it (matrices, alpha test, texture reads, the fixed-function state):
// the program in use, or the built-in program for the fixed-function state. Returns the
// locations of the vertex attributes the program reads (a bit per ES3_ATTRIB_*).
unsigned es3PrepareProgram();
// The driver's current generic attribute values of the attributes a draw reads without an
// array, set from the legacy current values where they differ.
void es3ApplyCurrentValues(unsigned attributes, unsigned fromArrays);
// Makes the data program `program` current on the driver (for glUniform calls).
void es3UseProgramOnDriver(GLuint program);
// What the room makes on a new context, once its record is reset: the built-in programs; the
// streamed buffers and the vertex array objects.
void es3StartPrograms();
void es3StartDraw();
// The uniforms of a data program linked through glLinkProgramARB (its locations read once).
void es3ProgramLinked(GLuint program);
void es3ProgramDeleted(GLuint program);
// A sampler uniform of the current program was given a unit.
void es3SamplerUnitSet(GLint location, GLint unit);
// The built-in program for the fixed-function state: its key (per unit of the first four, 4
// bits: the target it textures from, 0 none or 1 + ES3_TARGET_*, and in bits 2-3 how S and T
// are generated, 0 not, 1 object linear, 2 sphere map) and its sources.
uint32_t es3FixedFunctionKey();
std::string es3BuiltinVertexSource(uint32_t key);
std::string es3BuiltinFragmentSource(uint32_t key);
// Warns, once for each feature, that the state asks for a legacy feature the profile does not draw.
void es3WarnLost(const char* feature);
// Raises a GL error flag of the room's own (a stack overflow, a display list misused), which
// glGetError reports as a driver would: each kind once, until read.
void es3SetError(GLenum error);
// The bytes given to an element buffer (draws from it read their indices there), and its end.
void es3ElementBufferData(GLuint buffer, GLsizeiptr size, const void* data);
void es3ElementBufferDeleted(GLuint buffer);
// A current value (ES3_ATTRIB_COLOR, ..._TEXCOORD0 + unit) was set: a display list being
// compiled records it, to set it when called.
void es3CurrentValueSet(int attribute);
// The legacy state's defaults (glPushAttrib's groups as a new context has them).
void es3DefaultState(Es3State* state, Es3ClientState* client);
// The driver's pipeline state as a new context has it (its viewport and scissor read from it).
void es3DriverDefaults(Es3Applied* applied);
// The driver's function for an ES name, fetched on the current context (null when missing).
void* es3DriverFunction(const char* name);
// 1 when the driver's ES extension string names the extension.
int es3DriverHas(const char* name);
// The legacy extensions the capability checks ask for that ES 3.0 with the driver's
// extensions (and the engine) give: what glGetString(GL_EXTENSIONS) answers on es3.
std::string es3LegacyExtensions(const char* driverExtensions);

// A new context is current: the driver's ES functions are fetched, every GL pointer of the
// engine is bound to the room's own function (once, for this context), and the room's record
// starts afresh (the old context's objects went with it).
void es3BeginContext();
