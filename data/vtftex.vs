#version 120
// Relief point: grid point (x, y) of the z = 0 plane is lifted towards +z by the nearness of
// the depth that vertextex (unit 1, nearest) holds at its texel centre, so near surfaces stand
// out of the plane. The sprite is sized to cover the point's projected share of the grid, and
// its brightness is scaled by how much its neighbours overlap it, so the additive relief keeps
// the image's brightness from afar and breaks into separate balls close up. Each point is
// nudged by up to a fifth of the grid step, so the regular grid does not beat against the
// pixels. psize is the screen width over 640.
uniform sampler2D vertextex;
uniform float psize;

varying vec2 imageCoord;
varying float gain;

const float SPACING = 2.0 / 512.0;  // grid step in scene units
const float RELIEF = 0.8;           // lift of the nearest surfaces
const float NEAR = 60.0;            // depths from here ...
const float FAR = 420.0;            // ... to here map to full and no lift

void main()
{
    imageCoord = gl_MultiTexCoord1.xy;
    float depth = texture2DLod(vertextex, imageCoord, 0.0).r;
    float nearness = depth > 0.0 ? clamp((FAR - depth) / (FAR - NEAR), 0.0, 1.0) : 0.0;
    float lift = RELIEF * nearness * nearness * (3.0 - 2.0 * nearness);
    vec2 nudge = fract(sin(vec2(dot(imageCoord, vec2(127.1, 311.7)), dot(imageCoord, vec2(269.5, 183.3)))) * 43758.55);
    vec2 at = gl_Vertex.xy + (nudge - 0.5) * (0.4 * SPACING);
    vec4 clip = gl_ModelViewProjectionMatrix * vec4(at, lift, 1.0);
    gl_Position = clip;

    // Screen-space edges of the point's grid cell, in pixels of a 16:9 picture psize * 640 wide.
    vec2 halfScreen = vec2(320.0, 180.0) * psize;
    vec4 ex = gl_ModelViewProjectionMatrix * vec4(SPACING, 0.0, 0.0, 0.0);
    vec4 ey = gl_ModelViewProjectionMatrix * vec4(0.0, SPACING, 0.0, 0.0);
    float w = max(clip.w, 1e-3);
    vec2 dx = (ex.xy * w - clip.xy * ex.w) / (w * w) * halfScreen;
    vec2 dy = (ey.xy * w - clip.xy * ey.w) / (w * w) * halfScreen;
    float cell = abs(dx.x * dy.y - dx.y * dy.x);

    float size = clamp(sqrt(cell) * 1.9, 2.2 * psize, 48.0 * psize);
    // A point is drawn at least one pixel wide, and a one-pixel sprite is all ball: on a
    // small screen many such points share a pixel, and their gain must shrink to match.
    // The size asked for is never below a pixel either: some drivers draw a smaller point
    // only where it happens to cover a pixel centre, and would drop most of them.
    float drawn = max(size, 1.0);
    gl_PointSize = drawn;
    // The ball covers about 0.41 of its square; scale so the overlapping balls add up to ~1.
    float coverage = mix(1.0, 0.41, clamp(drawn - 1.0, 0.0, 1.0));
    gain = clamp(cell / (drawn * drawn * coverage), 0.02, 1.6) * (0.95 + 0.25 * nearness);
    gl_FrontColor = gl_Color;
}
