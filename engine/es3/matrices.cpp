// The es3 profile's matrix maths: every step in the precision and order of the legacy driver's matrix
// code and of GLU, so that a matrix built here has the bits the driver's stack would hold. Keep it
// free of fused multiply-adds (-ffp-contract=off): the driver rounds each product on its own.
#include "engine/es3/matrices.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const double pi = 3.14159265358979323846;

// Element at row r, column c.
inline float& at(float* m, int r, int c) { return m[c * 4 + r]; }
inline float at(const float* m, int r, int c) { return m[c * 4 + r]; }

// product = a * b, every element summed left to right over all four terms. product may be a, not b.
void multiplyFull(float* product, const float* a, const float* b) {
    for (int r = 0; r < 4; r++) {
        const float a0 = at(a, r, 0), a1 = at(a, r, 1), a2 = at(a, r, 2), a3 = at(a, r, 3);
        for (int c = 0; c < 4; c++)
            at(product, r, c) = a0 * at(b, 0, c) + a1 * at(b, 1, c) + a2 * at(b, 2, c) + a3 * at(b, 3, c);
    }
}

// product = a * b for a and b whose bottom row is 0 0 0 1: the zero terms are left out and the
// bottom row is written as it is. product may be a, not b.
void multiplyAffine(float* product, const float* a, const float* b) {
    for (int r = 0; r < 3; r++) {
        const float a0 = at(a, r, 0), a1 = at(a, r, 1), a2 = at(a, r, 2), a3 = at(a, r, 3);
        for (int c = 0; c < 3; c++) at(product, r, c) = a0 * at(b, 0, c) + a1 * at(b, 1, c) + a2 * at(b, 2, c);
        at(product, r, 3) = a0 * at(b, 0, 3) + a1 * at(b, 1, 3) + a2 * at(b, 2, 3) + a3;
    }
    at(product, 3, 0) = 0;
    at(product, 3, 1) = 0;
    at(product, 3, 2) = 0;
    at(product, 3, 3) = 1;
}

// The driver multiplies a rotation or an ortho matrix (always affine) onto the current one with
// the short product while the current matrix is affine, and with the full one otherwise. Both give
// the same values; they can differ only in the sign of a zero.
void multiplyAffineFactor(float* m, const float* factor) {
    if (m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1)
        multiplyAffine(m, m, factor);
    else
        multiplyFull(m, m, factor);
}

// The driver's glMultMatrixf: the full product, nothing done for a factor with the identity's bits.
void multiplyGeneralFactor(float* m, const float* factor) {
    if (std::memcmp(factor, identity, sizeof identity) != 0) multiplyFull(m, m, factor);
}

