#version 120
// Steep parallax mapping: the view ray walks down through the height map (t_disp, white is
// high) in 16 layers; the colour (t_color) and the normal map (t_normal) are read where it
// lands, lit by a light at the eye, and fogged by fogDensity with the distance.
uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform float parallaxHeight;
uniform float fogDensity;
uniform float sidemul;

varying vec3 viewTangent;
varying float eyeDistance;

void main()
{
    vec3 v = normalize(viewTangent);
    vec2 uv = gl_TexCoord[0].xy;
    vec2 delta = -v.xy / max(v.z, 0.1) * parallaxHeight / 16.0;
    float layer = 1.0;
    float height = texture2D(t_disp, uv).r;
    for (int i = 0; i < 16; i++) {
        if (height >= layer) break;
        layer -= 1.0 / 16.0;
        uv += delta;
        height = texture2D(t_disp, uv).r;
    }
    vec3 n = normalize(texture2D(t_normal, uv).rgb * 2.0 - 1.0);
    n.y *= sidemul;
    float diffuse = max(dot(n, v), 0.0);
    vec3 colour = texture2D(t_color, uv).rgb * (0.2 + 0.8 * diffuse);
    float fog = exp(-fogDensity * eyeDistance);
    gl_FragColor = vec4(colour * fog, 1.0);
}
