#version 120
// Brick wall: the engine's plane mesh (tangent frame on texture unit 7: xyz tangent along s,
// w the handedness) scaled up to a wall. Everything the fragment shader needs is passed in
// eye space: the position, the tangent frame (the normal turned over by sidemul for a wall
// seen from its back) and tiled texture coordinates.
uniform float sidemul;

varying vec3 eyePos;
varying vec3 tangentT;
varying vec3 tangentB;
varying vec3 tangentN;
varying vec2 uv;

// Bricks repeat every four scene units on the 80-unit wall.
const float TILES = 20.0;

void main()
{
    vec3 n = gl_Normal;
    vec3 t = gl_MultiTexCoord7.xyz;
    vec3 b = -gl_MultiTexCoord7.w * cross(n, t);  // along increasing t, down the picture
    mat3 mv = mat3(gl_ModelViewMatrix[0].xyz, gl_ModelViewMatrix[1].xyz, gl_ModelViewMatrix[2].xyz);
    tangentT = normalize(mv * t);
    tangentB = normalize(mv * b);
    tangentN = normalize(gl_NormalMatrix * n) * sidemul;
    eyePos = (gl_ModelViewMatrix * gl_Vertex).xyz;
    uv = gl_MultiTexCoord0.xy * TILES;
    gl_Position = ftransform();
}
