#version 300 es
// One triangle covering the screen; the ray through each pixel picks the gradient colour.
uniform mat4 uInverseViewProj;
out vec4 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uInverseViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
