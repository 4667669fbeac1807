#version 120
// Round sprite shaded as a small lit ball; colour to draw buffer 0, eye distance to draw buffer 1.
uniform sampler2D spritetex;

varying float eyeDistance;

void main()
{
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    vec3 n = vec3(c.x, -c.y, sqrt(max(1.0 - dot(c, c), 0.0)));
    float diffuse = max(dot(n, normalize(vec3(0.4, 0.6, 0.7))), 0.0);
    float alpha = texture2D(spritetex, gl_PointCoord).a;
    gl_FragData[0] = vec4(gl_Color.rgb * (0.25 + 0.75 * diffuse), alpha);
    gl_FragData[1] = vec4(eyeDistance);
}
