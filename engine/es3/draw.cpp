// Drawing on the es3 profile: immediate mode batched into one streamed vertex buffer (quads as
// indexed triangles), client arrays copied into the streamed buffers for each draw, and each
// display list compiled once into buffers of its own, one set a draw it holds (arrays, elements
// and immediate mode alike).
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/es3/es3.h"

namespace {

// The attributes an immediate vertex carries; the other units' coordinates are current values.
const unsigned immediateAttributes = (1u << (ES3_ATTRIB_TEXCOORD0 + ES3_FIXED_UNITS)) - 1;
// Quads of immediate mode are drawn through one index pattern, 0 1 2 0 2 3, of this many.
const int patternQuads = 16384;


// The legacy current value of an attribute (colour, texture coordinates; else null).
float* currentValue(int attribute) {
    if (attribute == ES3_ATTRIB_COLOR) return es3.state.color;
    if (attribute >= ES3_ATTRIB_TEXCOORD0 && attribute < ES3_ATTRIB_TEXCOORD0 + ES3_UNITS)
        return es3.state.texCoord[attribute - ES3_ATTRIB_TEXCOORD0];
    return nullptr;
}

// Copies the current values in `bits` from one table to another (null: the legacy state).
void copyCurrent(unsigned bits, float (*to)[4], float (*from)[4]) {
    for (int attribute = 0; attribute < ES3_ATTRIB_COUNT; attribute++) {
        if (!(bits & (1u << attribute))) continue;
        float* target = to ? to[attribute] : currentValue(attribute);
        const float* source = from ? from[attribute] : currentValue(attribute);
        if (target && source) memcpy(target, source, 4 * sizeof(float));
    }
}

// A draw joins the list, with the current values the list has set so far.
void addDraw(Es3List* list, Es3ListDraw* compiled) {
    compiled->setsCurrent = list->setsCurrent;
    copyCurrent(list->setsCurrent, compiled->current, nullptr);
    list->draws.push_back(*compiled);
}


void bindVao(GLuint vao) {
    if (es3.draw.boundVao == vao) return;
    es3.draw.boundVao = vao;
    gles.BindVertexArray(vao);
}

// Primitives whose vertices can follow those of another glBegin of the same primitive.
bool separable(GLenum mode) {
    return mode == GL_QUADS || mode == GL_TRIANGLES || mode == GL_POINTS || mode == GL_LINES;
}

// The ES primitive that draws a legacy one (quads are drawn as indexed triangles).
GLenum esMode(GLenum mode) {
    switch (mode) {
    case GL_POLYGON: return GL_TRIANGLE_FAN;
    case GL_QUAD_STRIP: return GL_TRIANGLE_STRIP;
    case GL_QUADS: return GL_TRIANGLES;
    default: return mode;
    }
}

int verticesPer(GLenum mode) {
    switch (mode) {
    case GL_QUADS: return 4;
    case GL_TRIANGLES: return 3;
    case GL_LINES: return 2;
    default: return 1;
    }
}

size_t typeSize(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE: return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT: return 2;
    default: return 4;
    }
}

// The legacy arrays by attribute location.
const Es3Array* arrayAt(int location) {
    const Es3ClientState& c = es3.client;
    switch (location) {
    case ES3_ATTRIB_VERTEX: return &c.vertex;
    case ES3_ATTRIB_NORMAL: return &c.normal;
    case ES3_ATTRIB_COLOR: return &c.color;
    default: return &c.texCoord[location - ES3_ATTRIB_TEXCOORD0];
    }
}

// Indices of a draw as 32-bit, less `base`, with quads turned into triangles.
void collectIndices(GLenum mode, GLsizei count, GLenum type, const void* indices, GLuint first, GLuint base,
                    std::vector<GLuint>* out) {
    out->clear();
    auto at = [&](GLsizei i) -> GLuint {
        if (!indices) return first + (GLuint)i;
        if (type == GL_UNSIGNED_BYTE) return ((const GLubyte*)indices)[i];
        if (type == GL_UNSIGNED_SHORT) return ((const GLushort*)indices)[i];
        return ((const GLuint*)indices)[i];
    };
    if (mode == GL_QUADS) {
        for (GLsizei q = 0; q + 3 < count; q += 4)
            for (int corner : {0, 1, 2, 0, 2, 3}) out->push_back(at(q + corner) - base);
    } else {
        for (GLsizei i = 0; i < count; i++) out->push_back(at(i) - base);
    }
}

