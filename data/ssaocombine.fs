#version 120
// Darkens the scene by the occlusion image (alpha = amount of darkening), read through a
// 3x3 tent of radiusx, radiusy to hide the sampling noise.
uniform sampler2D colortex;
uniform sampler2D ssaotex;
uniform float radiusx;
uniform float radiusy;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float amount = 0.0;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            float w = (2.0 - abs(float(x))) * (2.0 - abs(float(y)));
            amount += w * texture2D(ssaotex, uv + vec2(float(x) * radiusx, float(y) * radiusy)).a;
        }
    }
    amount /= 16.0;
    vec4 c = texture2D(colortex, uv);
    gl_FragColor = vec4(c.rgb * (1.0 - amount), c.a);
}
