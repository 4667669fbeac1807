#version 120
// Mirror pass: the lower half of the image reflects the upper half, rippled and darkened.
uniform sampler2D tex;
uniform float t;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    if (uv.y < 0.5) {
        float ripple = 0.004 * sin(uv.y * 120.0 + t * 6.283);
        vec2 mirrored = vec2(uv.x + ripple, 1.0 - uv.y);
        gl_FragColor = texture2D(tex, mirrored) * (0.35 + 0.5 * uv.y);
    } else {
        gl_FragColor = texture2D(tex, uv);
    }
}