// The range of vertices a draw reads.
void vertexRange(GLsizei count, GLenum type, const void* indices, GLint first, GLuint* lowest, GLuint* highest) {
    if (!indices) {
        *lowest = (GLuint)first;
        *highest = (GLuint)(first + count - 1);
        return;
    }
    GLuint low = 0xFFFFFFFFu, high = 0;
    for (GLsizei i = 0; i < count; i++) {
        GLuint v = type == GL_UNSIGNED_BYTE    ? ((const GLubyte*)indices)[i]
                   : type == GL_UNSIGNED_SHORT ? ((const GLushort*)indices)[i]
                                               : ((const GLuint*)indices)[i];
        if (v < low) low = v;
        if (v > high) high = v;
    }
    *lowest = count ? low : 0;
    *highest = count ? high : 0;
}

// Copies the client-memory arrays the draw reads, vertices lowest..highest, into `staging`,
// one block each (arrays at the same address share one), and points the attributes of the
// bound vertex array object at them (at `base`) or at their buffers. Returns the attributes
// that come from arrays.
unsigned arrangeArrays(unsigned attributes, GLuint lowest, GLuint highest, GLuint stagingBuffer,
                       std::vector<unsigned char>* staging, size_t offsets[ES3_ATTRIB_COUNT]) {
    unsigned fromArrays = 0;
    staging->clear();
    size_t vertices = highest - lowest + 1;
    for (int location = 0; location < ES3_ATTRIB_COUNT; location++) {
        const Es3Array* a = arrayAt(location);
        if (!a->enabled || !(attributes & (1u << location))) continue;
        fromArrays |= 1u << location;
        if (a->buffer) continue;
        size_t element = (size_t)a->size * typeSize(a->type);
        size_t stride = a->stride ? (size_t)a->stride : element;
        int shared = -1;
        for (int before = 0; before < location; before++) {
            const Es3Array* b = arrayAt(before);
            if ((fromArrays & (1u << before)) && !b->buffer && b->pointer == a->pointer && b->stride == a->stride &&
                b->size == a->size && b->type == a->type)
                shared = before;
        }
        if (shared >= 0) {
            offsets[location] = offsets[shared];
            continue;
        }
        offsets[location] = staging->size();
        staging->resize(staging->size() + vertices * element);
        unsigned char* to = staging->data() + offsets[location];
        const unsigned char* from = (const unsigned char*)a->pointer + lowest * stride;
        if (stride == element) memcpy(to, from, vertices * element);
        else
            for (size_t v = 0; v < vertices; v++) memcpy(to + v * element, from + v * stride, element);
    }
    for (int location = 0; location < ES3_ATTRIB_COUNT; location++) {
        if (!(fromArrays & (1u << location))) continue;
        const Es3Array* a = arrayAt(location);
        GLboolean normalized = location == ES3_ATTRIB_COLOR && a->type != GL_FLOAT ? GL_TRUE : GL_FALSE;
        if (a->buffer) {
            es3BindArrayBuffer(a->buffer);
            gles.VertexAttribPointer(location, a->size, a->type, normalized, a->stride, a->pointer);
        } else {
            es3BindArrayBuffer(stagingBuffer);
            gles.VertexAttribPointer(location, a->size, a->type, normalized, 0, (const void*)offsets[location]);
        }
    }
    return fromArrays;
}

void enableArrays(unsigned* enabled, unsigned wanted) {
    for (int location = 0; location < ES3_ATTRIB_COUNT; location++) {
        unsigned bit = 1u << location;
        if ((*enabled & bit) == (wanted & bit)) continue;
        if (wanted & bit) gles.EnableVertexAttribArray(location);
        else gles.DisableVertexAttribArray(location);
    }
    *enabled = wanted;
}

