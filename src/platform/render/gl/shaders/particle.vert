#version 300 es
// One camera-facing quad per particle instance, turned by its rotation (radians).
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in float iRotation;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUv;
out vec2 vCorner;
out vec4 vColor;
void main() {
    float c = cos(iRotation), s = sin(iRotation);
    vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * iCenterSize.w;
    vec4 eye = uView * vec4(iCenterSize.xyz, 1.0);
    eye.xy += corner;
    vUv = aCorner + 0.5;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uProjection * eye;
}
