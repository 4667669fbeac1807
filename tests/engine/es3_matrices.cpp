// The es3 profile's matrix maths against the legacy driver and GLU on a real context: the same calls on
// the driver's modelview stack and through engine/es3/matrices, the driver's own inverse and normal
// matrix read back from a program, and each mipmap level gluBuild2DMipmaps uploads.
#include "engine/es3/matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/gl.h"
#include "engine/shader.h"
#include "engine/target.h"
#include "tests/support/gl_context.h"

namespace {

// Column by column, as GL stores matrices. It serves as the product expected of a matrix and its
// inverse, and as the driver's inverse of a singular matrix.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One call the engine makes on the current matrix, with its arguments.
enum Call { TRANSLATE, SCALE, ROTATE, ORTHO, ORTHO_2D, PERSPECTIVE, LOOK_AT };
// The arguments stand in the order the GL or GLU call takes them, for instance angle, x, y, z for
// ROTATE. Nine places fit LOOK_AT, the longest; shorter calls leave the rest at zero, unread.
struct Step {
    Call call;
    double a[9];
};

// Changes whichever matrix is current. Translation, scale and rotation are narrowed to float here
// exactly as in applyModule, so both sides start from the same rounded arguments; the GLU calls
// and glOrtho take the doubles as they are.
void applyDriver(const Step& s) {
    const double* a = s.a;
    switch (s.call) {
    case TRANSLATE: glTranslatef((float)a[0], (float)a[1], (float)a[2]); break;
    case SCALE: glScalef((float)a[0], (float)a[1], (float)a[2]); break;
    case ROTATE: glRotatef((float)a[0], (float)a[1], (float)a[2], (float)a[3]); break;
    case ORTHO: glOrtho(a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case ORTHO_2D: gluOrtho2D(a[0], a[1], a[2], a[3]); break;
    case PERSPECTIVE: gluPerspective(a[0], a[1], a[2], a[3]); break;
    case LOOK_AT: gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
    }
}

// The counterpart of applyDriver, case for case, working in place on m. A call added to one switch
// needs the same arguments and casts in the other, or the comparison measures the casts instead of
// the maths.
void applyModule(float m[16], const Step& s) {
    const double* a = s.a;
    switch (s.call) {
    case TRANSLATE: es3Translate(m, (float)a[0], (float)a[1], (float)a[2]); break;
    case SCALE: es3Scale(m, (float)a[0], (float)a[1], (float)a[2]); break;
    case ROTATE: es3Rotate(m, (float)a[0], (float)a[1], (float)a[2], (float)a[3]); break;
    case ORTHO: es3Ortho(m, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case ORTHO_2D: es3Ortho2D(m, a[0], a[1], a[2], a[3]); break;
    case PERSPECTIVE: es3Perspective(m, a[0], a[1], a[2], a[3]); break;
    case LOOK_AT: es3LookAt(m, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
    }
}

// The driver's modelview after the steps, from the identity.
void driverMatrix(const std::vector<Step>& steps, float out[16]) {
    glMatrixMode(GL_MODELVIEW);
    // The pushed copy keeps the caller's modelview intact; the result is read before the pop
    // discards it. The matrix mode stays GL_MODELVIEW afterwards.
    glPushMatrix();
    glLoadIdentity();
    for (const Step& s : steps) applyDriver(s);
    glGetFloatv(GL_MODELVIEW_MATRIX, out);
    glPopMatrix();
}

void moduleMatrix(const std::vector<Step>& steps, float out[16]) {
    // out has to start as the identity, since each step multiplies onto what is already there, the
    // first step included.
    es3Identity(out);
    for (const Step& s : steps) applyModule(out, s);
}

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The elements whose values differ, with their bits; empty when every value is the same. The module
// keeps no record of how a matrix was made, and the driver picks its short or full product from such
// a record, so the sign of a zero may differ: the values, measured against Mesa 22.3, never do.
std::string valueDifferences(const float* driver, const float* module, int n) {
    std::string out;
    // Negating an equality test, instead of using !=, is the same for numbers and NaN alike: a NaN
    // on either side is reported, while 0 and -0 pass as equal.
    for (int i = 0; i < n; i++)
        if (!(driver[i] == module[i])) {
            char line[120];
            std::snprintf(line, sizeof line, " [%d] driver %.9g (%08x) module %.9g (%08x)", i, driver[i],
                          (unsigned)bitsOf(driver[i]), module[i], (unsigned)bitsOf(module[i]));
            out += line;
        }
    return out;
}

// Elements whose bits differ, zeros' signs included.
std::string bitDifferences(const float* driver, const float* module, int n) {
    std::string out;
    // The reverse of valueDifferences in two cases: 0 against -0 (00000000 against 80000000) is
    // reported here, and two NaNs with the same bits are not.
    for (int i = 0; i < n; i++)
        if (bitsOf(driver[i]) != bitsOf(module[i])) {
            char line[120];
            std::snprintf(line, sizeof line, " [%d] driver %.9g (%08x) module %.9g (%08x)", i, driver[i],
                          (unsigned)bitsOf(driver[i]), module[i], (unsigned)bitsOf(module[i]));
            out += line;
        }
    return out;
}

void expectSameAsDriver(const std::vector<Step>& steps, const std::string& name) {
    float driver[16], module[16];
    driverMatrix(steps, driver);
    moduleMatrix(steps, module);
    EXPECT_EQ(valueDifferences(driver, module, 16), "") << name;
}

TEST(ES3Matrices, CallSequencesOfTheEngineGiveTheDriversMatrix) {
    testInitGL();
    const double aspect = 16.0 / 9.0;
    // Beside ordinary calls the table holds the degenerate ones: an axis too short to give a
    // direction, coinciding planes, an eye at the centre, an up vector along the view. There the
    // module has to do whatever the driver does, be it leaving the matrix alone. The float
    // arguments are a case of their own because 0.1f widened to double is 0.10000000149, not 0.1.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"identity", {}},
        {"translate", {{TRANSLATE, {1.5, -2.25, 3.1}}}},
        {"scale with a mirror", {{SCALE, {2, 0.5, -3}}}},
        {"rotate about x", {{ROTATE, {90, 1, 0, 0}}}},
        {"rotate about y", {{ROTATE, {-33, 0, 1, 0}}}},
        {"rotate about z", {{ROTATE, {180, 0, 0, 1}}}},
        {"rotate about -x", {{ROTATE, {17, -1, 0, 0}}}},
        {"rotate about -y, axis of length 2", {{ROTATE, {250, 0, -2, 0}}}},
        {"rotate about -z, axis of length 0.5", {{ROTATE, {75, 0, 0, -0.5}}}},
        {"rotate about an arbitrary axis", {{ROTATE, {37.5, 1, 2, 3}}}},
        {"rotate about a near-zero axis (no rotation)", {{ROTATE, {30, 1e-5, 1e-5, 0}}}},
        {"rotate by 0 about an arbitrary axis", {{ROTATE, {0, 1, 2, 3}}}},
        {"translate rotate scale", {{TRANSLATE, {0, 1, -5}}, {ROTATE, {45, 0, 1, 0}}, {SCALE, {2, 2, 2}}}},
        {"two axis rotations", {{ROTATE, {180, 1, 0, 0}}, {ROTATE, {90, 0, 0, 1}}}},
        {"model placement", {{TRANSLATE, {0.3, -0.2, 4}}, {ROTATE, {90, 1, 0, 0}}, {SCALE, {0.1, 0.1, 0.1}}}},
        {"arbitrary axes chained",
         {{ROTATE, {12.5, 0.3, 0.9, -0.1}}, {TRANSLATE, {0, 0.5, 0}}, {ROTATE, {-40, 0.7, 0, 0.7}}}},
        {"ortho of the full-screen pass", {{ORTHO, {-1, 1, -1, 1, 1, -1}}}},
        {"ortho of screen text", {{ORTHO, {0, 1280, 720, 0, -1, 1}}}},
        {"ortho with coinciding planes (no change)", {{TRANSLATE, {1, 2, 3}}, {ORTHO, {1, 1, -1, 1, -1, 1}}}},
        {"gluOrtho2D", {{ORTHO_2D, {-1, 1, -1, 1}}}},
        {"gluOrtho2D, uneven", {{ORTHO_2D, {0.1, 1919.7, -3.3, 1079.9}}}},
        {"perspective 90, near 0.1, far 1000", {{PERSPECTIVE, {90, aspect, 0.1, 1000}}}},
        {"perspective 90, near 1, far 10000", {{PERSPECTIVE, {90, aspect, 1, 10000}}}},
        {"perspective 90, near 0.1, far 10000", {{PERSPECTIVE, {90, aspect, 0.1, 10000}}}},
        {"perspective from float arguments", {{PERSPECTIVE, {90.0f, 16.0f / 9.0f, 0.1f, 1000.0f}}}},
        {"perspective with near == far (no change)", {{PERSPECTIVE, {90, aspect, 5, 5}}}},
        {"projection: offset, perspective, roll",
         {{TRANSLATE, {0.1, -0.05, 0}}, {PERSPECTIVE, {90, aspect, 1, 10000}}, {ROTATE, {-7.5, 0, 0, 1}}}},
        {"look at the origin", {{LOOK_AT, {0, 0, 5, 0, 0, 0, 0, 1, 0}}}},
        {"look from an orbit", {{LOOK_AT, {8.09016991, 0, 5.87785244, 0, 0, 0, 0, 1, 0}}}},
        {"look obliquely", {{LOOK_AT, {3.7, 2.2, -8.1, 0.5, -0.25, 1.5, 0, 1, 0}}}},
        {"look from far away", {{LOOK_AT, {1234.5, 567.25, -890.125, 0, 0, 0, 0, 1, 0}}}},
        {"up vector not of unit length", {{LOOK_AT, {1, 2, 3, 0, 0, 0, 0.3, 5, -0.2}}}},
        {"up vector upside down", {{LOOK_AT, {0, 0, -5, 0, 0, 0, 0, -1, 0}}}},
        {"looking straight down the up vector", {{LOOK_AT, {0, 10, 0, 0, 0, 0, 0, 1, 0}}}},
        {"up vector along the view", {{LOOK_AT, {1, 1, 1, 2, 2, 2, 1, 1, 1}}}},
        {"up vector nearly along the view", {{LOOK_AT, {0, 10, 0, 0, 0, 0, 1e-7, 1, 0}}}},
        {"up vector zero", {{LOOK_AT, {1, 2, 3, 0, 0, 0, 0, 0, 0}}}},
        {"eye at the centre", {{LOOK_AT, {1, 2, 3, 1, 2, 3, 0, 1, 0}}}},
        {"camera, then a model",
         {{LOOK_AT, {3.7, 2.2, -8.1, 0, 0, 0, 0, 1, 0}},
          {TRANSLATE, {1, 0, 0}},
          {ROTATE, {33, 0, 1, 0}},
          {SCALE, {0.5, 0.5, 0.5}},
          {ROTATE, {12, 1, 1, 0}}}},
    };
    for (const Case& c : cases) expectSameAsDriver(c.steps, c.name);
    glGetError();  // the coinciding planes' GL_INVALID_VALUE
}

// sinf and cosf of the angle turned to radians in double: a float product, or sin in double, differs in
// the last bit for most angles, so a few thousand angles about each kind of axis pin it down.
TEST(ES3Matrices, RotationMatchesTheDriverAtEveryAngle) {
    testInitGL();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angles(-720.0f, 720.0f);
    const float axes[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 2, 3}};
    // The limit is tested between angles only, so all four axes of an angle are finished first; at
    // most 4 + 4 = 8 mismatches are reported before the loop ends.
    int mismatches = 0;
    for (int i = 0; i < 4000 && mismatches < 5; i++) {
        // The first eight angles are 45, 90 and so on up to 360, where sine and cosine reach or
        // nearly reach 0 and 1; the rest are drawn at random between -720 and 720.
        const float angle = i < 8 ? 45.0f * (float)(i + 1) : angles(random);
        for (const float* axis : axes) {
            float driver[16], module[16];
            // A float survives the trip into Step's doubles and back unchanged, so both sides see
            // exactly this angle.
            const std::vector<Step> steps = {{ROTATE, {angle, axis[0], axis[1], axis[2]}}};
            driverMatrix(steps, driver);
            moduleMatrix(steps, module);
            // From the identity the driver's short and full products give the same bits: compare bits.
            std::string differences = bitDifferences(driver, module, 16);
            if (!differences.empty()) mismatches++;
            EXPECT_EQ(differences, "") << "angle " << angle << " axis " << axis[0] << " " << axis[1] << " " << axis[2];
        }
    }
}

TEST(ES3Matrices, RandomSequencesGiveTheDriversMatrix) {
    testInitGL();
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto pick = [&random](int n) { return (int)(random() % (unsigned)n); };
    // Mixes exact values such as 0, 1, -1 and quarter turns with random ones, so that sequences
    // pass through the driver's special cases as well as its general product.
    auto randomStep = [&](Call call) {
        Step s{call, {}};
        switch (call) {
        case TRANSLATE:
            for (int i = 0; i < 3; i++) s.a[i] = pick(4) ? unit(random) * 100 : 0;
            break;
        case SCALE:
            for (int i = 0; i < 3; i++) s.a[i] = pick(5) ? unit(random) * 4 : (pick(2) ? 1 : -1);
            break;
        case ROTATE:
            // One time in three a multiple of 90 from -360 to 360, as pick(9) - 4 runs from -4 to
            // 4.
            s.a[0] = pick(3) ? unit(random) * 360 : 90 * (pick(9) - 4);
            for (int i = 1; i < 4; i++) {
                int k = pick(4);
                s.a[i] = k == 0 ? 0.0 : k == 1 ? unit(random) * 3 : k == 2 ? 1.0 : -1.0;
            }
            break;
        case ORTHO:
            for (int i = 0; i < 6; i++) s.a[i] = unit(random) * 1000;
            break;
        case ORTHO_2D:
            for (int i = 0; i < 4; i++) s.a[i] = unit(random) * 2000;
            break;
        case PERSPECTIVE:
            // The ranges keep the view valid: an angle from 10 to 170 degrees, an aspect from 0.5
            // to 2.5, a near plane from 0.05 to 10.05 and a far plane from 1000 up, so near and
            // far cannot meet.
            s.a[0] = pick(2) ? 90 : 10 + (unit(random) + 1) * 80;
            s.a[1] = pick(2) ? 16.0 / 9.0 : 1.5 + unit(random);
            s.a[2] = pick(2) ? (pick(2) ? 0.1 : 1.0) : (unit(random) + 1.01) * 5;
            s.a[3] = pick(2) ? (pick(2) ? 1000 : 10000) : 1000 + (unit(random) + 1) * 4500;
            break;
        case LOOK_AT:
            for (int i = 0; i < 6; i++) s.a[i] = unit(random) * (pick(2) ? 10 : 1000);
            // Each part of the up vector is either that of (0, 1, 0) or random, chosen on its own,
            // so the plain upright vector comes up about once in eight.
            for (int i = 6; i < 9; i++) s.a[i] = pick(2) ? (i == 7 ? 1 : 0) : unit(random);
            break;
        }
        return s;
    };
    for (int t = 0; t < 1000; t++) {
        std::vector<Step> steps;
        int length = 1 + pick(8);
        // LOOK_AT is the last enumerator, so LOOK_AT + 1 counts the calls; an enumerator added
        // behind it would not be drawn until this changes.
        for (int i = 0; i < length; i++) steps.push_back(randomStep((Call)pick(LOOK_AT + 1)));
        expectSameAsDriver(steps, "sequence " + std::to_string(t));
        if (HasFailure()) break;
    }
}

TEST(ES3Matrices, MultiplyIsTheDriversProductAlsoInPlace) {
    testInitGL();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-10, 10);
    for (int t = 0; t < 100; t++) {
        float a[16], b[16], driver[16];
        for (int i = 0; i < 16; i++) a[i] = value(random), b[i] = value(random);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(a);
        // glMultMatrixf multiplies onto the right of the loaded matrix, giving a * b, the order
        // es3Multiply takes its operands in.
        glMultMatrixf(b);
        glGetFloatv(GL_MODELVIEW_MATRIX, driver);
        glPopMatrix();
        // intoA and intoB use the output as the left and as the right operand. A multiply that
        // stored elements while still reading its operands would pass for product and fail on
        // these two.
        float product[16], intoA[16], intoB[16];
        es3Multiply(product, a, b);
        std::memcpy(intoA, a, sizeof a);
        es3Multiply(intoA, intoA, b);
        std::memcpy(intoB, b, sizeof b);
        es3Multiply(intoB, a, intoB);
        ASSERT_EQ(bitDifferences(driver, product, 16), "") << t;
        ASSERT_EQ(bitDifferences(driver, intoA, 16), "") << t;
        ASSERT_EQ(bitDifferences(driver, intoB, 16), "") << t;
    }
}

// The driver's inverse of a modelview loaded afresh, and its normal matrix, as programs see them: each
// column of gl_ModelViewMatrixInverse and gl_NormalMatrix written, uninterpolated, to a texel of a
// float target.
struct DriverInverse {
    float inverse[16];
    float normal[9];
};

// Draws seven points into a target eight texels wide, point i carrying column i: 0 to 3 are the
// inverse, 4 to 6 the normal matrix. The x written to gl_Position hits the texel's centre, for i =
// 6 at 6.5 / 4 - 1 = 0.625, which is 6.5 in window coordinates.
DriverInverse readDriverInverse(const float modelview[16]) {
    static const char* vertex =
        "#version 130\n"
        "flat out vec4 column;\n"
        "void main() {\n"
        "    float i = gl_Vertex.x;\n"
        "    mat4 inverse = gl_ModelViewMatrixInverse;\n"
        "    mat3 normal = gl_NormalMatrix;\n"
        "    if (i < 0.5) column = inverse[0];\n"
        "    else if (i < 1.5) column = inverse[1];\n"
        "    else if (i < 2.5) column = inverse[2];\n"
        "    else if (i < 3.5) column = inverse[3];\n"
        "    else if (i < 4.5) column = vec4(normal[0], 0.0);\n"
        "    else if (i < 5.5) column = vec4(normal[1], 0.0);\n"
        "    else column = vec4(normal[2], 0.0);\n"
        "    gl_Position = vec4((i + 0.5) / 4.0 - 1.0, 0.0, 0.0, 1.0);\n"
        "}\n";
    static const char* fragment =
        "#version 130\n"
        "flat in vec4 column;\n"
        "void main() { gl_FragColor = column; }\n";
    // Program and target are made on the first call, which needs a current context, and kept for
    // the later ones.
    static GLhandleARB program = vornLinkShader("inverse", vertex, fragment, "");
    // Full 32-bit floats, since the caller compares bits; a half float target would round them.
    static RenderTarget* target = vornCreateTargetFormat(8, 1, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();  // so the driver sorts the loaded matrix by its elements, as es3Invert does
    glLoadMatrixf(modelview);
    vornPushTarget(target);
    // The columns are data, not colours: blending, the alpha test or the depth test could change
    // or drop a point, notably the normal columns, whose alpha is 0. The attribute stack gives the
    // caller's switches back.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glUseProgramObjectARB(program);
    glBegin(GL_POINTS);
    for (int i = 0; i < 7; i++) glVertex2f((float)i, 0.0f);
    glEnd();
    glUseProgramObjectARB(0);
    glPopAttrib();
    vornPopTarget();
    glPopMatrix();
    std::vector<float> texels = testReadTexels(target);
    DriverInverse d;
    std::memcpy(d.inverse, texels.data(), sizeof d.inverse);
    // Texels are four floats each and the last one of a normal column is padding: c = 1, r = 2
    // fills normal[5] from texels[22].
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++) d.normal[c * 3 + r] = texels[(4 + c) * 4 + r];
    return d;
}

TEST(ES3Matrices, InverseAndNormalMatrixAreTheDriversOwn) {
    testInitGL();
    ReportCapture capture;
    // Since the inverse sorts matrices by their elements, the cases vary the structure: uniform
    // and uneven scale, no rotation, rotation in one plane, perspective.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } invertible[] = {
        {"identity", {}},
        {"rotation, scale, translation", {{TRANSLATE, {0.5, -1, -6}}, {ROTATE, {40, 1, 2, 3}}, {SCALE, {1.5, 0.5, 2}}}},
        {"rotation, uniform scale, translation",
         {{TRANSLATE, {0.5, -1, -6}}, {ROTATE, {40, 1, 2, 3}}, {SCALE, {1.5, 1.5, 1.5}}}},
        {"camera and model", {{LOOK_AT, {3.7, 2.2, -8.1, 0, 0, 0, 0, 1, 0}}, {ROTATE, {33, 0, 1, 0}}}},
        {"scale and translation", {{SCALE, {2, 3, 4}}, {TRANSLATE, {1, 2, 3}}}},
        {"rotation in the screen plane", {{ROTATE, {30, 0, 0, 1}}, {TRANSLATE, {1, 2, 0}}}},
        {"perspective", {{PERSPECTIVE, {90, 16.0 / 9.0, 0.1, 1000}}}},
    };
    for (const Case& c : invertible) {
        float m[16], inverse[16], normal[9];
        moduleMatrix(c.steps, m);
        ASSERT_TRUE(es3Invert(inverse, m)) << c.name;
        es3NormalMatrix(normal, m);
        // The driver gets the module's own m, so a difference here comes from the inversion and
        // not from how the matrix was built.
        DriverInverse driver = readDriverInverse(m);
        EXPECT_EQ(bitDifferences(driver.inverse, inverse, 16), "") << c.name;
        EXPECT_EQ(bitDifferences(driver.normal, normal, 9), "") << c.name;
        float product[16];
        // Two equal inverses could still both be off, so the product with m is checked against the
        // identity as well.
        es3Multiply(product, m, inverse);
        for (int i = 0; i < 16; i++) EXPECT_NEAR(product[i], kIdentity[i], 1e-5) << c.name << " element " << i;
    }

