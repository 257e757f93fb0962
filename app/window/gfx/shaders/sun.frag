// The sun's disc and glow, added to the sky behind. What the sky and the sun together would have above
// white is left out (the sky's colour worked out here as sky.vert does), so that the full-screen shade,
// which dims the sky and the sun alike, gives what a shade laid over the finished picture would.
in vec3 vDir;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uSunDisc;
uniform vec4 uShade;  // laid over everything: colour, share
out vec4 outColor;
vec3 skyColor(vec3 dir) {
  float up = dir.y;
  vec3 sky = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.55)) : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
  return sky + uSunColor * pow(max(dot(dir, uToSun), 0.0), 8.0) * 0.15 * uSunDisc;
}
void main() {
  vec3 dir = normalize(vDir);
  float t = max(dot(dir, uToSun), 0.0);
  float glow = pow(t, 96.0) * 0.35 * uSunDisc;
  float disc = smoothstep(0.99945, 0.9997, t) * uSunDisc;
  vec3 white = vec3(1.0, 0.98, 0.92) * (0.4 + 0.6 * uSunColor / max(uSunColor.r, 0.01));
  vec3 sky = clamp(skyColor(dir), 0.0, 1.0);
  vec3 added = min(sky + uSunColor * glow + white * disc, 1.0) - sky;
  outColor = vec4(added * (1.0 - uShade.a), 1.0);
}
