#version 120
// Mesh pass of the relief: eye-space position and normal for the lighting, the texture
// coordinates of unit 0 through its texture matrix.
varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec4 eyeSpace = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = eyeSpace.xyz;
    eyeNormal = gl_NormalMatrix * gl_Normal;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_Position = ftransform();
}
