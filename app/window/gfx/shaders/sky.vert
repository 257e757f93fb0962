// The sky: a grid over the screen at the far plane, drawn where nothing else was, its gradient worked
// out at the grid's corners (a software rasteriser then only fills in colours).
layout(location = 0) in vec2 aScreen;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uSunDisc;
out vec3 vColor;
void main() {
  vec4 far = uInverseViewProj * vec4(aScreen, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  float up = dir.y;
  vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.55)) : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  sky += uSunColor * pow(max(dot(dir, uToSun), 0.0), 8.0) * 0.15 * uSunDisc;
  vColor = sky;
  gl_Position = vec4(aScreen, 1.0, 1.0);
}
