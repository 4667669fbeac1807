#version 120
// The finished frame in one pass: the graded image scaled by "effect", plus the glow image
// (stretched by linear filtering) scaled by "glow". Both scales are clamped to 0..1, as vertex
// colours are; each term is rounded to 8 bits and the sum clamped, as drawing them one after
// another into the 8-bit window would.
uniform sampler2D image;
uniform sampler2D glowtex;
uniform float effect;
uniform float glow;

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
    if (glow > 0.0) c = min(c + scaled(glowtex, uv, g), 1.0);
    gl_FragColor = vec4(c, 1.0);
}
