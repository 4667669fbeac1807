#version 120
// Relief point: grid point (x, y) on the plane z = 0, lifted towards +z by the nearness of
// the depth that vertextex holds at its texel centre (unit 1): near pixels stand out,
// empty pixels (depth 0) stay flat. Sized from psize; colour read at the same coordinates.
uniform sampler2D vertextex;
uniform float psize;

varying vec2 imageCoord;

void main()
{
    imageCoord = gl_MultiTexCoord1.xy;
    float depth = texture2DLod(vertextex, imageCoord, 0.0).r;
    float lift = depth > 0.0 ? clamp(1.0 - depth / 400.0, 0.0, 1.0) * 0.6 : 0.0;
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(gl_Vertex.xy, lift, 1.0);
    gl_PointSize = clamp(psize * 2.0, 1.0, 64.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eyeSpace;
}
