// The sun's disc and glow: a square around the sun, added on top of the sky.
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uToSun;
out vec3 vDir;
void main() {
  vec3 side = normalize(abs(uToSun.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : cross(vec3(0.0, 1.0, 0.0), uToSun));
  vec3 up = cross(uToSun, side);
  vec2 corner = vec2(gl_VertexID == 1 || gl_VertexID >= 3 ? 1.0 : -1.0, gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : -1.0);
  if (gl_VertexID == 5) corner = vec2(-1.0, 1.0);
  vDir = uToSun + 0.16 * (corner.x * side + corner.y * up);
  vec4 clip = uViewProj * vec4(uEye + vDir * 1000.0, 1.0);
  gl_Position = clip.xyww;
}
