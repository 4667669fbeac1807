#version 120
// Particle sprite at the position read from vertextex (texel centre on unit 1), sized from
// psize and its distance; carries the point's grey from the colour array. The cloud is lit
// as one body by the moon of the night panorama (its side towards the moon bright and cool,
// the far side dim) with a warm bounce from the city lights below; that light and how far
// the flow has carried the point from its start are the same over the whole sprite, so they
// are worked out here, once per point.
uniform sampler2D vertextex;
uniform float psize;

varying float eyeDistance;
varying float lit;
varying float bounce;
varying float heat;

void main()
{
    vec4 position = texture2DLod(vertextex, gl_MultiTexCoord1.xy, 0.0);
    vec4 eyeSpace = gl_ModelViewMatrix * vec4(position.xyz, 1.0);
    vec3 world = position.xyz;
    float moved = length(position.xyz - gl_Vertex.xyz);
    eyeDistance = max(-eyeSpace.z, 0.01);
    gl_PointSize = clamp(psize * 1600.0 / eyeDistance, 1.0, 16.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eyeSpace;

    vec3 moon = normalize(vec3(0.9, 0.45, -0.42));
    float radius = length(world);
    vec3 outward = world / max(radius, 1e-3);
    // Light falls off through the body: points on the moon side and near the rim get most.
    float facing = dot(outward, moon);
    float depth = clamp(radius / 800.0, 0.0, 1.0);
    lit = smoothstep(-0.7, 0.9, facing) * (0.35 + 0.65 * depth);
    bounce = clamp(-outward.y, 0.0, 1.0) * depth;
    heat = smoothstep(30.0, 260.0, moved);
}
