// The sun's disc and glow, added to what is behind.
in vec3 vDir;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunDisc;
out vec4 outColor;
void main() {
  float t = max(dot(normalize(vDir), uToSun), 0.0);
  float glow = pow(t, 96.0) * 0.35 * uSunDisc;
  float disc = smoothstep(0.99945, 0.9997, t) * uSunDisc;
  vec3 white = vec3(1.0, 0.98, 0.92) * (0.4 + 0.6 * uSunColor / max(uSunColor.r, 0.01));
  outColor = vec4(uSunColor * glow + white * disc, 1.0);
}
