#version 120
// Particle sprite at the position read from vertextex (texel centre on unit 1), sized from
// psize and its distance; carries the point's normal for the environment lookup.
uniform sampler2D vertextex;
uniform float psize;

varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec4 position = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(position.xyz, 1.0);
    eyePosition = eyeSpace.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_PointSize = clamp(psize * 40.0 / max(-eyeSpace.z, 0.01), 1.0, 64.0);
    gl_Position = gl_ProjectionMatrix * eyeSpace;
}
