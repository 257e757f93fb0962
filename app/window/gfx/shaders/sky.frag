// The sky's colour, as the grid's corners worked it out.
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
