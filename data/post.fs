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

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 shift = (uv - 0.5) * 2.0 * chroma * vec2(xresm, yresm);
    vec4 centre = texture2D(tex, uv);
    vec3 c = vec3(texture2D(tex, uv + shift).r, centre.g, texture2D(tex, uv - shift).b);

    c = rotateHue(c, hue);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(grey), c, 1.0 + saturation);
    c = (c - 0.5) * (1.0 + contrast) + 0.5;
    c += light;
    gl_FragColor = vec4(c, centre.a);
}
