#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uTexture;
uniform int uLit;
uniform float uOpaque;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTexture, vUv);
    vec3 color = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, uToLight), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        vec3 toEye = normalize(uCamera - vWorld);
        vec3 halfway = normalize(uToLight + toEye);
        float gloss = vEmission.a;
        float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, gloss)) * gloss * 0.5 : 0.0;
        color = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * highlight;
    }
    color += vEmission.rgb;
    float fog = clamp((distance(uCamera, vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
    color = mix(color, uFogColor, fog * fog);
    fragColor = vec4(color, mix(base.a, 1.0, uOpaque));
}
