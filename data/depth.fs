#version 120
// Mesh pass of the relief. Draw buffer 0: colortex lit two-sided in eye space by a warm key
// light from the upper left, a dim lamp at the eye that fades with distance, a glossy
// highlight and a cool rim at grazing angles, rolled off below white so a white surface keeps
// its shading (the relief adds this image again over the scene). Draw buffer 1: the positive
// eye-space depth of the pixel (the background stays 0 from the clear).
uniform sampler2D colortex;

varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec3 v = normalize(-eyePosition);
    vec3 n = normalize(eyeNormal + vec3(1e-6));
    if (dot(n, v) < 0.0) n = -n;  // the room is seen from inside
    float facing = max(dot(n, v), 0.0);

    vec3 key = normalize(vec3(-0.55, 0.65, 0.52));
    float diffuse = max(dot(n, key), 0.0);
    float highlight = pow(max(dot(n, normalize(key + v)), 0.0), 36.0);
    float rim = pow(1.0 - facing, 3.0);
    float eyeDistance = length(eyePosition);
    float lamp = facing / (1.0 + eyeDistance * eyeDistance / 250000.0);

    vec3 albedo = texture2D(colortex, gl_TexCoord[0].xy).rgb;
    vec3 light = vec3(0.08, 0.08, 0.1) + diffuse * vec3(0.62, 0.52, 0.4) + lamp * vec3(0.2, 0.2, 0.23);
    vec3 colour = albedo * light + highlight * vec3(0.3, 0.27, 0.24) + rim * vec3(0.06, 0.12, 0.26);
    gl_FragData[0] = vec4(vec3(0.8) * (vec3(1.0) - exp(-1.6 * colour)), 1.0);
    gl_FragData[1] = vec4(-eyePosition.z);
}
