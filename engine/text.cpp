#include "engine/text.h"

#include <cmath>
#include <cstdint>

#include "engine/gl.h"
#include "engine/profile.h"
#include "engine/state.h"
#include "engine/target.h"
#include "engine/texture.h"

enum {
    FIRST_CHAR = 32,
    LAST_CHAR = 126,
    GLYPHS = LAST_CHAR - FIRST_CHAR + 1,
    ROW_GLYPHS = 16,                                  // glyphs in a block of the sheet, and in a row of the atlas
    BLOCKS = (GLYPHS + ROW_GLYPHS - 1) / ROW_GLYPHS,  // 6
    ATLAS_WIDTH = 128,                                // 16 cells of 6 texels, to a power of two
    ATLAS_HEIGHT = 64,                                // 6 rows of 10
};

// The font as it looks: blocks of 16 glyphs from character 32 on, side by side with a space
// between, one string per glyph row, '#' for ink and '.' for blank. Capitals and digits stand
// on rows 0-6, the x-height is rows 2-6, descenders use rows 7-8; zero is slashed so it never
// reads as O.
static constexpr const char* sheet[] = {
    // 32..47:   ! " # $ % & ' ( ) * + , - . /
    "..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... ....#",
    "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#",
    "..... ..#.. .#.#. ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.",
    "..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. ##### ..... ##### ..... ..#..",
    "..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ..... ..... .#...",
    "..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#.. .##.. ..... .##.. #....",
    "..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... ..... .##.. ..... .##.. #....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .#... ..... ..... .....",
    // 48..63: 0 1 2 3 4 5 6 7 8 9 : ; < = > ?
    ".###. ..#.. .###. ##### ...#. ##### ..##. ##### .###. .###. ..... ..... ...#. ..... .#... .###.",
    "#...# .##.. #...# ...#. ..##. #.... .#... ....# #...# #...# .##.. .##.. ..#.. ..... ..#.. #...#",
    "#..## #.#.. ....# ..#.. .#.#. ####. #.... ...#. #...# #...# .##.. .##.. .#... ##### ...#. ....#",
    "#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#.. .###. .#### ..... ..... #.... ..... ....# ...#.",
    "##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# .##.. .##.. .#... ##### ...#. ..#..",
    "#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. .##.. .##.. ..#.. ..... ..#.. .....",
    ".###. ##### ##### .###. ...#. .###. .###. .#... .###. .##.. ..... ..#.. ...#. ..... .#... ..#..",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .#... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 64..79: @ A B C D E F G H I J K L M N O
    ".###. .###. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.",
    "#...# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#",
    "#.### #...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#",
    "#.#.# ##### ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#",
    "#.### #...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#",
    "#.... #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#",
    ".###. #...# ####. .###. ###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 80..95: P Q R S T U V W X Y Z [ \ ] ^ _
    "####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###. #.... .###. ..#.. .....",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#... #.... ...#. .#.#. .....",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#. .#... .#... ...#. #...# .....",
    "####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#.. .#... ..#.. ...#. ..... .....",
    "#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#... ...#. ...#. ..... .....",
    "#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#... ....# ...#. ..... .....",
    "#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###. ....# .###. ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... #####",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 96..111: ` a b c d e f g h i j k l m n o
    ".#... ..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. ..... ..... .....",
    "..#.. ..... #.... ..... ....# ..... .#..# ..... #.... ..... ..... #.... ..#.. ..... ..... .....",
    "...#. .###. ####. .###. .#### .###. .#... .#### #.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.",
    "..... ....# #...# #.... #...# #...# ###.. #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#",
    "..... .#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#",
    "..... #...# #...# #...# #...# #.... .#... #...# #...# ..#.. ...#. #.#.. ..#.. #.#.# #...# #...#",
    "..... .#### ####. .###. .#### .###. .#... .#### #...# .###. ...#. #..#. .###. #.#.# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... ....# ..... ..... #..#. ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... ..... ..... .....",
    // 112..126: p q r s t u v w x y z { | } ~
    "..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..##. ..#.. .##.. .....",
    "..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... .#... ..#.. ...#. .....",
    "####. .#### #.##. .#### ####. #...# #...# #...# #...# #...# ##### .#... ..#.. ...#. .#...",
    "#...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#. #.... ..#.. ....# #.#.#",
    "#...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#.. .#... ..#.. ...#. ...#.",
    "#...# #...# #.... ....# .#..# #..## .#.#. #.#.# .#.#. #...# .#... .#... ..#.. ...#. .....",
    "####. .#### #.... ####. ..##. .##.# ..#.. .#.#. #...# .#### ##### ..##. ..#.. .##.. .....",
    "#.... ....# ..... ..... ..... ..... ..... ..... ..... ....# ..... ..... ..#.. ..... .....",
    "#.... ....# ..... ..... ..... ..... ..... ..... ..... .###. ..... ..... ..... ..... .....",
};

// Every row of every block holds its glyphs' 5 columns, blank ones between, and nothing more.
static constexpr bool sheetIsWellFormed() {
    if (sizeof(sheet) / sizeof(sheet[0]) != BLOCKS * VORN_GLYPH_HEIGHT) return false;
    for (int line = 0; line < BLOCKS * VORN_GLYPH_HEIGHT; line++) {
        int block = line / VORN_GLYPH_HEIGHT;
        int glyphs = GLYPHS - block * ROW_GLYPHS < ROW_GLYPHS ? GLYPHS - block * ROW_GLYPHS : ROW_GLYPHS;
        int length = glyphs * VORN_CELL_WIDTH - 1;
        for (int i = 0; i < length; i++) {
            char c = sheet[line][i];
            bool blankColumn = i % VORN_CELL_WIDTH == VORN_GLYPH_WIDTH;
            if (blankColumn ? c != ' ' : c != '.' && c != '#') return false;
        }
        if (sheet[line][length] != '\0') return false;
    }
    return true;
}
static_assert(sheetIsWellFormed(), "each sheet row holds 16 glyphs (15 in the last block) of 5 '.' or '#'");

// Index of the glyph c draws as, from 0 for the space.
static int glyphIndex(char c) {
    unsigned char u = (unsigned char)c;
    return (u >= FIRST_CHAR && u <= LAST_CHAR ? u : '?') - FIRST_CHAR;
}

int vornGlyphPixel(char c, int col, int row) {
    if (col < 0 || col >= VORN_GLYPH_WIDTH || row < 0 || row >= VORN_GLYPH_HEIGHT) return 0;
    int glyph = glyphIndex(c);
    const char* line = sheet[glyph / ROW_GLYPHS * VORN_GLYPH_HEIGHT + row];
    return line[glyph % ROW_GLYPHS * VORN_CELL_WIDTH + col] == '#';
}

float vornTextWidth(const char* text, float scale) {
    int widest = 0, length = 0;
    for (const char* p = text ? text : ""; *p; p++) {
        if (*p == '\n') {
            length = 0;
        } else if (++length > widest) {
            widest = length;
        }
    }
    return widest * VORN_CELL_WIDTH * scale;
}

float vornTextHeight(const char* text, float scale) {
    int lines = 1;
    for (const char* p = text ? text : ""; *p; p++) lines += *p == '\n';
    return lines * VORN_CELL_HEIGHT * scale;
}

// The atlas lays the glyphs out as the sheet does, each in a 6x10 cell of alpha texels; the
// texture matrix takes texel coordinates. Made on the first draw, it is the only upload.
static const uint32_t atlasFlags = VORN_NEAREST | VORN_NOMIPMAP | VORN_CLAMP;
static Texture atlas = {0, 1.0f / ATLAS_WIDTH, 1.0f / ATLAS_HEIGHT, 1, ATLAS_WIDTH, ATLAS_HEIGHT, atlasFlags};
static int atlasContext = 0;  // the context the atlas was made in (vornContextCount)

static void cellCorner(int glyph, int* left, int* top) {
    *left = glyph % ROW_GLYPHS * VORN_CELL_WIDTH;
    *top = glyph / ROW_GLYPHS * VORN_CELL_HEIGHT;
}

static void makeAtlas() {
    static unsigned char texels[ATLAS_HEIGHT][ATLAS_WIDTH];  // rows of 128 bytes suit any unpack alignment
    for (int glyph = 0; glyph < GLYPHS; glyph++) {
        int left, top;
        cellCorner(glyph, &left, &top);
        for (int row = 0; row < VORN_GLYPH_HEIGHT; row++)
            for (int col = 0; col < VORN_GLYPH_WIDTH; col++)
                texels[top + row][left + col] = vornGlyphPixel((char)(FIRST_CHAR + glyph), col, row) ? 255 : 0;
    }
    glGenTextures(1, &atlas.id);
    atlasContext = vornContextCount;
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, ATLAS_WIDTH, ATLAS_HEIGHT, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
}

// Every group the set-up below changes (vornBegin2D, vornBindTexture and the lines after them),
// saved by a single push rather than vornPushAll plus the groups it leaves out (blend and alpha
// functions, colour mask, matrix mode): Mesa's pop of an outer push loses changes made while
// an inner push was open.
enum : GLbitfield {
    TEXT_STATE = GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT |
                 GL_POLYGON_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT,
};

// Saves the state and the matrices (texture unit 0's, whichever unit the caller had active),
// then sets up alpha-blended 2D drawing without textures in the viewport's pixels, y down.
static void beginText() {
    glPushAttrib(TEXT_STATE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    vornPushMatrices();
    vornBegin2D(VORN_ALPHA);
    vornDisableTextures();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Viewport v = vornCurrentViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, v.width, v.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

// Unit 0's matrices first, then the state with the caller's active unit and matrix mode.
static void endText() {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    vornPopMatrices();
    glPopAttrib();
}

static void rectangle(float left, float top, float right, float bottom) {
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glEnd();
}

// One quad per glyph over its 5x9 glyph area; spaces and line breaks only move the pen.
static void drawGlyphs(float x, float y, const char* text, float scale) {
    const float width = VORN_GLYPH_WIDTH * scale, height = VORN_GLYPH_HEIGHT * scale;
    int line = 0, column = 0;
    glBegin(GL_QUADS);
    for (const char* p = text; *p; p++) {
        if (*p == '\n') {
            line++;
            column = 0;
            continue;
        }
        int glyph = glyphIndex(*p);
        if (glyph != ' ' - FIRST_CHAR) {
            float left = x + column * VORN_CELL_WIDTH * scale, top = y + line * VORN_CELL_HEIGHT * scale;
            int s, t;
            cellCorner(glyph, &s, &t);
            glTexCoord2f(s, t);
            glVertex2f(left, top);
            glTexCoord2f(s, t + VORN_GLYPH_HEIGHT);
            glVertex2f(left, top + height);
            glTexCoord2f(s + VORN_GLYPH_WIDTH, t + VORN_GLYPH_HEIGHT);
            glVertex2f(left + width, top + height);
            glTexCoord2f(s + VORN_GLYPH_WIDTH, t);
            glVertex2f(left + width, top);
        }
        column++;
    }
    glEnd();
}

// The text, on a panel when panelColor is given.
static void drawText(float x, float y, const char* text, float scale, const float color[4], const float* panelColor) {
    float width = vornTextWidth(text, scale);
    if (!(width > 0)) return;
    x = std::floor(x + 0.5f);
    y = std::floor(y + 0.5f);
    beginText();
    if (panelColor) {
        float margin = VORN_PANEL_MARGIN * scale;
        glColor4fv(panelColor);
        rectangle(x - margin, y - margin, x + width - scale + margin, y + vornTextHeight(text, scale) - scale + margin);
    }
    if (!atlas.id || atlasContext != vornContextCount) makeAtlas();
    vornBindTexture(&atlas, atlas.flags);
    glColor4fv(color);
    drawGlyphs(x, y, text, scale);
    endText();
}

void vornDrawText(float x, float y, const char* text, float scale, const float color[4]) {
    drawText(x, y, text, scale, color, nullptr);
}

void vornDrawTextPanel(float x, float y, const char* text, float scale, const float textColor[4],
                       const float panelColor[4]) {
    drawText(x, y, text, scale, textColor, panelColor);
}