    // Singular: no inverse, out untouched; the driver falls back to the identity, and so does the normal matrix.
    float flattened[16];
    moduleMatrix({{ROTATE, {30, 1, 1, 0}}, {SCALE, {1, 1, 0}}}, flattened);
    const float dependentRows[16] = {1, 2, 0, 1, 2, 4, 1, 0, 3, 6, 0, 0, 4, 8, 1, 1};  // row 1 = 2 x row 0
    for (const float* m : {(const float*)flattened, dependentRows}) {
        float inverse[16], normal[9];
        // -7 serves as a marker: a partial write to the output before the matrix is found singular
        // would show.
        std::fill(inverse, inverse + 16, -7.0f);
        EXPECT_FALSE(es3Invert(inverse, m));
        for (float f : inverse) EXPECT_EQ(f, -7.0f);
        es3NormalMatrix(normal, m);
        DriverInverse driver = readDriverInverse(m);
        EXPECT_EQ(bitDifferences(driver.inverse, kIdentity, 16), "");
        EXPECT_EQ(bitDifferences(driver.normal, normal, 9), "");
        EXPECT_EQ(normal[0], 1.0f);
        EXPECT_EQ(normal[4], 1.0f);
        EXPECT_EQ(normal[8], 1.0f);
    }
    EXPECT_TRUE(capture.reports.empty()) << capture.last();
}

