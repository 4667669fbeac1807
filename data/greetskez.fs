#version 120
// Greeting box: a chrome-and-neon sign floating in a box of the column. The box is rasterised
// by its far faces; the view ray is followed back to where it enters the box. The greeting is
// a slab of its block of tex3d (block start A.x, block length zdiv): across the box the image
// faces a viewer on +x (u to the right, v up), and the slab's depth runs along -x. A.y slides
// the slab through the box (negative: far behind, 0: in place, positive: past the viewer),
// distort and t wave it while it moves, A.z fogs it, B.x fades it and B.y picks its tint.
// Letters are found as the 0.5 level of the volume: chrome from the sphere map tex2d on the
// faces, a neon rim on the edges, and a soft halo around them. The boxes of the column
// overlap, so each fragment takes the depth of what it shows (a halo that of the slab's far
// side), and the letters of one box are not hidden by the empty faces of its neighbour.
uniform sampler3D tex3d;
uniform sampler2D tex2d;
uniform float t;
uniform float distort;
uniform float zdiv;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

const float PI = 3.141582653589793;
const float TEXEL = 1.0 / 128.0;
const float SLAB_NEAR = 57.0 / 128.0;  // the slab's half-density planes in block depth
const float SLAB_FAR = 72.0 / 128.0;
const float SLIDE = 0.1;               // block depth per unit of distance

float blockStart;
float shift;
float waveAmount;

// Box-local point to block coordinates (u, v, depth) with the slide and the wave applied.
vec3 blockCoord(vec3 p)
{
    vec3 b = vec3(0.5 - 0.5 * p.z, 0.5 + 0.5 * p.y, 0.5 - 0.5 * p.x + shift);
    b.x += waveAmount * sin(b.y * 7.0 + t * 2.0 * PI);
    b.y += waveAmount * 0.5 * sin(b.x * 5.0 - t * 2.0 * PI);
    return b;
}

float density(vec3 b)
{
    return texture3D(tex3d, vec3(b.xy, blockStart + clamp(b.z, 0.0, 0.999) * zdiv)).a;
}

vec3 tintOf(float index)
{
    float h = index / 7.0 + t * 0.02;
    vec3 c = 0.5 + 0.5 * cos(2.0 * PI * (h + vec3(0.0, 0.33, 0.67)));
    return c / max(max(c.r, c.g), c.b);
}

