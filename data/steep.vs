#version 120
// Brick wall: a plane in the object's xz plane facing +y (or -y when sidemul is -1).
// The view direction goes to the fragment shader in the plane's tangent frame.
uniform float sidemul;

varying vec3 viewTangent;
varying float eyeDistance;

void main()
{
    vec3 eye = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 toEye = eye - gl_Vertex.xyz;
    viewTangent = vec3(toEye.x, toEye.z * sidemul, toEye.y * sidemul);
    eyeDistance = length((gl_ModelViewMatrix * gl_Vertex).xyz);
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_Position = ftransform();
}
