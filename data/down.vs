#version 120
// Glow chain step: the destination pixel's centre in source texture coordinates.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
