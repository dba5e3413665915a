#version 300 es
// Mode 0 shows the picture; mode 1 reads a glyph's distance field (alpha, 0.5 on the
// outline) and turns it into coverage about one screen pixel wide.
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    float w = max(fwidth(t.a) * 0.7, 1.0 / 255.0);
    float coverage = smoothstep(0.5 - w, 0.5 + w, t.a);
    fragColor = mix(t, vec4(1.0, 1.0, 1.0, coverage), vMode) * vColor;
}
