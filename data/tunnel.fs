#version 120
// Classic texture tunnel: each pixel's angle and inverse distance from the centre index the
// texture, which flows with t; darkened towards the vanishing point.
uniform sampler2D tex;
uniform float t;

void main()
{
    vec2 p = gl_TexCoord[0].xy * 2.0 - 1.0;
    float r = max(length(p), 1e-3);
    vec2 uv = vec2(atan(p.y, p.x) / 3.14158 + t * 0.1, 0.35 / r + t);
    gl_FragColor = vec4(texture2D(tex, uv).rgb * clamp(r * 1.5, 0.0, 1.0), 1.0);
}
