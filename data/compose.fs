#version 120
// The finished frame in one pass: the graded image scaled by "effect", plus the first "levels"
// (0-4) of glow3..glow6 (stretched by linear filtering) each scaled by "glow". Both scales are clamped to 0..1, as
// vertex colours are; every term is rounded to 8 bits and every sum clamped,
// as drawing them one after another into the 8-bit window would.
uniform sampler2D image;
uniform sampler2D glow3;
uniform sampler2D glow4;
uniform sampler2D glow5;
uniform sampler2D glow6;
uniform float effect;
uniform float glow;
uniform float levels;

vec3 unorm8(vec3 x)
{
    return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

// One layer: the texel scaled by the weight, rounded to 8 bits.
vec3 scaled(sampler2D s, vec2 uv, vec3 weight)
{
    return unorm8(texture2D(s, uv).rgb * weight);
}

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec3 e = vec3(clamp(effect, 0.0, 1.0));
    vec3 g = vec3(clamp(glow, 0.0, 1.0));
    vec3 c = scaled(image, uv, e);
    if (glow > 0.0) {
        if (levels > 0.5) c = min(c + scaled(glow3, uv, g), 1.0);
        if (levels > 1.5) c = min(c + scaled(glow4, uv, g), 1.0);
        if (levels > 2.5) c = min(c + scaled(glow5, uv, g), 1.0);
        if (levels > 3.5) c = min(c + scaled(glow6, uv, g), 1.0);
    }
    gl_FragColor = vec4(c, 1.0);
}
