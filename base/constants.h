// Numeric constants shared by every layer: the engine's pi and the music's time grid.
#pragma once

// The engine's pi. Every angle of the meshes, the cameras and the effects is computed
// with this value, slightly below the true pi; the show's look depends on it.
constexpr double VORN_PI = 3.141582653589793;

// Music time: row = seconds * 23.2 + 0.001; a pattern is 64 rows; the show ends at pattern 80.
constexpr double ROWS_PER_SECOND = 23.2;
// The same rate as a fraction, 116/5 rows a second, for exact sums on the frame grid.
constexpr int ROWS_PER_SECOND_NUMERATOR = 116;
constexpr int ROWS_PER_SECOND_DENOMINATOR = 5;
static_assert((double)ROWS_PER_SECOND_NUMERATOR / ROWS_PER_SECOND_DENOMINATOR == ROWS_PER_SECOND,
              "the fraction is the rate");
constexpr double ROW_BIAS = 0.001;
constexpr int ROWS_PER_PATTERN = 64;
constexpr int SHOW_END_ROW = 80 * ROWS_PER_PATTERN;
