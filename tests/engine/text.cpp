// Screen text on a real Mesa context: each glyph's bits drawn in its cell and nowhere else at
// several scales, the measures against the drawn ink, the panel behind the text, and drawing
// from a foreign render state that is left as it was found.
#include "engine/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/state.h"
#include "engine/target.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int W = 128, H = 96;  // the target drawn into

struct Rgb {
    int r, g, b;
};
const float backgroundColor[4] = {0.2f, 0.4f, 0.6f, 1};
const Rgb background = {51, 102, 153};

// The glyph bits of c (5x9, row by row) as '#' and '.'.
std::string glyphBits(char c) {
    std::string bits;
    for (int row = 0; row < VORN_GLYPH_HEIGHT; row++)
        for (int col = 0; col < VORN_GLYPH_WIDTH; col++) bits += vornGlyphPixel(c, col, row) ? '#' : '.';
    return bits;
}

// Which pixels (top-down, W x H) the text inks when drawn at (x, y): every set bit of every
// glyph as a scale x scale block in its cell, bytes outside 32..126 as '?'.
std::vector<char> inkOf(int x, int y, const std::string& text, int scale) {
    std::vector<char> ink(W * H, 0);
    int line = 0, column = 0;
    for (char c : text) {
        if (c == '\n') {
            line++;
            column = 0;
            continue;
        }
        unsigned char u = (unsigned char)c;
        char shown = u >= 32 && u <= 126 ? c : '?';
        int left = x + column * VORN_CELL_WIDTH * scale, top = y + line * VORN_CELL_HEIGHT * scale;
        for (int row = 0; row < VORN_GLYPH_HEIGHT; row++)
            for (int col = 0; col < VORN_GLYPH_WIDTH; col++)
                if (vornGlyphPixel(shown, col, row))
                    for (int dy = 0; dy < scale; dy++)
                        for (int dx = 0; dx < scale; dx++)
                            ink[(top + row * scale + dy) * W + left + col * scale + dx] = 1;
        column++;
    }
    return ink;
}

int inkCount(const std::vector<char>& ink) {
    int n = 0;
    for (char i : ink) n += i;
    return n;
}

