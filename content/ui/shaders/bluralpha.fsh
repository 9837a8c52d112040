// The invisible look of an enemy: a blur over the neighbouring texels, drawn at a third of its
// opacity. u_stepSize is the sprite's content size.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec2 u_stepSize;

void main() {
    vec2 texel = vec2(1.0, 1.0) / max(u_stepSize, vec2(1.0, 1.0));
    vec4 sum = texture2D(CC_Texture0, v_texCoord) * 0.4;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(texel.x, 0.0)) * 0.15;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(texel.x, 0.0)) * 0.15;
    sum += texture2D(CC_Texture0, v_texCoord + vec2(0.0, texel.y)) * 0.15;
    sum += texture2D(CC_Texture0, v_texCoord - vec2(0.0, texel.y)) * 0.15;
    gl_FragColor = v_fragmentColor * sum * 0.35;
}
