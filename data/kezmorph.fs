#version 120
// Morphing heads: the density volume tex3d (first head in red, second in green) is ray-marched
// inside each box. kezmorph sweeps the first head into the second from the chin upwards;
// distortpower and the per-box amount A.y twist and ripple the shape over time t, A.x sets the
// march accuracy and A.z (the box's x position) shifts the phase and the tint of each box.
// Shading is liquid metal: the sky panorama (texsphere) in the reflections, the mirror-ball
// studio image (texmap) for highlights, Fresnel, occlusion read from the density itself,
// rolled off below white so bright reflections keep their shape.
uniform sampler3D tex3d;
uniform sampler2D texsphere;
uniform sampler2D texmap;
uniform float t;
uniform float distortpower;
uniform float kezmorph;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

const float ISO = 0.26;
const float PI2 = 6.2831853;

vec3 boxA;  // per-box attribute vector A

// The morph front at a point: below 0.35 the first head, above 0.65 the second.
float frontAt(vec3 p)
{
    return kezmorph * 1.6 - 0.3 + 0.3 * p.y + 0.05 * sin(p.x * 9.0 + t * 3.0) * sin(p.z * 7.0);
}

float morphAt(vec3 p) { return smoothstep(0.35, 0.65, frontAt(p)); }

vec3 distortAt(vec3 p)
{
    float phase = t * PI2 + boxA.z * 0.7;
    // Twist about the vertical axis, growing with the per-box amount.
    float angle = boxA.y * 0.6 * sin(p.y * 2.2 + phase * 0.5);
    float c = cos(angle), s = sin(angle);
    p.xz = mat2(c, -s, s, c) * p.xz;
    // Ripples running up the surface.
    float amount = distortpower * 0.09;
    p += amount * vec3(sin(p.y * 9.0 + phase * 2.0), sin(p.z * 7.0 + phase * 1.5) * 0.5, sin(p.x * 8.0 - phase * 1.7));
    return p;
}

float density(vec3 p)
{
    vec3 q = distortAt(p);
    vec2 heads = texture3D(tex3d, q * 0.5 + 0.5).rg;
    return mix(heads.r, heads.g, morphAt(p));
}

vec3 panorama(vec3 r)
{
    vec2 uv = vec2(atan(r.x, r.z) / PI2 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.1415927);
    return texture2D(texsphere, uv).rgb;
}

vec3 mirrorBall(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return texture2D(texmap, vec2(r.x / m + 0.5, 0.5 - r.y / m)).rgb;
}

void main()
{
    boxA = gl_TexCoord[0].xyz;
    // Box-local space equals world space shifted to the box centre.
    vec3 centre = world - local;
    vec3 eyeWorld = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 eye = eyeWorld - centre;
    vec3 dir = normalize(local - eye);

    // The heads live inside the unit sphere of the box (a twist keeps the distance from the
    // vertical axis): rays that miss it end here, the rest march only along its chord, clipped
    // to the box.
    float b = dot(eye, dir);
    float disc = b * b - dot(eye, eye) + 1.0;
    if (disc <= 0.0) discard;
    float root = sqrt(disc);
    vec3 inv = 1.0 / (dir + vec3(equal(dir, vec3(0.0))) * 1e-6);
    vec3 t0 = (vec3(-1.0) - eye) * inv, t1 = (vec3(1.0) - eye) * inv;
    vec3 tmin = min(t0, t1), tmax = max(t0, t1);
    float tNear = max(max(max(max(tmin.x, tmin.y), tmin.z), -b - root), 0.0);
    float tFar = min(min(min(tmax.x, tmax.y), tmax.z), -b + root);
    if (tFar <= tNear) discard;

    // Step length from the accuracy: 12 to 96 steps across the box's diagonal.
    float stepLength = 3.4641 / mix(12.0, 96.0, clamp(boxA.x, 0.0, 1.0));
    int steps = int(ceil((tFar - tNear) / stepLength));
    // Dither the start so coarse steps do not band.
    float jitter = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    float tt = tNear + stepLength * jitter * 0.8;
    float previous = tt;
    bool hit = false;
    for (int i = 0; i < 96; i++) {
        if (i >= steps || tt > tFar) break;
        if (density(eye + dir * tt) > ISO) {
            hit = true;
            break;
        }
        previous = tt;
        tt += stepLength;
    }
    if (!hit) discard;
    // Bisect between the last empty sample and the first solid one.
    float lo = previous, hi = min(tt, tFar);
    for (int i = 0; i < 6; i++) {
        float mid = 0.5 * (lo + hi);
        if (density(eye + dir * mid) > ISO) hi = mid;
        else lo = mid;
    }
    vec3 p = eye + dir * hi;

    vec2 e = vec2(0.022, 0.0);
    vec3 n = -normalize(vec3(density(p + e.xyy) - density(p - e.xyy), density(p + e.yxy) - density(p - e.yxy),
                             density(p + e.yyx) - density(p - e.yyx)) + vec3(1e-6));

    // Occlusion: how much matter is still around the point just outside the surface.
    float occlusion = clamp(1.0 - 1.7 * (density(p + n * 0.07) + 0.6 * density(p + n * 0.16)), 0.15, 1.0);

    float m = morphAt(p);
    vec3 tintA = vec3(1.0, 0.78, 0.52);  // warm gold
    vec3 tintB = vec3(0.62, 0.82, 1.0);  // cold chrome
    vec3 tint = mix(tintA, tintB, m);
    tint *= 0.85 + 0.15 * vec3(sin(boxA.z * 0.9), sin(boxA.z * 0.9 + 2.1), sin(boxA.z * 0.9 + 4.2));

    vec3 r = reflect(dir, n);
    float facing = clamp(dot(n, -dir), 0.0, 1.0);
    float fresnel = 0.25 + 0.75 * pow(1.0 - facing, 4.0);

    vec3 sky = panorama(r);
    vec3 eyeNormal = normalize(gl_NormalMatrix * n);
    vec3 eyeReflect = reflect(normalize((gl_ModelViewMatrix * vec4(centre + p, 1.0)).xyz), eyeNormal);
    vec3 studio = mirrorBall(eyeReflect);

    float diffuse = max(dot(n, normalize(vec3(0.4, 0.8, 0.5))), 0.0);
    float rim = pow(1.0 - facing, 3.0);
    vec3 colour = tint * (0.08 + 0.32 * diffuse) * occlusion;
    colour += tint * studio * (0.55 + 0.45 * fresnel) * occlusion;
    colour += sky * fresnel * 1.4 * (0.5 + 0.5 * occlusion);
    colour += vec3(0.45, 0.6, 1.0) * rim * 0.5 * occlusion;
    // The morph front glows where the two heads meet.
    float seam = 1.0 - smoothstep(0.0, 0.12, abs(frontAt(p) - 0.5));
    colour += vec3(1.0, 0.5, 0.2) * seam * 1.2;

    vec4 clip = gl_ModelViewProjectionMatrix * vec4(centre + p, 1.0);
    gl_FragDepth = clamp(0.5 + 0.5 * clip.z / clip.w, 0.0, 1.0);
    gl_FragColor = vec4(vec3(0.92) * (vec3(1.0) - exp(-1.3 * colour)), 1.0);
}
