#version 120
// Relief point: the finished image's colour at the point, shaped by the sprite's ball and
// scaled by the current colour; added over the scene.
uniform sampler2D spritetex;
uniform sampler2D colortex;

varying vec2 imageCoord;

void main()
{
    vec3 colour = texture2D(colortex, imageCoord).rgb;
    float shape = texture2D(spritetex, gl_PointCoord).a;
    gl_FragColor = vec4(colour * gl_Color.rgb * shape, shape);
}