void main()
{
    vec3 a = gl_TexCoord[0].xyz;
    vec3 bvec = gl_TexCoord[2].xyz;
    float fade = clamp(bvec.x, 0.0, 1.0);
    if (fade <= 0.0) discard;
    blockStart = a.x;
    shift = a.y * SLIDE;
    waveAmount = distort * (0.004 + 0.03 * clamp(abs(a.y) * 0.25, 0.0, 1.0));

    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 toFar = world - eye;
    vec3 dir = normalize(toFar);

    // Back along the ray to the face where it entered the box (or to the eye, inside the box).
    vec3 rd = -dir;
    rd = vec3(abs(rd.x) < 1e-5 ? 1e-5 : rd.x, abs(rd.y) < 1e-5 ? 1e-5 : rd.y, abs(rd.z) < 1e-5 ? 1e-5 : rd.z);
    vec3 tmax = max((vec3(-1.0) - local) / rd, (vec3(1.0) - local) / rd);
    float back = clamp(min(min(tmax.x, tmax.y), tmax.z), 0.0, length(toFar));
    vec3 entry = local - dir * back;

    // The part of the ray inside the slab's depth range, with a texel of margin for filtering.
    float xNear = 1.0 - 2.0 * (SLAB_NEAR - shift - TEXEL);
    float xFar = 1.0 - 2.0 * (SLAB_FAR - shift + TEXEL);
    float s0 = 0.0, s1 = back;
    if (abs(dir.x) > 1e-4) {
        float sa = (xNear - entry.x) / dir.x;
        float sb = (xFar - entry.x) / dir.x;
        s0 = max(s0, min(sa, sb));
        s1 = min(s1, max(sa, sb));
    } else if (entry.x > xNear || entry.x < xFar) {
        s1 = -1.0;
    }

    vec3 tint = tintOf(bvec.y);
    float fog = exp(-max(a.z, 0.0));
    vec3 colour = vec3(0.0);
    float alpha = 0.0;

    // Halo: the greeting's outline blurred over a few texels around the slab's middle plane.
    vec3 mid = blockCoord(entry + dir * clamp(0.5 * (s0 + s1), 0.0, back));
    float halo = 0.0;
    if (s1 > s0) {
        for (int i = 0; i < 8; i++) {
            float ang = float(i) * PI * 0.25 + 0.3;
            vec2 o = vec2(cos(ang), sin(ang)) * TEXEL;
            halo += density(vec3(mid.xy + o * 2.5, 0.5)) + density(vec3(mid.xy + o.yx * 6.0, 0.5));
        }
        // Above the faint speckle that the card images carry in their dark parts.
        halo = max(halo / 16.0 - 0.05, 0.0) / 0.95;
    }

    // First crossing of the 0.5 level, then a few halvings to place it.
    bool hit = false;
    vec3 p = vec3(0.0);
    if (s1 > s0) {
        float ds = (s1 - s0) / 32.0;
        float s = s0;
        float prev = s0;
        for (int i = 0; i <= 32; i++) {
            if (density(blockCoord(entry + dir * s)) >= 0.5) {
                hit = true;
                break;
            }
            prev = s;
            s += ds;
        }
        if (hit) {
            float lo = prev, hi = s;
            for (int i = 0; i < 5; i++) {
                float m = 0.5 * (lo + hi);
                if (density(blockCoord(entry + dir * m)) >= 0.5) hi = m;
                else lo = m;
            }
            p = entry + dir * hi;
        }
    }

    // The letter's surface at the hit. The sphere map is mipmapped, so this is worked out in
    // every pixel, where the lookup's derivatives are defined; a pixel that missed the letters
    // reads it at p = 0 and does not use it.
    // Normal from the volume's gradient, taken in box space.
    vec3 b = blockCoord(p);
    float e = TEXEL;
    vec3 g = vec3(density(b + vec3(0.0, 0.0, e)) - density(b - vec3(0.0, 0.0, e)),
                  density(b + vec3(0.0, e, 0.0)) - density(b - vec3(0.0, e, 0.0)),
                  density(b + vec3(e, 0.0, 0.0)) - density(b - vec3(e, 0.0, 0.0)));
    // d/dx = -0.5 d/ddepth, d/dy = 0.5 d/dv, d/dz = -0.5 d/du; the normal points out of the letter.
    vec3 n = normalize(vec3(0.5 * g.x, -0.5 * g.y, 0.5 * g.z) + vec3(1e-4, 0.0, 0.0));
    float edge = 1.0 - abs(n.x);
    // A gentle ripple over the faces so the reflections travel.
    n = normalize(n + 0.08 * vec3(0.0, sin(p.z * 9.0 + t * 3.0), cos(p.y * 7.0 - t * 2.0)));

    vec3 r = reflect(dir, n);
    vec3 re = mat3(gl_ModelViewMatrix[0].xyz, gl_ModelViewMatrix[1].xyz, gl_ModelViewMatrix[2].xyz) * r;
    float m = 2.0 * sqrt(re.x * re.x + re.y * re.y + (re.z + 1.0) * (re.z + 1.0));
    vec3 chrome = texture2D(tex2d, vec2(re.x / m + 0.5, 0.5 - re.y / m)).rgb;

    if (hit) {
        float facing = max(dot(n, -dir), 0.0);
        float fresnel = pow(1.0 - facing, 3.0);
        // A glint sweeping across the sign once a bar.
        float sweep = fract(t * 2.0) * 3.0 - 1.0;
        float glint = exp(-pow((b.x * 0.7 + b.y * 0.7 - sweep) * 9.0, 2.0));

        colour = chrome * mix(vec3(1.0), tint, 0.45) * (0.55 + 0.45 * facing);
        colour += tint * (fresnel * 0.9 + edge * 0.6);
        colour += vec3(glint * 0.8);
        alpha = 1.0;
    } else {
        colour = tint * 1.2;
        alpha = clamp(halo * 1.2, 0.0, 0.6);
    }

    colour *= fog;
    alpha *= fade * mix(fog, 1.0, 0.25);
    if (alpha < 0.01) discard;

    vec3 shown = hit ? p : entry + dir * max(s1, 0.0);
    vec4 clip = gl_ModelViewProjectionMatrix * vec4(world + (shown - local), 1.0);
    gl_FragDepth = clamp(0.5 * clip.z / clip.w + 0.5, 0.0, 1.0);
    // Blended over black in the half-size image, which is then laid over the walls
    // premultiplied: a layer adds colour x alpha and hides alpha of what is behind.
    gl_FragColor = vec4(colour, alpha);
}
