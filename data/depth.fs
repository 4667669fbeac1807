#version 120
// The textured colour (colortex), softly lit by a light at the eye, to draw buffer 0;
// the eye distance of the pixel to draw buffer 1.
uniform sampler2D colortex;

varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec3 n = normalize(eyeNormal + 1e-6);
    float facing = abs(dot(n, normalize(-eyePosition)));
    vec4 colour = texture2D(colortex, gl_TexCoord[0].xy);
    gl_FragData[0] = vec4(colour.rgb * (0.55 + 0.45 * facing), 1.0);
    gl_FragData[1] = vec4(-eyePosition.z);
}
