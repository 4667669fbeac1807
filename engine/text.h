// Screen text for overlays: the engine's own 5x9 bitmap font of printable ASCII in 6x10 cells,
// drawn as nearest-filtered quads from one alpha atlas made at the first draw, optionally on a
// translucent panel so it stays legible over any picture.
#pragma once

enum {
    VORN_GLYPH_WIDTH = 5,   // font pixels a glyph may ink across
    VORN_GLYPH_HEIGHT = 9,  // rows 0-6 from the top down to the baseline, 7-8 for descenders
    VORN_CELL_WIDTH = 6,    // advance to the next character: the glyph and a blank column
    VORN_CELL_HEIGHT = 10,  // advance to the next line: the glyph and a blank row
    VORN_PANEL_MARGIN = 2,  // font pixels of panel around the text's glyph area
};

// Positions are pixels of the engine's current viewport (the bound target, or the window's
// letterbox band), x to the right and y down from its top-left corner; the origin is rounded
// to a whole pixel. Each font pixel is scale x scale pixels (whole scales keep glyphs crisp).
// '\n' starts a new line at x; any byte outside 32..126 draws as '?'. Blending is by alpha:
// a colour with alpha 1 lands as it is. Drawing uses the fixed-function pipeline (no program
// bound, as the engine leaves it between effects) and leaves the render state as it found it.
// The first draw makes the atlas on the current context; later draws upload nothing.
void vornDrawText(float x, float y, const char* text, float scale, const float color[4]);
// The same text over a rectangle of panelColor blended by its alpha: the glyph area of every
// cell (the cells less the trailing blank column and row) grown by VORN_PANEL_MARGIN font
// pixels on each side. Text without a character draws nothing.
void vornDrawTextPanel(float x, float y, const char* text, float scale, const float textColor[4],
                       const float panelColor[4]);

// The widest line's cells: its characters times VORN_CELL_WIDTH * scale (0 for no character).
float vornTextWidth(const char* text, float scale);
// The lines' cells: one line more than there are '\n', times VORN_CELL_HEIGHT * scale.
float vornTextHeight(const char* text, float scale);

// 1 where the glyph that c draws as has ink at column col, row row (from its top-left corner);
// 0 there and everywhere outside the 5x9 glyph.
int vornGlyphPixel(char c, int col, int row);
