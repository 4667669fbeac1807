#version 120
// Ray-cast pillar field: every box holds N x N pillars whose heights follow waves that cross
// the whole grid, so the 25 boxes read as one animated city of light columns. The box is
// rasterised by its far faces; the ray is walked back to where it enters the box and then
// stepped cell by cell (2D DDA) with an exact slab test against each pillar. Box-local axes
// are the world axes for upright boxes. Colour goes to draw buffer 0 (values above 1 glow),
// the eye distance of the hit to draw buffer 1.
uniform sampler2D tex;  // the ball texture on unit 0: the round lamp on each pillar top
uniform float t;        // pattern position: 64 rows, 8 beats

varying vec3 local;
varying vec3 world;
varying vec3 normal;

const float PI = 3.141582653589793;
const float N = 6.0;      // pillars per box side
const float CELL = 2.0 / N;
const float GAP = 0.045;  // half the gap between pillars, box-local units

float hash(vec2 g)
{
    return fract(sin(dot(g, vec2(12.9898, 78.233))) * 43758.5453);
}

// Pillar height 0..1 of global cell g (0 .. 5N-1 on x and z).
float height(vec2 g)
{
    vec2 c = (g + 0.5) * CELL - 5.0;  // cell centre in world x, z
    float r = length(c);
    float ripple = sin(r * 1.1 - t * 2.0 * PI * 2.0);
    float swell = sin(c.x * 0.5 + t * PI) * sin(c.y * 0.42 - t * 0.5 * PI);
    float wave = clamp(0.5 + 0.32 * ripple + 0.28 * swell, 0.0, 1.0);
    float beat = fract(t * 8.0);
    float kick = pow(hash(g + floor(t * 8.0) * 7.31), 12.0) * (1.0 - beat) * (1.0 - beat);
    return clamp(0.05 + 0.85 * pow(wave, 1.6) + 0.5 * kick, 0.04, 1.0);
}

// Lamp colour by height: deep blue, violet, magenta, amber.
vec3 palette(float x)
{
    vec3 c = mix(vec3(0.05, 0.15, 0.9), vec3(0.55, 0.1, 0.95), smoothstep(0.0, 0.35, x));
    c = mix(c, vec3(1.0, 0.12, 0.5), smoothstep(0.3, 0.65, x));
    return mix(c, vec3(1.0, 0.62, 0.15), smoothstep(0.6, 0.95, x));
}

// Ray against an axis-aligned box: entry distance, or -1 when missed.
float slab(vec3 ro, vec3 inv, vec3 lo, vec3 hi, out vec3 n)
{
    vec3 a = (lo - ro) * inv;
    vec3 b = (hi - ro) * inv;
    vec3 tn = min(a, b);
    vec3 tf = max(a, b);
    float enter = max(max(tn.x, tn.y), tn.z);
    float leave = min(min(tf.x, tf.y), tf.z);
    if (enter > leave || leave < 0.0) return -1.0;
    n = enter == tn.x ? vec3(-sign(inv.x), 0.0, 0.0) : enter == tn.y ? vec3(0.0, -sign(inv.y), 0.0) : vec3(0.0, 0.0, -sign(inv.z));
    return enter;
}

