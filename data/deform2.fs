#version 120
// Moves each point through a cellular flow of counter-rotating rolls: each velocity
// component is a product of waves in the other two coordinates, so the field has no
// divergence. freq scales space, time drifts the cells, voima is the step.
uniform sampler2D tex;
uniform float voima;
uniform float freq;
uniform float time;

void main()
{
    vec4 p = texture2D(tex, gl_TexCoord[0].xy);
    vec3 q = p.xyz * freq;
    vec3 v = vec3(sin(q.y + time) * cos(q.z - 0.6 * time),
                  sin(q.z + 1.2 * time) * cos(q.x + 0.5 * time),
                  sin(q.x - 0.8 * time) * cos(q.y + 0.9 * time));
    gl_FragColor = vec4(p.xyz + voima * v, 1.0);
}
