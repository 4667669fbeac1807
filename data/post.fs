#version 120
// Colour grading. Every control is neutral at 0:
//   chroma      red and blue are read this many source texels apart from green at the
//               image's edge, growing from nothing at the centre (lens fringing);
//   hue         rotation of the hue about the grey axis, in turns;
//   saturation  1 + saturation times the distance from grey (-1 gives grey);
//   contrast    1 + contrast times the distance from mid grey;
//   light       added to every channel (-1 black, +1 white).
uniform sampler2D tex;
uniform float xresm;
uniform float yresm;
uniform float chroma;
uniform float hue;
uniform float saturation;
uniform float light;
uniform float contrast;
// Optional finishing of the frame in the same pass (all 0 by default: grading only):
//   vignetting  1 multiplies by vignettetex, laid over the destination flipped vertically;
//   strobe      added to every channel before the vignette.
// The graded colour, the strobe and the vignette are rounded to 8 bits and clamped in
// turn, as drawing them one after another into an 8-bit target would.
uniform float vignetting;
uniform float strobe;
uniform sampler2D vignettetex;
uniform float vignettesx;  // the image's share of vignettetex
uniform float vignettesy;

const float PI = 3.141582653589793;

vec3 rotateHue(vec3 c, float turns)
{
    float angle = turns * 2.0 * PI;
    float cs = cos(angle);
    float sn = sin(angle);
    vec3 k = vec3(0.57735026);
    // Rodrigues' rotation about the normalised grey axis.
    return c * cs + cross(k, c) * sn + k * dot(k, c) * (1.0 - cs);
}

vec3 unorm8(vec3 x)
{
    return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec4 centre = texture2D(tex, uv);
    vec3 c = centre.rgb;
    // Both controls are often 0 for a whole scene; then a program built with NO_CHROMA or
    // NO_HUE, which leaves that code out, is used.
#ifndef NO_CHROMA
    if (chroma != 0.0) {
        vec2 shift = (uv - 0.5) * 2.0 * chroma * vec2(xresm, yresm);
        c = vec3(texture2D(tex, uv + shift).r, centre.g, texture2D(tex, uv - shift).b);
    }
#endif
#ifndef NO_HUE
    if (hue != 0.0) c = rotateHue(c, hue);
#endif
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, 1.0 + saturation);
    c = (c - 0.5) * (1.0 + contrast) + 0.5;
    c += light;
    if (vignetting > 0.0) {
        // This quad spans 1.1 times the destination: undo that to find the destination's
        // own 0..1 square, flipped vertically.
        vec2 square = vec2(0.5 + (uv.x - 0.5) * 1.1, 0.5 - (uv.y - 0.5) * 1.1);
        vec3 v = unorm8(texture2D(vignettetex, square * vec2(vignettesx, vignettesy)).rgb);
        c = min(unorm8(c) + unorm8(vec3(strobe)), 1.0);
        gl_FragColor = vec4(floor(c * v * 255.0 + 0.5) / 255.0, 1.0);
        return;
    }
    gl_FragColor = vec4(c, centre.a);
}
