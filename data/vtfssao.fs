#version 120
// Matte particle: the sprite's ball shape lit from above, in the point's own grey.
// Colour to draw buffer 0 (alpha from spritetex), eye distance to draw buffer 1.
uniform sampler2D spritetex;

varying float eyeDistance;

void main()
{
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    vec3 n = vec3(c.x, -c.y, sqrt(max(1.0 - dot(c, c), 0.0)));
    float diffuse = max(dot(n, normalize(vec3(0.2, 0.9, 0.4))), 0.0);
    vec3 colour = gl_Color.rgb * (0.3 + 0.7 * diffuse);
    gl_FragData[0] = vec4(colour, texture2D(spritetex, gl_PointCoord).a);
    gl_FragData[1] = vec4(eyeDistance);
}
