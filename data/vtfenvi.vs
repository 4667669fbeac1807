#version 120
// Particle sprite at the position read from vertextex (texel centre on unit 1), sized from
// psize and its distance; carries the point's normal for the environment lookup and a
// per-point random value from its start position for a little sparkle.
uniform sampler2D vertextex;
uniform float psize;

varying vec3 eyeNormal;
varying vec3 eyePosition;
varying float seed;

void main()
{
    vec4 position = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(position.xyz, 1.0);
    eyePosition = eyeSpace.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    seed = fract(sin(dot(gl_Vertex.xyz, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    gl_PointSize = clamp(psize * 80.0 / max(-eyeSpace.z, 0.01), 1.0, 24.0);
    gl_Position = gl_ProjectionMatrix * eyeSpace;
}
