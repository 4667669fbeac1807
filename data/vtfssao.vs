#version 120
// Particle sprite at the position read from vertextex (texel centre on unit 1), sized from
// psize and its distance; carries the point's grey from the colour array and its world
// position for lighting the cloud as one body, and how far the point is from its start.
uniform sampler2D vertextex;
uniform float psize;

varying float eyeDistance;
varying vec3 world;
varying float moved;

void main()
{
    vec4 position = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(position.xyz, 1.0);
    world = position.xyz;
    moved = length(position.xyz - gl_Vertex.xyz);
    eyeDistance = max(-eyeSpace.z, 0.01);
    gl_PointSize = clamp(psize * 1600.0 / eyeDistance, 1.0, 16.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eyeSpace;
}
