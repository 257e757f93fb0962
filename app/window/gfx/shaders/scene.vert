// The scene's shapes: sun with shadow map, sky and ground ambient, surfaces, fog. The software
// rasteriser's cost is per pixel, so everything that is the same all over a flat face is worked out at
// the vertices: the light of the sun and the sky (the sun is a direction), a surface's texture
// coordinates (projected along the face's main axis), the glass's reflection, the depth the fog is
// measured by. Per pixel are only the texture (SURFACES defined), the shadow and the fog.
// Variants: plain colours; SURFACES, textured; SURFACES and WINDOWS, facades and glass, which also
// have lit windows at night and the sky's reflection.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormal;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;  // world -> shadow map texture coordinates and depth
uniform float uShadowOffset; // metres along the normal, against shadow acne
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uNight;
out float vDepth;  // metres along the view's axis: linear across a face, so exact when interpolated
out vec3 vShadow;
out vec4 vColor;
out vec3 vSunlit;  // the sun's share, before the shadow
#ifdef SURFACES
uniform float uTile[11];  // metres per texture tile, by surface
out vec3 vTexture;        // texture coordinates and layer
out vec3 vGlow;           // light given off
flat out vec3 vPaint;     // the material's colour, scaled per pixel by the texture
#ifdef WINDOWS
uniform vec3 uFogColor;
out vec3 vReflection;     // the sky's reflection on glass, before its share
out vec3 vHighlight;      // the sun's highlight on glass, before its share and the shadow
flat out float vWall;     // 1 on walls (windows), 0 on roofs and floors
flat out float vGlass;    // the glass's share of reflection, where the whole face is glass
#endif
#endif
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vec3 normal = normalize(iNormal * aNormal);
  vShadow = (uShadowMatrix * vec4(world.xyz + normal * uShadowOffset, 1.0)).xyz;
  vec3 toEye = uEye - world.xyz;
  if (dot(normal, toEye) < 0.0) normal = -normal;  // the side facing the viewer
  vec3 ambient = mix(uAmbientGround, uAmbientSky, 0.5 + 0.5 * normal.y);
  float sun = max(dot(normal, uToSun), 0.0);
#ifdef SURFACES
  const int kGlass = 7, kLamp = 8;
  int surface = int(iEmission.w + 0.5);
  vec3 a = abs(normal);
  vec2 uv = a.y > a.x && a.y > a.z ? world.xz : (a.x > a.z ? world.zy : world.xy);
  vTexture = vec3(uv / uTile[surface], float(surface));
  // Lit as its texture's brightness scales it: the colour is applied per pixel.
  vColor = vec4(ambient, iColor.a);
  vSunlit = uSunColor * sun;
  vGlow = iEmission.rgb * (1.0 + 0.6 * uNight) + (surface == kLamp ? iColor.rgb * uNight : vec3(0.0));
  vPaint = iColor.rgb;
#ifdef WINDOWS
  vWall = a.y < 0.7 ? 1.0 : 0.0;  // no windows on roofs
  vGlass = surface == kGlass ? 0.8 : 0.0;
  vec3 v = normalize(toEye);
  float fresnel = pow(1.0 - max(dot(normal, v), 0.0), 3.0);
  vReflection = fresnel * 0.5 * uFogColor;
  vHighlight = pow(max(dot(reflect(-v, normal), uToSun), 0.0), 60.0) * uSunColor * sun;
#endif
#else
  vColor = vec4(iColor.rgb * ambient + iEmission.rgb * (1.0 + 0.6 * uNight), iColor.a);
  vSunlit = iColor.rgb * uSunColor * sun;
#endif
  gl_Position = uViewProj * world;
  vDepth = gl_Position.w;  // the perspective's w is the depth along the view
#ifndef SURFACES
  if (iEmission.w > 0.5) vDepth = 0.0;  // a beacon's light carries through the haze
#endif
}
