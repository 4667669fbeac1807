#version 120
// Textured and lit; the texture's brightness becomes the alpha, so dark parts fall away
// under an alpha test.
uniform sampler2D tex;

varying vec3 eyeNormal;

void main()
{
    vec4 c = texture2D(tex, gl_TexCoord[0].xy) * gl_Color;
    float diffuse = max(dot(normalize(eyeNormal + 1e-6), vec3(0.0, 0.0, 1.0)), 0.0);
    float alpha = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(c.rgb * (0.3 + 0.7 * diffuse), alpha);
}
