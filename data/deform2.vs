#version 120
// Point simulation step: one quad over the position target, texel coordinates on unit 0.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
