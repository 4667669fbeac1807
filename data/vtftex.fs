#version 120
// Relief point: the finished image's colour at the point, shaped by the ball sprite and
// scaled by the current colour (twice it, so the default half grey keeps the image's level)
// and by the overlap gain of the vertex shader. Added over the scene.
uniform sampler2D spritetex;
uniform sampler2D colortex;

varying vec2 imageCoord;
varying float gain;

void main()
{
    vec3 colour = texture2D(colortex, imageCoord).rgb;
    float shape = texture2D(spritetex, gl_PointCoord).a;
    gl_FragColor = vec4(colour * gl_Color.rgb * (2.0 * gain * shape), shape);
}
