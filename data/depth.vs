#version 120
// Textured, lit mesh that also records its eye distance.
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
