#version 120
// Worm segment: a rounded body inside each box, found by following the view ray in the
// box's local coordinates, textured by the tunnel texture, lit from lightDir, tinted by the
// segment colour and faded by its fog (the colour's alpha). A.y, A.z and B feed the texture
// phase; B.x spins the pattern with time.
uniform sampler2D texture;
uniform vec3 lightDir;
uniform float t;

varying vec3 local;
varying vec3 world;
varying vec3 normal;

float body(vec3 p)
{
    vec3 q = abs(p) - vec3(0.45);
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - 0.45;
}

void main()
{
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 dir = normalize(world - eye);
    vec3 inv = 1.0 / (-dir + vec3(1e-6));
    vec3 tmax = max((vec3(-1.0) - local) * inv, (vec3(1.0) - local) * inv);
    float back = max(min(min(tmax.x, tmax.y), tmax.z), 0.0);
    vec3 p = local - dir * back;
    float travelled = 0.0;
    bool hit = false;
    for (int i = 0; i < 32; i++) {
        float dist = body(p);
        if (dist < 0.003) {
            hit = true;
            break;
        }
        p += dir * dist;
        travelled += dist;
        if (travelled > back + 0.01) break;
    }
    if (!hit) discard;

    vec2 e = vec2(0.01, 0.0);
    vec3 n = normalize(vec3(body(p + e.xyy) - body(p - e.xyy), body(p + e.yxy) - body(p - e.yxy),
                            body(p + e.yyx) - body(p - e.yyx)));
    vec4 a = gl_TexCoord[0];
    vec4 b = gl_TexCoord[2];
    vec2 uv = vec2(atan(n.z, n.x) / 6.2831 + a.x + b.x * 0.05, p.y * 0.5 + a.z * 0.1 + t);
    vec3 surface = texture2D(texture, uv).rgb;
    float diffuse = max(dot(n, normalize(lightDir)), 0.0);
    float spec = pow(max(dot(reflect(normalize(lightDir), n), dir), 0.0), 24.0);
    vec3 colour = surface * gl_Color.rgb * (0.25 + 0.75 * diffuse) + vec3(spec * 0.6);
    gl_FragColor = vec4(colour, clamp(gl_Color.a, 0.0, 1.0));
}
