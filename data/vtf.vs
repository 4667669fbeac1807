#version 120
// Point sprite placed at the position read from vertextex at the point's texel centre
// (texture coordinates of unit 1), sized from psize and its distance.
uniform sampler2D vertextex;
uniform float psize;

varying float eyeDistance;

void main()
{
    vec4 position = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(position.xyz, 1.0);
    eyeDistance = max(-eyeSpace.z, 0.01);
    gl_PointSize = clamp(psize * 40.0 / eyeDistance, 1.0, 64.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eyeSpace;
}
