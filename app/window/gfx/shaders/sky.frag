// The sky's colour, as the grid's corners worked it out.
in vec3 vColor;
uniform vec4 uShade;  // laid over everything: colour, share
out vec4 outColor;
// Clamped before the shade, as the finished picture a shade would be laid over is.
void main() { outColor = vec4(mix(min(vColor, 1.0), uShade.rgb, uShade.a), 1.0); }