// Each level gluBuild2DMipmaps uploads against es3HalveImage applied level by level: the 2x2 box with
// rounding, then pairs (truncated) once a side is 1. Bytes that make halves and quarters land on .5 and
// on .25/.75, and 255s for the largest sums.
TEST(ES3Matrices, HalvingMatchesGluBuild2DMipmapsLevelByLevel) {
    testInitGL();
    // 8x2 goes 4x1, 2x1, 1x1 and so ends in horizontal pairs, 2x8 in vertical ones, 4x4 uses the
    // box alone. All sides are powers of two, as gluBuild2DMipmaps would rescale any other image
    // before halving it.
    const int sizes[][2] = {{8, 2}, {2, 8}, {4, 4}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<unsigned char> image((size_t)w * h * 4);
        for (size_t i = 0; i < image.size(); i++) image[i] = (unsigned char)((i * 37 + 11) % 256);
        std::fill(image.begin(), image.begin() + 8, 255);
        GLuint texture;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.data()), 0);
        // Starts from level 0 and feeds each result into the next step, so a rounding error in one
        // level would carry into the smaller ones.
        std::vector<unsigned char> level = image;
        int lw = w, lh = h;
        for (int n = 1; lw > 1 || lh > 1; n++) {
            // A side already at 1 stays there while the other goes on halving.
            const int nw = lw > 1 ? lw / 2 : 1, nh = lh > 1 ? lh / 2 : 1;
            std::vector<unsigned char> next((size_t)nw * nh * 4);
            es3HalveImage(level.data(), lw, lh, next.data());
            GLint gw = 0, gh = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &gw);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &gh);
            EXPECT_EQ(gw, nw) << w << "x" << h << " level " << n;
            EXPECT_EQ(gh, nh) << w << "x" << h << " level " << n;
            std::vector<unsigned char> driver(next.size());
            glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            EXPECT_EQ(driver, next) << w << "x" << h << " level " << n;
            level = next;
            lw = nw;
            lh = nh;
        }
        glPopClientAttrib();
        glDeleteTextures(1, &texture);
    }
}

}  // namespace
