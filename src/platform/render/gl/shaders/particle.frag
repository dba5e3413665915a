#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vCorner;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uTextured;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uTextured != 0) {
        c *= texture(uTexture, vUv);
    } else {
        c.a *= 1.0 - smoothstep(0.45, 1.0, length(vCorner));
    }
    if (c.a <= 0.003) discard;
    fragColor = c;
}