void main()
{
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);
    vec3 inv = 1.0 / (dir + sign(dir) * 1e-6 + vec3(equal(dir, vec3(0.0))) * 1e-6);
    // Walk back from the far face to the entry point (or to the eye when it is inside).
    vec3 back3 = max((vec3(-1.0) - local) * -inv, (vec3(1.0) - local) * -inv);
    float back = min(max(min(min(back3.x, back3.y), back3.z), 0.0), length(world - eye));
    vec3 ro = local - dir * back;
    vec3 centre = floor(world - local + 0.5);  // box base point + (0, 1, 0)

    vec2 cell = clamp(floor((ro.xz + 1.0) / CELL), 0.0, N - 1.0);
    vec2 stepDir = sign(dir.xz);
    vec2 tDelta = abs(CELL * inv.xz);
    vec2 tMax = ((cell + max(stepDir, 0.0)) * CELL - 1.0 - ro.xz) * inv.xz;
    vec2 boxCell = (centre.xz + 4.0) * 0.5 * N;

    float hitT = -1.0;
    vec3 n = vec3(0.0, 1.0, 0.0);
    vec2 hitCell = cell;
    float h = 0.0;
    for (int i = 0; i < 13; i++) {
        vec2 lo = cell * CELL - 1.0 + GAP;
        float hh = height(boxCell + cell);
        vec3 pn;
        float d = slab(ro, inv, vec3(lo.x, -1.0, lo.y), vec3(lo.x + CELL - 2.0 * GAP, 2.0 * hh - 1.0, lo.y + CELL - 2.0 * GAP), pn);
        if (d >= 0.0) {
            hitT = d;
            n = pn;
            hitCell = cell;
            h = hh;
            break;
        }
        if (tMax.x < tMax.y) {
            cell.x += stepDir.x;
            tMax.x += tDelta.x;
        } else {
            cell.y += stepDir.y;
            tMax.y += tDelta.y;
        }
        if (any(lessThan(cell, vec2(0.0))) || any(greaterThan(cell, vec2(N - 1.0)))) break;
    }

    // The lamp texture is mipmapped, so it is read here, where every pixel still runs the same
    // code and the lookup's derivatives are defined: at the hit point's place on the top face
    // of its pillar. Pixels that show a side face, the floor or nothing do not use the value.
    vec3 hitPoint = ro + dir * hitT;
    vec2 lo = hitCell * CELL - 1.0 + GAP;
    vec2 top = (hitPoint.xz - lo) / (CELL - 2.0 * GAP);
    float lamp = texture2D(tex, top).a;

    vec3 colour;
    vec3 p;
    if (hitT < 0.0) {
        // Through the gaps: the floor, if the ray leaves by the bottom face.
        if (local.y > -0.999) discard;
        p = local;
        vec2 g = floor((p.xz + 1.0) / CELL);
        colour = palette(height(boxCell + clamp(g, 0.0, N - 1.0))) * 0.06;
    } else {
        p = hitPoint;
        vec3 lampColour = palette(h);
        vec3 body = vec3(0.07, 0.075, 0.1);
        vec3 l = normalize(vec3(-0.45, 0.8, 0.4));
        float diffuse = max(dot(n, l), 0.0);
        float specular = pow(max(dot(n, normalize(l - dir)), 0.0), 60.0);
        float fresnel = pow(1.0 - max(dot(n, -dir), 0.0), 5.0);
        float up = (p.y + 1.0) / max(2.0 * h, 1e-3);  // 0 at the floor, 1 at the top
        colour = body * (0.25 + 1.2 * diffuse) * mix(0.35, 1.0, up) + vec3(0.8, 0.85, 1.0) * (0.3 * specular + 0.12 * fresnel);
        float energy = 0.15 + 1.8 * h * h;
        if (n.y > 0.5) {
            // Lamp on the top face, brighter on taller pillars, and a thin rim round it.
            vec2 e = min(top, 1.0 - top);
            float rim = 1.0 - smoothstep(0.0, 0.06, min(e.x, e.y));
            colour += lampColour * (lamp * lamp * energy + rim * 0.35 * energy);
        } else {
            // Side faces: a glowing band under the top edge, fading down the pillar.
            float band = smoothstep(0.9, 1.0, up) * 0.8 + pow(up, 6.0) * 0.35;
            colour += lampColour * band * energy;
        }
    }

    vec3 hitWorld = centre + p;
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(hitWorld, 1.0);
    vec4 clip = gl_ProjectionMatrix * eyeSpace;
    gl_FragDepth = clamp(0.5 * clip.z / clip.w + 0.5, 0.0, 1.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(-eyeSpace.z);
}
