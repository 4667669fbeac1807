#version 120
// Matte grain of a smoky body: each sprite is a small lit ball in the point's own grey, in
// the light the vertex stage worked out for the point. Points that the flow has carried far
// from home glow warm, so the motion reads in the grey. Colour to draw buffer 0 (alpha from
// spritetex), eye distance to draw buffer 1. spriteaspect is the width of the ball within its
// square (the particle image is stretched sideways by its inverse).
uniform sampler2D spritetex;
uniform float spriteaspect;

varying float eyeDistance;
varying float lit;
varying float bounce;
varying float heat;

void main()
{
    vec2 coord = vec2((gl_PointCoord.x - 0.5) / (spriteaspect > 0.0 ? spriteaspect : 1.0) + 0.5, gl_PointCoord.y);
    if (abs(coord.x - 0.5) > 0.5) discard;
    vec2 c = coord * 2.0 - 1.0;
    vec3 n = vec3(c.x, -c.y, sqrt(max(1.0 - dot(c, c), 0.0)));
    float grain = 0.55 + 0.45 * max(dot(n, normalize(vec3(0.3, 0.8, 0.5))), 0.0);

    vec3 colour = gl_Color.rgb * grain * (vec3(0.1, 0.11, 0.15)
                                          + vec3(0.85, 0.9, 1.05) * lit
                                          + vec3(0.45, 0.26, 0.12) * bounce);
    colour = mix(colour, colour * vec3(1.25, 0.75, 0.45) + vec3(0.32, 0.12, 0.03) * lit, heat);
    gl_FragData[0] = vec4(colour, texture2D(spritetex, coord).a);
    gl_FragData[1] = vec4(eyeDistance);
}
