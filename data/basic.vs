#version 120
// Full-screen pass: position through the fixed-function matrices, texture coordinates of unit 0.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
