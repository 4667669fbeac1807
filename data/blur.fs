#version 120
// Nine-tap Gaussian blur of the texture on unit 0, one texel apart for a 512-texel image.
uniform sampler2D tex;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float r = 1.0 / 512.0;
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; y++)
        for (int x = -1; x <= 1; x++)
            sum += texture2D(tex, uv + vec2(float(x), float(y)) * r) * (2.0 - abs(float(x))) * (2.0 - abs(float(y)));
    gl_FragColor = sum / 16.0;
}