// A draw of client arrays, now (`list` null) or into a display list.
void drawArrays(GLenum mode, GLint first, GLsizei count, GLenum type, const void* indices, Es3List* list) {
    if (count <= 0) return;
    es3Flush();
    unsigned everything = (1u << ES3_ATTRIB_COUNT) - 1;
    unsigned attributes = list ? everything : (es3ApplyPipeline(0), es3PrepareProgram());
    GLuint lowest, highest;
    vertexRange(count, type, indices, first, &lowest, &highest);
    // Arrays in buffers are read where they are: the vertices keep their numbers there.
    bool anyInBuffer = false;
    for (int location = 0; location < ES3_ATTRIB_COUNT; location++)
        if (arrayAt(location)->enabled && arrayAt(location)->buffer && (attributes & (1u << location)))
            anyInBuffer = true;
    if (anyInBuffer) lowest = 0;
    size_t offsets[ES3_ATTRIB_COUNT] = {};
    GLuint vertexBuffer = es3.draw.streamVertices, indexBuffer = es3.draw.streamIndices;
    GLenum usage = GL_STREAM_DRAW;
    Es3ListDraw compiled = {};
    if (list) {
        gles.GenVertexArrays(1, &compiled.vao);
        gles.GenBuffers(2, compiled.buffers);
        vertexBuffer = compiled.buffers[0];
        indexBuffer = compiled.buffers[1];
        usage = GL_STATIC_DRAW;
    }
    bindVao(list ? compiled.vao : es3.draw.arraysVao);
    unsigned fromArrays = arrangeArrays(attributes, lowest, highest, vertexBuffer, &es3.draw.staging, offsets);
    if (!es3.draw.staging.empty()) {
        es3BindArrayBuffer(vertexBuffer);
        gles.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)es3.draw.staging.size(), es3.draw.staging.data(), usage);
    }
    unsigned unused = 0;
    enableArrays(list ? &unused : &es3.draw.arraysEnabled, fromArrays);
    GLenum drawMode = esMode(mode);
    GLsizei drawCount = count;
    bool indexed = indices || mode == GL_QUADS;
    if (indexed) {
        collectIndices(mode, count, type, indices, (GLuint)first, lowest, &es3.draw.indices);
        drawCount = (GLsizei)es3.draw.indices.size();
        gles.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gles.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(es3.draw.indices.size() * sizeof(GLuint)),
                        es3.draw.indices.data(), usage);
    }
    if (list) {
        compiled.mode = drawMode;
        compiled.count = drawCount;
        compiled.indexType = indexed ? GL_UNSIGNED_INT : (GLenum)0;
        compiled.attributes = fromArrays;
        addDraw(list, &compiled);
        bindVao(0);
        return;
    }
    es3ApplyCurrentValues(attributes, fromArrays);
    if (indexed) gles.DrawElements(drawMode, drawCount, GL_UNSIGNED_INT, nullptr);
    else gles.DrawArrays(drawMode, first - (GLint)lowest, count);
}

Es3List* listFor(GLuint name) {
    if (name == 0 || name >= es3.draw.lists.size()) return nullptr;
    return &es3.draw.lists[name];
}

// Points the attributes of the bound vertex array object at immediate vertices in the buffer.
void immediateLayout(GLuint vertices) {
    es3BindArrayBuffer(vertices);
    const GLsizei stride = sizeof(Es3ImmediateVertex);
    gles.VertexAttribPointer(ES3_ATTRIB_VERTEX, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Es3ImmediateVertex, position));
    gles.VertexAttribPointer(ES3_ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Es3ImmediateVertex, normal));
    gles.VertexAttribPointer(ES3_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Es3ImmediateVertex, color));
    for (int u = 0; u < ES3_FIXED_UNITS; u++)
        gles.VertexAttribPointer(ES3_ATTRIB_TEXCOORD0 + u, 4, GL_FLOAT, GL_FALSE, stride,
                                 (const void*)(offsetof(Es3ImmediateVertex, texCoord) + u * 4 * sizeof(float)));
    for (int location = 0; location < ES3_ATTRIB_TEXCOORD0 + ES3_FIXED_UNITS; location++)
        gles.EnableVertexAttribArray(location);
}

// What immediate mode batched while a list is compiled becomes one draw of the list.
void compileBatch(Es3List* list) {
    Es3ListDraw compiled = {};
    gles.GenVertexArrays(1, &compiled.vao);
    gles.GenBuffers(1, &compiled.buffers[0]);
    bindVao(compiled.vao);
    es3BindArrayBuffer(compiled.buffers[0]);
    gles.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(es3.draw.batch.size() * sizeof(Es3ImmediateVertex)), es3.draw.batch.data(),
                    GL_STATIC_DRAW);
    immediateLayout(compiled.buffers[0]);
    GLsizei count = (GLsizei)es3.draw.batch.size();
    compiled.attributes = immediateAttributes;
    if (es3.draw.batchMode == GL_QUADS) {
        gles.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, es3.draw.quadIndices);  // the shared pattern, not the list's own
        compiled.mode = GL_TRIANGLES;
        compiled.count = count / 4 * 6;
        compiled.indexType = GL_UNSIGNED_SHORT;
    } else {
        compiled.mode = esMode(es3.draw.batchMode);
        compiled.count = count;
    }
    addDraw(list, &compiled);
    bindVao(0);
    es3.draw.batch.clear();
}

}  // namespace

