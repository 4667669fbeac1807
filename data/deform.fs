#version 120
// Moves each point along a steady-swirling flow: every velocity component depends only on
// the other two coordinates, so the field has no divergence and the cloud neither
// gathers nor thins out. freq scales space, time shifts the phases, voima is the step.
uniform sampler2D tex;
uniform float voima;
uniform float freq;
uniform float time;

void main()
{
    vec4 p = texture2D(tex, gl_TexCoord[0].xy);
    vec3 q = p.xyz * freq;
    vec3 v = vec3(sin(q.z + time) + cos(q.y - 0.7 * time),
                  sin(q.x + 1.3 * time) + cos(q.z + 0.4 * time),
                  sin(q.y - 0.9 * time) + cos(q.x + 1.1 * time));
    gl_FragColor = vec4(p.xyz + voima * 0.5 * v, 1.0);
}
