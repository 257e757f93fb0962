// The interface's GL backend reads the scissor box and the blend state back every frame to restore
// them after it draws. In a browser such a read is a round trip to the GPU process that waits for every
// command before it, the 3-D view's included: the page's main thread sat in it for most of each frame.
// The page sets these values only through the calls below, so each context answers them from what was
// last set (or, before any set, from one real read).

(function () {
  if (typeof WebGL2RenderingContext === 'undefined') return;
  var proto = WebGL2RenderingContext.prototype;
  var SCISSOR_BOX = 0x0C10, BLEND_EQUATION_RGB = 0x8009, BLEND_EQUATION_ALPHA = 0x883D;
  var BLEND_DST_RGB = 0x80C8, BLEND_SRC_RGB = 0x80C9, BLEND_DST_ALPHA = 0x80CA, BLEND_SRC_ALPHA = 0x80CB;
  var kept = [SCISSOR_BOX, BLEND_EQUATION_RGB, BLEND_EQUATION_ALPHA, BLEND_DST_RGB, BLEND_SRC_RGB,
              BLEND_DST_ALPHA, BLEND_SRC_ALPHA];
  var states = new WeakMap();  // a context -> {pname: value}
  function stateOf(gl) {
    var s = states.get(gl);
    if (!s) { s = {}; states.set(gl, s); }
    return s;
  }
  function after(name, set) {
    var call = proto[name];
    proto[name] = function () {
      var r = call.apply(this, arguments);
      if (!this.isContextLost()) set(stateOf(this), arguments);
      return r;
    };
  }
  after('scissor', function (s, a) { s[SCISSOR_BOX] = new Int32Array([a[0], a[1], a[2], a[3]]); });
  after('blendFunc', function (s, a) {
    s[BLEND_SRC_RGB] = s[BLEND_SRC_ALPHA] = a[0];
    s[BLEND_DST_RGB] = s[BLEND_DST_ALPHA] = a[1];
  });
  after('blendFuncSeparate', function (s, a) {
    s[BLEND_SRC_RGB] = a[0]; s[BLEND_DST_RGB] = a[1]; s[BLEND_SRC_ALPHA] = a[2]; s[BLEND_DST_ALPHA] = a[3];
  });
  after('blendEquation', function (s, a) { s[BLEND_EQUATION_RGB] = s[BLEND_EQUATION_ALPHA] = a[0]; });
  after('blendEquationSeparate', function (s, a) { s[BLEND_EQUATION_RGB] = a[0]; s[BLEND_EQUATION_ALPHA] = a[1]; });
  var read = proto.getParameter;
  proto.getParameter = function (pname) {
    if (kept.indexOf(pname) < 0) return read.call(this, pname);
    // A restored context starts again from the defaults: what was kept before the loss is forgotten.
    if (this.isContextLost()) {
      states.delete(this);
      return read.call(this, pname);
    }
    var s = stateOf(this);
    if (!(pname in s)) s[pname] = read.call(this, pname);
    // A copy of the box, as a real read returns a fresh array the caller may change.
    return pname === SCISSOR_BOX ? new Int32Array(s[pname]) : s[pname];
  };
})();