// Every pixel of the target against want(x, y), x and y from the top-left; one failure names
// how many differ by more than 1 and the first of them.
template <typename Want>
void expectFrame(Want want) {
    std::vector<unsigned char> frame(W * H * 4, 0);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int wrong = 0;
    std::string first;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const unsigned char* p = &frame[((H - 1 - y) * W + x) * 4];
            Rgb w = want(x, y);
            if (std::abs(p[0] - w.r) > 1 || std::abs(p[1] - w.g) > 1 || std::abs(p[2] - w.b) > 1) {
                if (!wrong++)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(p[0]) + " " +
                            std::to_string(p[1]) + " " + std::to_string(p[2]) + ", not " + std::to_string(w.r) + " " +
                            std::to_string(w.g) + " " + std::to_string(w.b);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels wrong; the first at " << first;
}

void expectInkOnBackground(const std::vector<char>& ink, Rgb color) {
    expectFrame([&](int x, int y) { return ink[y * W + x] ? color : background; });
}

// The text at (x, y) on its panel: ink, the panel's rectangle behind it, the rest untouched.
void expectTextOnPanel(int x, int y, const char* text, int scale, Rgb ink, Rgb behind, Rgb outside) {
    const int margin = VORN_PANEL_MARGIN * scale;
    const int left = x - margin, top = y - margin;
    const int right = x + (int)vornTextWidth(text, scale) - scale + margin;
    const int bottom = y + (int)vornTextHeight(text, scale) - scale + margin;
    std::vector<char> inked = inkOf(x, y, text, scale);
    expectFrame([&](int px, int py) {
        if (inked[py * W + px]) return ink;
        return px >= left && px < right && py >= top && py < bottom ? behind : outside;
    });
}

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testInitGL(); }
    void SetUp() override {
        static RenderTarget* shared = vornCreateTarget(W, H, VORN_NOMIPMAP);
        vornPushTarget(shared);
        clear(backgroundColor);
    }
    void TearDown() override { vornPopTarget(); }
    static void clear(const float color[4]) {
        vornResetState(nullptr);
        glClearColor(color[0], color[1], color[2], color[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }
};

TEST(TextFont, EveryGlyphButSpaceHasInkNoTwoAlikeAndOtherBytesShowQuestionMark) {
    EXPECT_EQ(glyphBits(' ').find('#'), std::string::npos);
    std::set<std::string> seen;
    for (int c = 33; c <= 126; c++) {
        std::string bits = glyphBits((char)c);
        EXPECT_NE(bits.find('#'), std::string::npos) << "'" << (char)c << "' has no ink";
        EXPECT_TRUE(seen.insert(bits).second) << "'" << (char)c << "' repeats an earlier glyph";
    }
    for (char c : {'\0', '\t', '\n', '\x1f', '\x7f', '\x80', '\xff'}) EXPECT_EQ(glyphBits(c), glyphBits('?')) << (int)c;
    EXPECT_EQ(vornGlyphPixel('H', -1, 0) + vornGlyphPixel('H', VORN_GLYPH_WIDTH, 0) + vornGlyphPixel('g', 0, 9), 0);
}

TEST_F(TextTest, DrawsEachGlyphsBitsInItsCellAndNothingElse) {
    std::string printable;
    for (int c = 32; c <= 126; c++) printable += std::string(c > 32 && (c - 32) % 16 == 0 ? "\n" : "") + (char)c;
    struct Case {
        const char* what;
        std::string text;
        float x, y;     // as given
        int left, top;  // where the text must land
        int scale;
        float color[4];
        Rgb expected;
    } cases[] = {
        {"every printable character at scale 1", printable, 1, 2, 1, 2, 1, {1, 0.8f, 0, 1}, {255, 204, 0}},
        {"scale 2, origin rounded, '?'", "Hg\n\x01\x7f\xe9~", 4.6f, 2.4f, 5, 2, 2, {0, 1, 0.2f, 1}, {0, 255, 51}},
        {"scale 3 at the corner", "j@", 0, 0, 0, 0, 3, {1, 1, 1, 1}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear(backgroundColor);
        vornDrawText(c.x, c.y, c.text.c_str(), (float)c.scale, c.color);
        std::vector<char> ink = inkOf(c.left, c.top, c.text, c.scale);
        ASSERT_GT(inkCount(ink), 0);
        expectInkOnBackground(ink, c.expected);
    }
}

TEST_F(TextTest, MeasuresAreTheCellsTheInkFills) {
    const float white[4] = {1, 1, 1, 1};
    const int x = 3, y = 4;
    // Texts with ink start with 'H' (top-left bit set), end the widest line with a glyph
    // using column 4 and the last line with 'g' (row 8): the ink spans every cell but the
    // trailing blank column and row.
    struct Case {
        const char* text;
        int chars, lines;
    } cases[] = {{"", 0, 1}, {"\n", 0, 2}, {"Hg", 2, 1}, {"H\nlonger H\n\nHg", 8, 4}};
    for (int scale : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " at scale " + std::to_string(scale));
            float width = vornTextWidth(c.text, (float)scale), height = vornTextHeight(c.text, (float)scale);
            EXPECT_EQ(width, c.chars * VORN_CELL_WIDTH * scale);
            EXPECT_EQ(height, c.lines * VORN_CELL_HEIGHT * scale);
            clear(backgroundColor);
            vornDrawText(x, y, c.text, (float)scale, white);
            std::vector<char> ink = inkOf(x, y, c.text, scale);
            expectInkOnBackground(ink, {255, 255, 255});
            if (!c.chars) continue;
            int left = W, right = -1, top = H, bottom = -1;
            for (int py = 0; py < H; py++)
                for (int px = 0; px < W; px++)
                    if (ink[py * W + px]) {
                        left = std::min(left, px), right = std::max(right, px);
                        top = std::min(top, py), bottom = std::max(bottom, py);
                    }
            EXPECT_EQ(left, x);
            EXPECT_EQ(top, y);
            EXPECT_EQ(right + 1, x + (int)width - scale);
            EXPECT_EQ(bottom + 1, y + (int)height - scale);
        }
    }
}