void es3StartDraw() {
    es3.draw.batch.reserve(1024);

    gles.GenBuffers(1, &es3.draw.streamVertices);
    gles.GenBuffers(1, &es3.draw.streamIndices);
    gles.GenBuffers(1, &es3.draw.quadIndices);
    gles.GenVertexArrays(1, &es3.draw.arraysVao);
    bindVao(es3.draw.arraysVao);
    gles.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, es3.draw.streamIndices);

    gles.GenVertexArrays(1, &es3.draw.immediateVao);
    bindVao(es3.draw.immediateVao);
    std::vector<GLushort> pattern((size_t)patternQuads * 6);
    for (int q = 0; q < patternQuads; q++)
        for (int i = 0; i < 6; i++) pattern[(size_t)q * 6 + i] = (GLushort)(q * 4 + "\0\1\2\0\2\3"[i]);
    gles.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, es3.draw.quadIndices);
    gles.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(pattern.size() * sizeof(GLushort)), pattern.data(),
                    GL_STATIC_DRAW);
    immediateLayout(es3.draw.streamVertices);
    bindVao(0);
}

void es3ApplyCurrentValues(unsigned attributes, unsigned fromArrays) {
    const Es3State& s = es3.state;
    for (int location = 0; location < ES3_ATTRIB_COUNT; location++) {
        unsigned bit = 1u << location;
        if (!(attributes & bit) || (fromArrays & bit)) continue;
        float value[4] = {0, 0, 0, 1};
        if (location == ES3_ATTRIB_COLOR) memcpy(value, s.color, sizeof value);
        else if (location == ES3_ATTRIB_NORMAL) memcpy(value, s.normal, 3 * sizeof(float));
        else if (location >= ES3_ATTRIB_TEXCOORD0) memcpy(value, s.texCoord[location - ES3_ATTRIB_TEXCOORD0], sizeof value);
        if (!memcmp(es3.draw.current[location], value, sizeof value)) continue;
        memcpy(es3.draw.current[location], value, sizeof value);
        gles.VertexAttrib4fv(location, value);
    }
}

void es3Flush() {
    if (es3.draw.batch.empty() || es3.draw.drawing) return;
    if (Es3List* list = es3.draw.compiling ? listFor(es3.draw.compiling) : nullptr) {
        compileBatch(list);
        return;
    }
    es3.draw.drawing = 1;
    es3ApplyPipeline(0);
    unsigned attributes = es3PrepareProgram();
    bindVao(es3.draw.immediateVao);
    es3BindArrayBuffer(es3.draw.streamVertices);
    gles.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(es3.draw.batch.size() * sizeof(Es3ImmediateVertex)), es3.draw.batch.data(),
                    GL_STREAM_DRAW);
    es3ApplyCurrentValues(attributes, immediateAttributes);
    GLsizei count = (GLsizei)es3.draw.batch.size();
    if (es3.draw.batchMode == GL_QUADS) gles.DrawElements(GL_TRIANGLES, count / 4 * 6, GL_UNSIGNED_SHORT, nullptr);
    else gles.DrawArrays(esMode(es3.draw.batchMode), 0, count);
    es3.draw.batch.clear();
    es3.draw.drawing = 0;
}

// ---- Immediate mode ----

void APIENTRY es3_glBegin(GLenum mode) {
    bool follows = !es3.draw.batch.empty() && es3.draw.batchMode == mode && separable(mode) &&
                   es3.draw.batch.size() + 4 <= (size_t)patternQuads * 4;
    if (!follows) es3Flush();
    es3.draw.batchMode = mode;
    es3.draw.beginMode = mode;
    es3.draw.beginFirst = es3.draw.batch.size();
}

void APIENTRY es3_glVertex2f(GLfloat x, GLfloat y) {
    if (!es3.draw.beginMode) return;
    // A long run of separate primitives is drawn in parts that the index pattern covers.
    if (es3.draw.beginMode == GL_QUADS && es3.draw.batch.size() == (size_t)patternQuads * 4) {
        es3Flush();
        es3.draw.beginFirst = 0;
    }
    const Es3State& s = es3.state;
    Es3ImmediateVertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = 0.0f, v.position[3] = 1.0f;
    memcpy(v.normal, s.normal, sizeof v.normal);
    memcpy(v.color, s.color, sizeof v.color);
    memcpy(v.texCoord, s.texCoord, sizeof v.texCoord);
    es3.draw.batch.push_back(v);
}

void APIENTRY es3_glEnd() {
    GLenum mode = es3.draw.beginMode;
    es3.draw.beginMode = 0;
    // An unfinished primitive at the end is dropped, as GL drops it.
    size_t added = es3.draw.batch.size() - es3.draw.beginFirst;
    es3.draw.batch.resize(es3.draw.beginFirst + added / verticesPer(mode) * verticesPer(mode));
    if (!separable(mode)) es3Flush();
}

