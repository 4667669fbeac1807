#version 120
// Morphing heads: the density volume tex3d (first head in red, second in green) is
// ray-marched inside each box; kezmorph blends the two, distortpower and the per-box A.y
// bend the sampling with t, A.x sets the step accuracy and A.z shifts the bend's phase.
// Shaded from the sky texture (texsphere) and the sphere map (texmap); alpha is coverage.
uniform sampler3D tex3d;
uniform sampler2D texsphere;
uniform sampler2D texmap;
uniform float t;
uniform float distortpower;
uniform float kezmorph;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

float density(vec3 p)
{
    vec3 a = gl_TexCoord[0].xyz;
    float bend = distortpower * (1.0 + a.y);
    vec3 q = p + bend * 0.15 * vec3(sin(p.y * 5.0 + t * 6.283 + a.z), sin(p.z * 4.0 + t * 4.0), sin(p.x * 4.5 - t * 5.0));
    vec2 heads = texture3D(tex3d, q * 0.5 + 0.5).rg;
    return mix(heads.r, heads.g, clamp(kezmorph, 0.0, 1.0));
}

void main()
{
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);
    vec3 inv = 1.0 / (-dir + vec3(1e-6));
    vec3 tmax = max((vec3(-1.0) - local) * inv, (vec3(1.0) - local) * inv);
    float back = max(min(min(tmax.x, tmax.y), tmax.z), 0.0);
    float stepLength = back / mix(24.0, 64.0, clamp(gl_TexCoord[0].x, 0.0, 1.0));
    vec3 p = local - dir * back;
    bool hit = false;
    for (int i = 0; i < 64; i++) {
        if (density(p) > 0.5) {
            hit = true;
            break;
        }
        p += dir * stepLength;
        if (float(i) * stepLength > back) break;
    }
    if (!hit) discard;

    vec2 e = vec2(0.03, 0.0);
    vec3 n = -normalize(vec3(density(p + e.xyy) - density(p - e.xyy), density(p + e.yxy) - density(p - e.yxy),
                             density(p + e.yyx) - density(p - e.yyx)) + 1e-5);
    vec3 r = reflect(dir, n);
    vec3 sky = texture2D(texsphere, vec2(atan(r.z, r.x) / 6.2831 + 0.5, r.y * 0.5 + 0.5)).rgb;
    vec3 shine = texture2D(texmap, n.xy * 0.5 + 0.5).rgb;
    float diffuse = max(dot(n, normalize(vec3(0.3, 0.7, 0.6))), 0.0);
    vec3 colour = shine * (0.3 + 0.7 * diffuse) * 0.8 + sky * 0.35;
    gl_FragColor = vec4(colour, 1.0);
}