// GLU's vector helpers for gluLookAt, in float; the length is a double square root.
void normalizeLookAt(float v[3]) {
    float length = (float)std::sqrt((double)(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void crossLookAt(const float u[3], const float v[3], float out[3]) {
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// The driver sorts a matrix into one of these kinds, from its elements alone, before inverting it.
enum MatrixKind {
    KIND_GENERAL,      // anything else, perspective included: Gaussian elimination
    KIND_IDENTITY,     // exactly the identity
    KIND_AXIS_SCALE,   // scale along x, y, z and a translation
    KIND_PLANE_SCALE,  // scale along x and y and a translation in x, y
    KIND_PLANE,        // affine in the x-y plane, z left alone
    KIND_AFFINE,       // bottom row 0 0 0 1
};

struct MatrixTraits {
    MatrixKind kind;
    bool translation;   // m[12..14] not all zero
    bool uniformScale;  // the columns have one length, not 1
    bool general;       // scale of unequal lengths, or columns that are not at right angles
};

inline float squared(float x) { return x * x; }
inline float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

MatrixTraits analyse(const float* m) {
    const float tolerance = squared(1e-6f);
    // Which elements the kind tests need to be 0 (and which 1); the others may hold anything.
    auto zeros = [m](std::initializer_list<int> indices) {
        for (int i : indices)
            if (m[i] != 0.0f) return false;
        return true;
    };
    MatrixTraits t = {KIND_GENERAL, !zeros({12, 13, 14}), false, false};
    bool bottomAffine = zeros({3, 7, 11}) && m[15] == 1.0f;
    bool zFixed = zeros({2, 6, 8, 9, 14}) && m[10] == 1.0f;  // z maps to z untouched
    if (zeros({1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14}) && m[0] == 1 && m[5] == 1 && m[10] == 1 && m[15] == 1) {
        t.kind = KIND_IDENTITY;
    } else if (bottomAffine && zFixed && zeros({1, 4})) {
        t.kind = KIND_PLANE_SCALE;
        t.general = !(m[0] == 1.0f && m[5] == 1.0f);
    } else if (bottomAffine && zFixed) {
        float xx = m[0] * m[0] + m[1] * m[1];
        float yy = m[4] * m[4] + m[5] * m[5];
        float xy = m[0] * m[4] + m[1] * m[5];
        t.kind = KIND_PLANE;
        t.general = squared(xx - 1) > tolerance || squared(yy - 1) > tolerance || squared(xy) > tolerance;
    } else if (bottomAffine && zeros({1, 2, 4, 6, 8, 9})) {
        t.kind = KIND_AXIS_SCALE;
    } else if (bottomAffine) {
        float xx = dot3(m, m), yy = dot3(m + 4, m + 4), zz = dot3(m + 8, m + 8), xy = dot3(m, m + 4);
        t.kind = KIND_AFFINE;
        if (squared(xx - yy) < tolerance && squared(xx - zz) < tolerance)
            t.uniformScale = squared(xx - 1.0f) > tolerance;
        else
            t.general = true;
        if (squared(xy) < tolerance) {
            // Right-handed and orthonormal: x cross y must give z.
            float z[3] = {m[1] * m[6] - m[2] * m[5], m[2] * m[4] - m[0] * m[6], m[0] * m[5] - m[1] * m[4]};
            z[0] = z[0] - m[8];
            z[1] = z[1] - m[9];
            z[2] = z[2] - m[10];
            if (!(dot3(z, z) < tolerance)) t.general = true;
        } else {
            t.general = true;
        }
    }
    return t;
}

// Gaussian elimination with partial pivoting on [m | I], then back substitution, in the driver's
// order: the pivot rows bubble up from the bottom, and a row of the right half whose pivot-row
// element is 0 is not touched (except in the last elimination step, which touches every element).
bool invertGeneral(float* out, const float* m) {
    float rows[4][8];
    float* r[4] = {rows[0], rows[1], rows[2], rows[3]};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            r[i][j] = at(m, i, j);
            r[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    for (int k = 0; k < 3; k++) {
        for (int i = 3; i > k; i--)
            if (std::fabs(r[i][k]) > std::fabs(r[i - 1][k])) {
                float* swap = r[i];
                r[i] = r[i - 1];
                r[i - 1] = swap;
            }
        if (r[k][k] == 0.0f) return false;
        float factor[4];
        for (int i = k + 1; i < 4; i++) factor[i] = r[i][k] / r[k][k];
        for (int j = k + 1; j < 8; j++) {
            float s = r[k][j];
            if (j >= 4 && k < 2 && s == 0.0f) continue;
            for (int i = k + 1; i < 4; i++) r[i][j] -= factor[i] * s;
        }
    }
    if (r[3][3] == 0.0f) return false;
    float s = 1.0f / r[3][3];
    for (int j = 4; j < 8; j++) r[3][j] *= s;
    // Row p is solved: it scales row p - 1 and clears column p from the rows above.
    for (int p = 3; p > 0; p--) {
        float pivot = 1.0f / r[p - 1][p - 1];
        float above = r[p - 1][p];
        for (int j = 4; j < 8; j++) r[p - 1][j] = pivot * (r[p - 1][j] - r[p][j] * above);
        for (int i = p - 2; i >= 0; i--) {
            float f = r[i][p];
            for (int j = 4; j < 8; j++) r[i][j] -= r[p][j] * f;
        }
    }
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) at(out, i, j) = r[i][4 + j];
    return true;
}

// out(r, c) = sign * (a*b - c*d) * scale for the cofactor of the 3x3 in the driver's order.
inline float cofactor(const float* m, int r0, int c0, int r1, int c1, int r2, int c2, int r3, int c3) {
    return at(m, r0, c0) * at(m, r1, c1) - at(m, r2, c2) * at(m, r3, c3);
}

// The translation column of an affine inverse from its 3x3 part: -(R^-1 t).
void inverseTranslation(float* out, const float* m) {
    for (int r = 0; r < 3; r++)
        at(out, r, 3) = -(at(m, 0, 3) * at(out, r, 0) + at(m, 1, 3) * at(out, r, 1) + at(m, 2, 3) * at(out, r, 2));
}

// An affine matrix by the adjugate of its 3x3 part; the determinant's six products are summed
// positives first, then negatives.
bool invertAffineGeneral(float* out, const float* m) {
    const float terms[6] = {
        at(m, 0, 0) * at(m, 1, 1) * at(m, 2, 2),  at(m, 1, 0) * at(m, 2, 1) * at(m, 0, 2),
        at(m, 2, 0) * at(m, 0, 1) * at(m, 1, 2),  -at(m, 2, 0) * at(m, 1, 1) * at(m, 0, 2),
        -at(m, 1, 0) * at(m, 0, 1) * at(m, 2, 2), -at(m, 0, 0) * at(m, 2, 1) * at(m, 1, 2),
    };
    float positive = 0.0f, negative = 0.0f;
    for (float term : terms) {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    float det = positive + negative;
    if (std::fabs(det) < 1e-25f) return false;
    det = 1.0f / det;
    at(out, 0, 0) = cofactor(m, 1, 1, 2, 2, 2, 1, 1, 2) * det;
    at(out, 0, 1) = -cofactor(m, 0, 1, 2, 2, 2, 1, 0, 2) * det;
    at(out, 0, 2) = cofactor(m, 0, 1, 1, 2, 1, 1, 0, 2) * det;
    at(out, 1, 0) = -cofactor(m, 1, 0, 2, 2, 2, 0, 1, 2) * det;
    at(out, 1, 1) = cofactor(m, 0, 0, 2, 2, 2, 0, 0, 2) * det;
    at(out, 1, 2) = -cofactor(m, 0, 0, 1, 2, 1, 0, 0, 2) * det;
    at(out, 2, 0) = cofactor(m, 1, 0, 2, 1, 2, 0, 1, 1) * det;
    at(out, 2, 1) = -cofactor(m, 0, 0, 2, 1, 2, 0, 0, 1) * det;
    at(out, 2, 2) = cofactor(m, 0, 0, 1, 1, 1, 0, 0, 1) * det;
    inverseTranslation(out, m);
    at(out, 3, 0) = at(out, 3, 1) = at(out, 3, 2) = 0.0f;
    at(out, 3, 3) = 1.0f;
    return true;
}

// An affine matrix whose columns are at right angles and of one length: the transpose, divided
// by the squared length when that is not 1.
bool invertAffineConformal(float* out, const float* m, const MatrixTraits& t) {
    float scale = 1.0f;
    if (t.uniformScale) {
        scale = at(m, 0, 0) * at(m, 0, 0) + at(m, 0, 1) * at(m, 0, 1) + at(m, 0, 2) * at(m, 0, 2);
        if (scale == 0.0f) return false;
        scale = 1.0f / scale;
    }
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) at(out, r, c) = t.uniformScale ? scale * at(m, c, r) : at(m, c, r);
    if (t.translation)
        inverseTranslation(out, m);
    else
        at(out, 0, 3) = at(out, 1, 3) = at(out, 2, 3) = 0.0f;
    at(out, 3, 0) = at(out, 3, 1) = at(out, 3, 2) = 0.0f;
    at(out, 3, 3) = 1.0f;
    return true;
}

// A scale along the axes (only x and y for the plane kind) and a translation.
bool invertAxisScale(float* out, const float* m, const MatrixTraits& t) {
    int axes = t.kind == KIND_PLANE_SCALE ? 2 : 3;
    for (int i = 0; i < axes; i++)
        if (at(m, i, i) == 0) return false;
    std::memcpy(out, identity, sizeof identity);
    for (int i = 0; i < axes; i++) at(out, i, i) = 1.0f / at(m, i, i);
    if (t.translation)
        for (int i = 0; i < axes; i++) at(out, i, 3) = -(at(m, i, 3) * at(out, i, i));
    return true;
}

bool invertLikeDriver(float* out, const float* m) {
    MatrixTraits t = analyse(m);
    switch (t.kind) {
    case KIND_IDENTITY: std::memcpy(out, identity, sizeof identity); return true;
    case KIND_AXIS_SCALE:
    case KIND_PLANE_SCALE: return invertAxisScale(out, m, t);
    case KIND_PLANE:
    case KIND_AFFINE: return t.general ? invertAffineGeneral(out, m) : invertAffineConformal(out, m, t);
    case KIND_GENERAL: break;
    }
    return invertGeneral(out, m);
}

}  // namespace

void es3Identity(float m[16]) { std::memcpy(m, identity, sizeof identity); }

void es3Multiply(float out[16], const float a[16], const float b[16]) {
    float product[16];
    multiplyFull(product, a, b);
    std::memcpy(out, product, sizeof product);
}

void es3Translate(float m[16], float x, float y, float z) {
    for (int r = 0; r < 4; r++) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void es3Scale(float m[16], float x, float y, float z) {
    for (int r = 0; r < 4; r++) {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void es3Rotate(float m[16], float angleDegrees, float x, float y, float z) {
    if (angleDegrees == 0.0f) return;
    // The angle goes to radians in double and to sinf/cosf in float.
    const float s = std::sin((float)(angleDegrees * pi / 180.0));
    const float c = std::cos((float)(angleDegrees * pi / 180.0));
    float r[16];
    std::memcpy(r, identity, sizeof identity);
    // About one axis: the plain 2D rotation, turned round for a negative axis; any length.
    int axis = -1;
    float direction = 0.0f;
    if (x == 0.0f && y == 0.0f && z != 0.0f) axis = 2, direction = z;
    if (x == 0.0f && y != 0.0f && z == 0.0f) axis = 1, direction = y;
    if (x != 0.0f && y == 0.0f && z == 0.0f) axis = 0, direction = x;
    if (axis >= 0) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;  // the plane turned: x-y about z, y-z about x, z-x about y
        at(r, u, u) = c;
        at(r, v, v) = c;
        at(r, u, v) = direction < 0.0f ? s : -s;
        at(r, v, u) = direction < 0.0f ? -s : s;
    } else {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length <= 1.0e-4f) return;
        x /= length;
        y /= length;
        z /= length;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, oneMinusC = 1.0f - c;
        at(r, 0, 0) = (oneMinusC * xx) + c;
        at(r, 0, 1) = (oneMinusC * xy) - zs;
        at(r, 0, 2) = (oneMinusC * zx) + ys;
        at(r, 1, 0) = (oneMinusC * xy) + zs;
        at(r, 1, 1) = (oneMinusC * yy) + c;
        at(r, 1, 2) = (oneMinusC * yz) - xs;
        at(r, 2, 0) = (oneMinusC * zx) - ys;
        at(r, 2, 1) = (oneMinusC * yz) + xs;
        at(r, 2, 2) = (oneMinusC * zz) + c;
    }
    multiplyAffineFactor(m, r);
}

void es3Ortho(float m[16], double left, double right, double bottom, double top, double zNear, double zFar) {
    // The planes arrive in float.
    const float l = (float)left, r = (float)right, b = (float)bottom, t = (float)top;
    const float n = (float)zNear, f = (float)zFar;
    if (l == r || b == t || n == f) return;
    float o[16] = {};
    at(o, 0, 0) = 2.0f / (r - l);
    at(o, 0, 3) = -(r + l) / (r - l);
    at(o, 1, 1) = 2.0f / (t - b);
    at(o, 1, 3) = -(t + b) / (t - b);
    at(o, 2, 2) = -2.0f / (f - n);
    at(o, 2, 3) = -(f + n) / (f - n);
    at(o, 3, 3) = 1.0f;
    multiplyAffineFactor(m, o);
}

void es3Ortho2D(float m[16], double left, double right, double bottom, double top) {
    es3Ortho(m, left, right, bottom, top, -1, 1);
}

void es3Perspective(float m[16], double fovy, double aspect, double zNear, double zFar) {
    // GLU works in double and hands the driver a double matrix, which it rounds to float.
    const double radians = fovy / 2 * pi / 180;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    if (depth == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = std::cos(radians) / sine;
    float p[16] = {};
    at(p, 0, 0) = (float)(cotangent / aspect);
    at(p, 1, 1) = (float)cotangent;
    at(p, 2, 2) = (float)(-(zFar + zNear) / depth);
    at(p, 2, 3) = (float)(-2 * zNear * zFar / depth);
    at(p, 3, 2) = -1.0f;
    multiplyGeneralFactor(m, p);
}

void es3LookAt(float m[16], double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
               double upX, double upY, double upZ) {
    // GLU builds the view in float from double differences, then translates by the eye in float.
    float forward[3] = {(float)(centerX - eyeX), (float)(centerY - eyeY), (float)(centerZ - eyeZ)};
    float up[3] = {(float)upX, (float)upY, (float)upZ};
    float side[3];
    normalizeLookAt(forward);
    crossLookAt(forward, up, side);
    normalizeLookAt(side);
    crossLookAt(side, forward, up);
    float v[16];
    std::memcpy(v, identity, sizeof identity);
    for (int c = 0; c < 3; c++) {
        at(v, 0, c) = side[c];
        at(v, 1, c) = up[c];
        at(v, 2, c) = -forward[c];
    }
    multiplyGeneralFactor(m, v);
    es3Translate(m, (float)-eyeX, (float)-eyeY, (float)-eyeZ);
}

bool es3Invert(float out[16], const float m[16]) {
    float inverse[16];
    if (!invertLikeDriver(inverse, m)) return false;
    std::memcpy(out, inverse, sizeof inverse);
    return true;
}

void es3NormalMatrix(float out[9], const float modelview[16]) {
    float inverse[16];
    if (!invertLikeDriver(inverse, modelview)) std::memcpy(inverse, identity, sizeof identity);
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++) out[c * 3 + r] = at(inverse, c, r);
}

void es3HalveImage(const unsigned char* src, int w, int h, unsigned char* dst) {
    const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    const int stride = w * 4;
    if (w == 1 && h == 1) {
        std::memcpy(dst, src, 4);
        return;
    }
    for (int y = 0; y < nh; y++)
        for (int x = 0; x < nw; x++)
            for (int k = 0; k < 4; k++) {
                unsigned char* d = dst + (y * nw + x) * 4 + k;
                if (w == 1) {  // a column: pairs down, truncated
                    *d = (unsigned char)((src[2 * y * stride + k] + src[(2 * y + 1) * stride + k]) / 2);
                } else if (h == 1) {  // a row: pairs across, truncated
                    *d = (unsigned char)((src[2 * x * 4 + k] + src[(2 * x + 1) * 4 + k]) / 2);
                } else {  // a 2x2 box, rounded to nearest
                    const unsigned char* p = src + 2 * y * stride + 2 * x * 4 + k;
                    *d = (unsigned char)((p[0] + p[4] + p[stride] + p[stride + 4] + 2) / 4);
                }
            }
}
