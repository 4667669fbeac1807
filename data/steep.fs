#version 120
#extension GL_ARB_shader_texture_lod : enable
// Brick wall with steep parallax mapping: the view ray steps down through the height map
// (t_disp, white is high; parallaxHeight deep, in texture units) in up to 20 layers and is
// refined between the last two; the colour (t_color) and the normal map (t_normal) are read
// where it lands. A lamp just above the eye lights the bricks, with the height map casting
// soft shadows from the brick edges onto the mortar; distance fog by fogDensity.
//
// Mip levels: the searches stop at a different step in each pixel, so their lookups sit in
// non-uniform control flow, where implicit derivatives are undefined; and the point where a
// pixel lands jumps between neighbours at every brick edge, so even the lookups after the
// searches would take derivatives of those jumps and pick a far too coarse level along the
// edges. Every lookup of the three maps therefore takes the gradients of the wall's own
// coordinates (uv), worked out at the top of main while every pixel still runs the same code:
// a landing point moves across the screen with the wall, so its footprint is the wall's.
// Without GL_ARB_shader_texture_lod a 1.20 fragment shader cannot give a lookup its level or
// gradients at all (texture2DLod is a vertex shader function there); the searches then take
// every step in every pixel, with no early exit, and keep their results by condition, so that
// the lookups stay in uniform control flow and the implicit derivatives are at least defined
// (they see the landing points' jumps, like the lookups after the searches). Defining
// IMPLICIT_LOD selects that path on a driver that has the extension, to check it.
uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform float parallaxHeight;
uniform float fogDensity;
uniform float sidemul;

varying vec3 eyePos;
varying vec3 tangentT;
varying vec3 tangentB;
varying vec3 tangentN;
varying vec2 uv;

const vec3 LAMP = vec3(0.35, 1.4, 0.6);        // eye space: above and a little behind the eye
const vec3 LAMP_COLOUR = vec3(1.0, 0.86, 0.68);
const vec3 FOG_COLOUR = vec3(0.006, 0.009, 0.02);

#if defined(GL_ARB_shader_texture_lod) && !defined(IMPLICIT_LOD)
vec2 uvDx;  // d(uv)/dx and d(uv)/dy of this pixel
vec2 uvDy;
vec4 lookup(sampler2D map, vec2 p) { return texture2DGradARB(map, p, uvDx, uvDy); }
#define LEAVE_IF(condition) if (condition) break
#else
vec4 lookup(sampler2D map, vec2 p) { return texture2D(map, p); }
#define LEAVE_IF(condition)
#endif

float depthAt(vec2 p)
{
    return 1.0 - lookup(t_disp, p).r;
}

void main()
{
#if defined(GL_ARB_shader_texture_lod) && !defined(IMPLICIT_LOD)
    uvDx = dFdx(uv);
    uvDy = dFdy(uv);
#endif
    vec3 T = normalize(tangentT);
    vec3 B = normalize(tangentB);
    vec3 N = normalize(tangentN);
    float eyeDistance = length(eyePos);
    vec3 v = -eyePos / eyeDistance;
    vec3 vt = vec3(dot(v, T), dot(v, B), dot(v, N));

    // March into the relief: depth 0 is the top of the bricks, 1 the bottom of the mortar.
    float vz = max(vt.z, 0.12);
    float layers = floor(mix(20.0, 8.0, clamp(vt.z, 0.0, 1.0)));
    float layerStep = 1.0 / layers;
    vec2 uvStep = vt.xy / vz * parallaxHeight * layerStep;
    vec2 p = uv;
    float rayDepth = 0.0;
    float surface = depthAt(p);
    for (int i = 0; i < 20; i++) {
        bool landed = rayDepth >= surface || float(i) >= layers;
        LEAVE_IF(landed);
        vec2 next = p - uvStep;
        float nextSurface = depthAt(next);
        if (!landed) {
            p = next;
            rayDepth += layerStep;
            surface = nextSurface;
        }
    }
    // Between the last layer above the surface and the first below it.
    vec2 prev = p + uvStep;
    float after = surface - rayDepth;
    float before = depthAt(prev) - (rayDepth - layerStep);
    float w = after / (after - before + 1e-5);
    p = mix(p, prev, clamp(w, 0.0, 1.0));
    float hitDepth = rayDepth - layerStep * clamp(w, 0.0, 1.0);

    vec3 nm = lookup(t_normal, p).rgb * 2.0 - 1.0;
    vec3 n = normalize(T * nm.x - B * nm.y + N * nm.z);
    vec3 albedo = lookup(t_color, p).rgb;

    // The lit point sits hitDepth below the wall; the lamp is close enough for that to matter little.
    vec3 toLamp = LAMP - eyePos;
    float lampDistance = length(toLamp);
    vec3 l = toLamp / lampDistance;
    vec3 lt = vec3(dot(l, T), dot(l, B), dot(l, N));

    // Soft shadow: walk from the hit towards the lamp and see how far the relief rises above the
    // ray, until the ray leaves the relief. A lamp behind the wall leaves it in the dark.
    float shadow = lt.z > 0.0 ? 1.0 : 0.0;
    vec2 lightStep = lt.xy / max(lt.z, 0.12) * parallaxHeight / 8.0;
    float d = hitDepth;
    vec2 q = p;
    for (int i = 1; i <= 8; i++) {
        q += lightStep;
        d -= 1.0 / 8.0;
        LEAVE_IF(d <= 0.0);
        float blocked = (d - depthAt(q)) * 6.0;
        if (d > 0.0) shadow = min(shadow, 1.0 - clamp(blocked, 0.0, 1.0) * (1.0 - float(i) / 9.0));
    }

    float occlusion = mix(0.45, 1.0, 1.0 - hitDepth);
    float diffuse = max(dot(n, l), 0.0) * shadow;
    vec3 h = normalize(l + v);
    float gloss = mix(0.15, 0.6, 1.0 - hitDepth);
    float specular = pow(max(dot(n, h), 0.0), 28.0) * gloss * shadow;
    float attenuation = 9.0 / (9.0 + lampDistance * lampDistance * 0.35);

    vec3 ambient = albedo * vec3(0.10, 0.11, 0.16) * occlusion;
    vec3 colour = ambient + (albedo * diffuse * 1.35 + vec3(specular)) * LAMP_COLOUR * attenuation;
    float fog = exp(-fogDensity * eyeDistance);
    gl_FragColor = vec4(mix(FOG_COLOUR, colour, fog), 1.0);
}