TEST_F(TextTest, PanelDarkensTheRectangleBehindTheTextAndNothingElse) {
    const float grey[4] = {0.8f, 0.8f, 0.8f, 1}, white[4] = {1, 1, 1, 1}, halfBlack[4] = {0, 0, 0, 0.5f};
    const int x = 10, y = 12, scale = 2;
    const char* text = "Hi\ng";
    clear(grey);
    vornDrawTextPanel(x, y, text, scale, white, halfBlack);
    expectTextOnPanel(x, y, text, scale, {255, 255, 255}, {102, 102, 102}, {204, 204, 204});

    clear(grey);
    vornDrawTextPanel(x, y, "\n", scale, white, halfBlack);
    expectFrame([](int, int) { return Rgb{204, 204, 204}; });
}

// The state a caller might have when drawing text, read back by name.
std::map<std::string, std::vector<float>> readState() {
    std::map<std::string, std::vector<float>> state;
    auto floats = [&](const std::string& what, GLenum name, int count) {
        float v[16];
        glGetFloatv(name, v);
        state[what].assign(v, v + count);
    };
    const std::pair<const char*, GLenum> caps[] = {{"blend", GL_BLEND},          {"depth test", GL_DEPTH_TEST},
                                                   {"cull", GL_CULL_FACE},       {"alpha test", GL_ALPHA_TEST},
                                                   {"scissor", GL_SCISSOR_TEST}, {"lighting", GL_LIGHTING}};
    for (const auto& [what, cap] : caps) state[what] = {(float)glIsEnabled(cap)};
    const std::pair<const char*, GLenum> ones[] = {
        {"blend src", GL_BLEND_SRC},      {"blend dst", GL_BLEND_DST},           {"alpha func", GL_ALPHA_TEST_FUNC},
        {"alpha ref", GL_ALPHA_TEST_REF}, {"depth func", GL_DEPTH_FUNC},         {"depth mask", GL_DEPTH_WRITEMASK},
        {"matrix mode", GL_MATRIX_MODE},  {"active unit", GL_ACTIVE_TEXTURE_ARB}};
    for (const auto& [what, name] : ones) floats(what, name, 1);
    floats("colour", GL_CURRENT_COLOR, 4);
    floats("viewport", GL_VIEWPORT, 4);
    floats("projection", GL_PROJECTION_MATRIX, 16);
    floats("modelview", GL_MODELVIEW_MATRIX, 16);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    for (int unit = 0; unit < 2; unit++) {
        std::string u = "unit " + std::to_string(unit) + " ";
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        state[u + "2D"] = {(float)glIsEnabled(GL_TEXTURE_2D)};
        floats(u + "binding", GL_TEXTURE_BINDING_2D, 1);
        floats(u + "matrix", GL_TEXTURE_MATRIX, 16);
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        state[u + "env mode"] = {(float)mode};
    }
    glActiveTextureARB(active);
    return state;
}

TEST_F(TextTest, DrawsFromAForeignStateAndLeavesItAsFound) {
    // The fixture's own state, back for the next test (one push: see engine/text.cpp).
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum matrices : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrices);
        glPushMatrix();
    }
    GLuint textures[2];
    glGenTextures(2, textures);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glAlphaFunc(GL_LESS, 0.25f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glViewport(1, 2, 30, 40);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5, 6, 7);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_TEXTURE);
    glScalef(2, 3, 4);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 3, 0, 2, -5, 5);
    auto before = readState();

    const float red[4] = {1, 0, 0, 1}, halfBlack[4] = {0, 0, 0, 0.5f};
    vornDrawTextPanel(6, 5, "Ok?\ng", 2, red, halfBlack);
    auto after = readState();
    for (const auto& [what, values] : before) EXPECT_EQ(after[what], values) << what;

    // None of the state set above (culling both faces, a depth test that never passes, a
    // multiplying blend, unit 1's texture, the viewport, the matrices) showed in the drawing.
    expectTextOnPanel(6, 5, "Ok?\ng", 2, {255, 0, 0}, {26, 51, 77}, background);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    for (GLenum matrices : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrices);
        glPopMatrix();
    }
    glPopAttrib();
    glDeleteTextures(2, textures);
}

}  // namespace
