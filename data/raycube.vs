#version 120
// Box vertices from the box renderer: world position, face normal, the corner code on unit 1
// (-1..1 across the box: x along b, y along the box's height, z against a), the per-box
// vectors A on unit 0 and B on unit 2, and the box colour.
varying vec3 local;
varying vec3 world;
varying vec3 normal;

void main()
{
    local = gl_MultiTexCoord1.xyz;
    world = gl_Vertex.xyz;
    normal = gl_Normal;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[2] = gl_MultiTexCoord2;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
