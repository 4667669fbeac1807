#version 120
// Screen-space ambient occlusion. depthtex holds the eye distance of each pixel (0 where
// nothing was drawn). Six pairs of opposite points of a sphere of radius ballsize (scene
// units) around the pixel, turned by the noise texture, are compared with the depth image:
// a point behind the visible surface counts as hidden. A flat surface hides half the
// sphere, so only the excess over a half darkens. The result, times darken, goes to alpha.
uniform sampler2D colortex;
uniform sampler2D depthtex;
uniform sampler2D noise;
uniform float t;
uniform float ballsize;
uniform float darken;

const int PAIRS = 6;

// 1 when the point at offset s (texture xy, depth z, both in sphere radii) lies behind the
// visible surface, weighted down when that surface is far in front of the pixel.
float hiddenAt(vec2 uv, float d, vec3 s, float radius)
{
    float surface = texture2D(depthtex, uv + s.xy * radius).r;
    if (surface <= 0.0) return 0.0;
    float inRange = clamp(ballsize / max(abs(d - surface), 1e-4), 0.0, 1.0);
    return step(0.02 * ballsize, d - s.z * ballsize - surface) * inRange;
}

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float d = texture2D(depthtex, uv).r;
    if (d <= 0.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    vec3 turn = normalize(texture2D(noise, gl_FragCoord.xy / 256.0 + vec2(t, t * 1.618)).xyz * 2.0 - 1.0 + 1e-4);
    // A sphere of radius ballsize at distance d covers about ballsize / d of the half-height.
    float radius = min(0.5 * ballsize / d, 0.1);
    float hidden = 0.0;
    // Opposite points in pairs: an open plane hides exactly one of each pair.
    for (int i = 0; i < PAIRS; i++) {
        float f = (float(i) + 0.5) / float(PAIRS);
        float z = 1.0 - f;
        float ring = sqrt(1.0 - z * z);
        float angle = float(i) * 2.39996323;
        vec3 k = reflect(vec3(cos(angle) * ring, sin(angle) * ring, z) * mix(0.35, 1.0, f), turn);
        hidden += hiddenAt(uv, d, k, radius) + hiddenAt(uv, d, -k, radius);
    }
    float occlusion = clamp(2.0 * hidden / float(2 * PAIRS) - 1.0, 0.0, 1.0);
    // Bright highlights keep some of their shine.
    vec3 c = texture2D(colortex, uv).rgb;
    float glow = clamp(dot(c, vec3(0.299, 0.587, 0.114)) - 1.0, 0.0, 1.0);
    gl_FragColor = vec4(clamp(occlusion * darken * (1.0 - 0.5 * glow), 0.0, 1.0));
}
