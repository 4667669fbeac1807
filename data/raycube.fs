#version 120
// Ray-cast cube: inside each box a rounded cube breathes into a sphere and back with t.
// The box is rasterised by its far faces; the view ray is followed from the box's near side
// to the far face through the box's local space (whose axes are the world axes for upright
// boxes). Colour goes to draw buffer 0, the eye distance of the hit to draw buffer 1.
uniform sampler2D tex;  // the ball texture on unit 0: a soft highlight
uniform float t;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

const float PI = 3.141582653589793;

float shape(vec3 p)
{
    float wobble = 0.06 * sin(p.y * 6.0 + t * 2.0 * PI) * sin(p.x * 5.0 - t * PI);
    float sphere = length(p) - 0.85;
    vec3 q = abs(p) - vec3(0.62);
    float box = length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - 0.18;
    return mix(box, sphere, 0.5 + 0.5 * sin(t * PI)) + wobble;
}

vec3 shapeNormal(vec3 p)
{
    vec2 e = vec2(0.01, 0.0);
    return normalize(vec3(shape(p + e.xyy) - shape(p - e.xyy), shape(p + e.yxy) - shape(p - e.yxy),
                          shape(p + e.yyx) - shape(p - e.yyx)));
}

void main()
{
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);
    // Where the ray enters the box [-1, 1]^3, walking back from the far face.
    vec3 inv = 1.0 / (-dir + vec3(1e-6));
    vec3 t0 = (vec3(-1.0) - local) * inv;
    vec3 t1 = (vec3(1.0) - local) * inv;
    vec3 tmax = max(t0, t1);
    float back = max(min(min(tmax.x, tmax.y), tmax.z), 0.0);
    vec3 p = local - dir * back;
    float travelled = 0.0;
    bool hit = false;
    for (int i = 0; i < 48; i++) {
        float dist = shape(p);
        if (dist < 0.002) {
            hit = true;
            break;
        }
        p += dir * dist;
        travelled += dist;
        if (travelled > back + 0.01) break;
    }
    if (!hit) discard;

    vec3 n = shapeNormal(p);
    vec3 l = normalize(vec3(0.4, 0.8, 0.45));
    float diffuse = max(dot(n, l), 0.0);
    vec3 h = normalize(l - dir);
    float spec = pow(max(dot(n, h), 0.0), 40.0);
    float rim = pow(1.0 - max(dot(n, -dir), 0.0), 3.0);
    vec3 base = mix(vec3(0.85, 0.45, 0.2), vec3(0.25, 0.55, 0.9), 0.5 + 0.5 * p.y);
    float sparkle = texture2D(tex, n.xy * 0.5 + 0.5).a;
    vec3 colour = base * (0.18 + 0.82 * diffuse) + vec3(spec) * (0.5 + 0.5 * sparkle) + rim * 0.3 * base;

    vec3 hitWorld = world + (p - local);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(hitWorld, 1.0);
    vec4 clip = gl_ProjectionMatrix * eyeSpace;
    gl_FragDepth = clamp(0.5 * clip.z / clip.w + 0.5, 0.0, 1.0);
    gl_FragData[0] = vec4(colour, 1.0);
    gl_FragData[1] = vec4(-eyeSpace.z);
}
