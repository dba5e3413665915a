#version 300 es
// uShape 0 draws a blob shadow, 1 a trail ribbon.
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform int uShape;
out vec4 fragColor;
void main() {
    float a;
    if (uShape == 0) {
        a = 1.0 - smoothstep(0.15, 1.0, length(vUv));         // blob: soft disc, uv in [-1, 1]
    } else {
        a = 1.0 - pow(abs(vUv.y * 2.0 - 1.0), 3.0);            // ribbon: soft edges across
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
