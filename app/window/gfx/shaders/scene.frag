// The scene's shapes, per pixel: the texture (SURFACES defined), the shadow and the fog.
in vec3 vWorld;
in vec3 vShadow;
in vec4 vColor;
in vec3 vSunlit;
#ifdef SURFACES
in vec3 vTexture;
in vec3 vGlow;
in vec3 vReflection;
in vec3 vHighlight;
flat in float vWall;
flat in float vGlass;
flat in vec3 vPaint;
uniform float uNight;
uniform sampler2DArray uSurfaces;
#endif
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start in metres, 1 / metres to full fog
uniform sampler2DShadow uShadowMap;
out vec4 outColor;
float sunShadow() {
  vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
  float reach = max(edge.x, edge.y);
  if (reach >= 1.0 || vShadow.z >= 1.0) return 1.0;
  // One comparison filtered over 2 x 2 texels: soft edges at the cost of one lookup.
  return mix(texture(uShadowMap, vShadow), 1.0, smoothstep(0.8, 1.0, reach));  // fades out at the map's edge
}
void main() {
  float shadow = sunShadow();
#ifdef SURFACES
  vec3 t = texture(uSurfaces, vTexture).rgb;
  float window = vWall * t.g;
  vec3 albedo = mix(vPaint * t.r * 1.25, vec3(0.09, 0.12, 0.16), window);
  vec3 lit = albedo * (vColor.rgb + vSunlit * shadow) + vGlow + vWall * t.b * uNight * vec3(1.0, 0.78, 0.45) +
             (vGlass + window * 0.6) * (vReflection + vHighlight * shadow);
#else
  vec3 lit = vColor.rgb + vSunlit * shadow;
#endif
  float fog = clamp((length(uEye - vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
  outColor = vec4(mix(lit, uFogColor, fog * fog * (3.0 - 2.0 * fog)), vColor.a);
}
