#version 120
// Worm segment: a ribbed chrome bead ray-cast inside its box. The bead mirrors the tunnel
// around it (the reflected ray is followed to the tunnel's diamond walls, reaching 60 in y and 100
// in z, and the lining tunneltex is read where it lands), is lit from lightDir, and glows from its
// grooves and rim by the heat A.y. A.z is how deep the ribs are, A.x a per-segment phase,
// B.x the distance travelled (the ribs roll with it), B.yz the segment's place on its curve.
// The colour's alpha fades the whole segment; the colour is rolled off below white.
uniform sampler2D tunneltex;
uniform vec3 lightDir;
uniform float t;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

const float PI = 3.141582653589793;
const float RADIUS = 0.76;

vec4 A;
vec4 B;

// Rib pattern on the bead: rings round the worm's axis (x) crossed by slow knobs. The knobs
// fade out towards the axis, where their five lobes would pinch into a point.
float ribs(vec3 p)
{
    float ang = atan(p.z, p.y);
    float knobs = 0.35 * smoothstep(0.1, 0.5, length(p.yz)) * sin(ang * 5.0 + A.x * 25.0 + t * PI);
    return sin(p.x * 7.0 + B.x * 0.35 + A.x * 12.0) * (0.65 + knobs);
}

float amplitude()
{
    return 0.02 + 0.035 * clamp(A.z, 0.0, 4.0);
}

float bead(vec3 p)
{
    return length(p) - RADIUS - amplitude() * ribs(p);
}

// Where a ray from inside the tunnel leaves it: the tunnel lining's coordinates there.
// The lining wraps the diamond once (s = 0 at the bottom of the z < 0 side, a quarter per
// wall) and repeats every 640 units along x.
vec2 tunnelCoord(vec3 o, vec3 d)
{
    float best = 1e9;
    for (int k = 0; k < 4; k++) {
        vec2 sgn = vec2(k < 2 ? 1.0 : -1.0, (k == 0 || k == 3) ? 1.0 : -1.0);
        float denom = sgn.x * d.y / 60.0 + sgn.y * d.z / 100.0;
        if (denom > 1e-5) {
            float s = (1.0 - (sgn.x * o.y / 60.0 + sgn.y * o.z / 100.0)) / denom;
            best = min(best, max(s, 0.0));
        }
    }
    vec3 h = o + d * min(best, 2000.0);
    float X = -h.y / 60.0;   // the wall's own sine and cosine before the tube was turned
    float Y = -h.z / 100.0;
    float s;
    if (X >= 0.0)
        s = Y >= 0.0 ? X : 1.0 - Y;
    else
        s = Y <= 0.0 ? 2.0 - X : 3.0 + Y;
    return vec2(s * 0.25, (h.x + 320.0) / 640.0);
}

void main()
{
    // The segment's size factor: world and local coordinates differ by it on every face.
    float scale = (length(dFdx(world)) + length(dFdy(world))) /
                  max(length(dFdx(local)) + length(dFdy(local)), 1e-6);
    vec3 centre = world - local * scale;
    A = gl_TexCoord[0];
    B = gl_TexCoord[2];

    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);

    // Bounding sphere of the bead; the box is rasterised by its far faces.
    float outer = RADIUS + amplitude() + 0.01;
    float b = dot(local, dir);
    float c = dot(local, local) - outer * outer;
    float h = b * b - c;
    if (h < 0.0) discard;
    h = sqrt(h);
    float s = -b - h;
    float s1 = -b + h;
    bool hit = false;
    for (int i = 0; i < 28; i++) {
        float dist = bead(local + dir * s);
        if (dist < 0.002) {
            hit = true;
            break;
        }
        s += dist * 0.8;
        if (s > s1) break;
    }
    if (!hit) discard;
    vec3 p = local + dir * s;

    vec2 e = vec2(0.004, 0.0);
    vec3 n = normalize(vec3(bead(p + e.xyy) - bead(p - e.xyy), bead(p + e.yxy) - bead(p - e.yxy),
                            bead(p + e.yyx) - bead(p - e.yyx)));
    vec3 hitWorld = centre + p * scale;

    // Mirror: the tunnel seen in the bead, a little blurred.
    vec3 r = reflect(dir, n);
    vec3 mirror = texture2D(tunneltex, tunnelCoord(hitWorld, r), 0.5).rgb;
    float facing = max(dot(n, -dir), 0.0);
    float fresnel = 0.6 + 0.4 * pow(1.0 - facing, 3.0);

    // Metal: copper to steel along the body, with a faint thin-film sheen at grazing angles.
    float tone = 0.5 + 0.5 * sin(A.x * 9.0 + B.y * 0.07 - B.z * 0.05);
    vec3 metal = mix(vec3(0.95, 0.55, 0.30), vec3(0.55, 0.75, 0.95), tone);
    vec3 film = 0.5 + 0.5 * cos(2.0 * PI * (vec3(0.0, 0.33, 0.67) + facing * 0.8 + A.x));
    vec3 tint = mix(metal, film, 0.25 * (1.0 - facing));
    vec3 body = metal * 0.25;

    vec3 l = -normalize(lightDir);
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(reflect(-l, n), -dir), 0.0), 40.0);
    // Light from the tunnel's lamps, which run along the walls.
    float lamp = pow(max(dot(n, normalize(vec3(0.0, 0.8, 0.6))), 0.0), 2.0) * 0.35;

    float groove = clamp(-ribs(p), 0.0, 1.0);
    float heat = clamp(A.y, 0.0, 1.0);
    vec3 glow = heat * (vec3(1.0, 0.45, 0.1) * pow(groove, 1.5) * 2.2 +
                        vec3(1.0, 0.6, 0.3) * pow(1.0 - facing, 3.0) * 0.8);

    vec3 colour = body * (0.15 + 0.7 * diffuse + lamp) + mirror * tint * fresnel +
                  vec3(1.0, 0.95, 0.9) * specular * 0.9 + glow;
    colour *= 1.0 - 0.55 * groove * (1.0 - heat);

    vec4 clip = gl_ModelViewProjectionMatrix * vec4(hitWorld, 1.0);
    gl_FragDepth = clamp(0.5 * clip.z / clip.w + 0.5, 0.0, 1.0);
    gl_FragColor = vec4(vec3(0.95) * (vec3(1.0) - exp(-1.3 * colour)), clamp(gl_Color.a, 0.0, 1.0));
}
