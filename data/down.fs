#version 120
// One 2:1 blur step. The centre sample falls between four source texels (bilinear average);
// four diagonal samples one source texel out widen it into a smooth tent of about 4x4 texels.
uniform sampler2D colortex;
uniform float radiusx;
uniform float radiusy;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 r = vec2(radiusx, radiusy);
    vec4 sum = texture2D(colortex, uv) * 4.0;
    sum += texture2D(colortex, uv + vec2(-r.x, -r.y));
    sum += texture2D(colortex, uv + vec2( r.x, -r.y));
    sum += texture2D(colortex, uv + vec2(-r.x,  r.y));
    sum += texture2D(colortex, uv + vec2( r.x,  r.y));
    gl_FragColor = sum * 0.125;
}