// ---- Arrays ----

void APIENTRY es3_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    drawArrays(mode, first, count, 0, nullptr, es3.draw.compiling ? listFor(es3.draw.compiling) : nullptr);
}

void APIENTRY es3_glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    // With an element buffer bound, `indices` is an offset into it: the room keeps its bytes.
    if (GLuint buffer = es3.client.elementBuffer) {
        const std::vector<unsigned char>& bytes = es3.draw.elementShadows[buffer];
        size_t offset = (size_t)indices;
        if (count < 0 || offset > bytes.size() || (size_t)count * typeSize(type) > bytes.size() - offset) {
            es3SetError(GL_INVALID_OPERATION);
            return;
        }
        indices = bytes.data() + offset;
    }
    drawArrays(mode, 0, count, type, indices, es3.draw.compiling ? listFor(es3.draw.compiling) : nullptr);
}

void es3ElementBufferData(GLuint buffer, GLsizeiptr size, const void* data) {
    std::vector<unsigned char>& bytes = es3.draw.elementShadows[buffer];
    bytes.assign((size_t)size, 0);
    if (data && size > 0) memcpy(bytes.data(), data, (size_t)size);
}

void es3ElementBufferDeleted(GLuint buffer) { es3.draw.elementShadows.erase(buffer); }

// ---- Display lists ----

GLuint APIENTRY es3_glGenLists(GLsizei range) {
    GLuint first = es3.draw.nextList;
    es3.draw.nextList += (GLuint)range;
    es3.draw.lists.resize(es3.draw.nextList, Es3List{});
    return first;
}

// Deletes what a list's draws hold; the list is then empty.
void clearList(Es3List* list) {
    for (Es3ListDraw& d : list->draws) {
        if (es3.draw.boundVao == d.vao) bindVao(0);
        gles.DeleteVertexArrays(1, &d.vao);
        GLuint own[2] = {d.buffers[0], d.buffers[1] == es3.draw.quadIndices ? 0u : d.buffers[1]};
        gles.DeleteBuffers(2, own);
    }
    list->draws.clear();
}

void es3CurrentValueSet(int attribute) {
    if (Es3List* list = es3.draw.compiling ? listFor(es3.draw.compiling) : nullptr) list->setsCurrent |= 1u << attribute;
}

// A list is compiled, not run (GL_COMPILE): what its calls set is kept for when it is called,
// and the current values it found are put back at its end.
void APIENTRY es3_glNewList(GLuint name, GLenum mode) {
    Es3List* list = listFor(name);
    if (es3.draw.compiling || !list) {
        es3SetError(es3.draw.compiling ? GL_INVALID_OPERATION : GL_INVALID_VALUE);
        return;
    }
    if (mode != GL_COMPILE) es3WarnLost("display lists run while they are compiled (GL_COMPILE_AND_EXECUTE)");
    es3Flush();
    clearList(list);  // compiled again from nothing
    list->setsCurrent = 0;
    copyCurrent(~0u, es3.draw.currentBeforeList, nullptr);
    es3.draw.compiling = name;
}

void APIENTRY es3_glEndList() {
    if (!es3.draw.compiling) {
        es3SetError(GL_INVALID_OPERATION);
        return;
    }
    if (es3.draw.beginMode) es3WarnLost("a display list ended inside glBegin");
    es3Flush();
    Es3List* list = listFor(es3.draw.compiling);
    copyCurrent(list->setsCurrent, list->current, nullptr);
    copyCurrent(~0u, nullptr, es3.draw.currentBeforeList);
    es3.draw.compiling = 0;
}

void APIENTRY es3_glCallList(GLuint name) {
    Es3List* list = listFor(name);
    if (!list || list->draws.empty()) return;
    if (es3.draw.compiling) {
        es3WarnLost("display lists that call other lists");
        return;
    }
    es3Flush();
    es3ApplyPipeline(0);
    unsigned attributes = es3PrepareProgram();
    for (Es3ListDraw& d : list->draws) {
        copyCurrent(d.setsCurrent, nullptr, d.current);
        bindVao(d.vao);
        es3ApplyCurrentValues(attributes, d.attributes);
        if (d.indexType) gles.DrawElements(d.mode, d.count, d.indexType, nullptr);
        else gles.DrawArrays(d.mode, 0, d.count);
    }
    copyCurrent(list->setsCurrent, nullptr, list->current);
}

void APIENTRY es3_glDeleteLists(GLuint first, GLsizei range) {
    es3Flush();
    for (GLuint name = first; name < first + (GLuint)range; name++)
        if (Es3List* list = listFor(name)) clearList(list);
}
