#version 120
// Chrome-like particle: the point's normal, bent by the sprite's ball shape, reflects the
// panorama envitex. Colour to draw buffer 0 (alpha is the ball shape from spritetex),
// eye distance to draw buffer 1.
uniform sampler2D spritetex;
uniform sampler2D envitex;

varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec2 c = gl_PointCoord * 2.0 - 1.0;
    vec3 bulge = vec3(c.x, -c.y, sqrt(max(1.0 - dot(c, c), 0.0)));
    vec3 n = normalize(normalize(eyeNormal + 1e-5) + bulge);
    vec3 r = reflect(normalize(eyePosition), n);
    vec2 uv = vec2(atan(r.x, -r.z) / 6.2831 + 0.5, acos(clamp(r.y, -1.0, 1.0)) / 3.14158);
    vec3 environment = texture2D(envitex, uv).rgb;
    float diffuse = max(dot(n, normalize(vec3(0.3, 0.8, 0.5))), 0.0);
    vec3 colour = environment * (0.5 + 0.5 * diffuse) + vec3(0.05);
    gl_FragData[0] = vec4(colour, texture2D(spritetex, gl_PointCoord).a);
    gl_FragData[1] = vec4(-eyePosition.z);
}
