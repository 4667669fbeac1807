#version 120
// Polished metal bead: the sprite's ball shape bends the point's surface normal, and the
// reflected view ray (turned back into world space) looks up the panorama envitex; a
// Fresnel rim, a hot glint towards the low sun of the panorama and a faint per-point tint
// keep the beads readable against the sky. Colour to draw buffer 0 (alpha is the ball
// shape from spritetex), eye distance to draw buffer 1. spriteaspect is the width of the
// ball within its square (the particle image is stretched sideways by its inverse).
uniform sampler2D spritetex;
uniform sampler2D envitex;
uniform float spriteaspect;

varying vec3 eyeNormal;
varying vec3 eyePosition;
varying float seed;

const float PI = 3.141582653589793;

vec3 panorama(vec3 d)
{
    vec2 uv = vec2(atan(d.x, d.z) / (2.0 * PI) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / PI);
    return texture2D(envitex, uv).rgb;
}

void main()
{
    vec2 coord = vec2((gl_PointCoord.x - 0.5) / (spriteaspect > 0.0 ? spriteaspect : 1.0) + 0.5, gl_PointCoord.y);
    if (abs(coord.x - 0.5) > 0.5) discard;
    vec2 c = coord * 2.0 - 1.0;
    vec3 bulge = vec3(c.x, -c.y, sqrt(max(1.0 - dot(c, c), 0.0)));
    vec3 surface = eyeNormal;
    if (dot(surface, surface) < 1e-8) surface = vec3(0.0, 0.0, 1.0);
    surface = normalize(surface);
    vec3 n = normalize(surface * 0.55 + bulge);
    vec3 view = normalize(eyePosition);
    mat3 toWorld = mat3(gl_ModelViewMatrixInverse);
    vec3 r = normalize(toWorld * reflect(view, n));
    vec3 nWorld = normalize(toWorld * n);

    // The panorama's ground is dark: lift reflections that point down towards the horizon
    // colour so the lower half of a bead does not go black.
    vec3 reflection = panorama(r);
    vec3 horizon = panorama(normalize(vec3(r.x, 0.02, r.z)));
    reflection = mix(reflection, horizon, clamp(-r.y * 1.5, 0.0, 0.65));

    vec3 sun = normalize(vec3(-0.9, 0.15, -0.42));
    float glint = pow(max(dot(r, sun), 0.0), 24.0);
    float fresnel = pow(1.0 - max(dot(n, -view), 0.0), 3.0);
    float sky = 0.5 + 0.5 * nWorld.y;

    vec3 tint = mix(vec3(0.75, 0.82, 1.0), vec3(1.0, 0.78, 0.62), seed);
    vec3 colour = reflection * tint * (0.95 + 1.4 * fresnel)
                + vec3(1.0, 0.72, 0.5) * glint * 1.4
                + vec3(0.16, 0.12, 0.22) * sky;
    gl_FragData[0] = vec4(colour, texture2D(spritetex, coord).a);
    gl_FragData[1] = vec4(-eyePosition.z);
}
