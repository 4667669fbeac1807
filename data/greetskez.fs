#version 120
// Greeting box: the view ray crosses the box and gathers the greeting's slab of the volume
// tex3d (depth A.x .. A.x + zdiv), shifted back by the distance A.y and waved by distort
// and t; the fog A.z dims it and the fade B.x scales its alpha. Tinted by the sphere map.
uniform sampler3D tex3d;
uniform sampler2D tex2d;
uniform float t;
uniform float distort;
uniform float zdiv;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

void main()
{
    vec3 a = gl_TexCoord[0].xyz;
    float fade = gl_TexCoord[2].x;
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);
    vec3 inv = 1.0 / (-dir + vec3(1e-6));
    vec3 tmax = max((vec3(-1.0) - local) * inv, (vec3(1.0) - local) * inv);
    float back = max(min(min(tmax.x, tmax.y), tmax.z), 0.0);
    vec3 p = local - dir * back;
    vec3 stepVector = dir * (back / 24.0);
    float gathered = 0.0;
    for (int i = 0; i < 24; i++) {
        vec3 q = p + vec3(0.0, 0.0, a.y * 0.1);
        q.x += distort * 0.05 * sin(q.y * 6.0 + t * 6.283);
        vec3 uvw = vec3(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5, a.x + clamp(q.z * 0.5 + 0.5, 0.0, 0.999) * zdiv);
        gathered += texture3D(tex3d, uvw).a;
        p += stepVector;
    }
    gathered /= 24.0;
    vec3 tint = texture2D(tex2d, normalize(normal).xy * 0.5 + 0.5 + local.xy * 0.1).rgb;
    float fog = exp(-max(a.z, 0.0));
    vec3 colour = mix(vec3(1.0), tint, 0.4) * fog;
    gl_FragColor = vec4(colour, clamp(gathered * 3.0 * fade, 0.0, 1.0));
}
