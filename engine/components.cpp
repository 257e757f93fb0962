// Behaviour and declarations of the engine's own components.

#include <cmath>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace cr {

// The lambda fills the static once, on the first call; later calls return the same object, so the
// reference stays good for the rest of the run.
const TypeInfo& Transform::typeInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Transform";
    return t;
  }();
  return info;
}

// ---- AudioSource ----

void AudioSource::describe(Declaration<AudioSource>& d) {
  d.field("clip", &AudioSource::clip)
      .field("clipLength", &AudioSource::clipLength)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("volume", &AudioSource::volume_);
}

// Restarts from zero even when already playing. The count goes up each time, so a restart shows
// where playing_ alone would stay true.
void AudioSource::play() {
  playing_ = true;
  playTime_ = 0;
  ++playCount_;
}

void AudioSource::stop() { playing_ = false; }

// Queues the clip without touching playing_ or playTime_, so the main clip goes on beneath it. A
// disabled source or an empty name adds nothing to the count or the queue.
void AudioSource::playOneShot(const std::string& oneShotClip) {
  if (!isActiveAndEnabled() || oneShotClip.empty()) return;
  ++oneShotCount_;
  pendingOneShots_.push_back(oneShotClip);
}

// Runs at each switch-on, not just the first, so with playOnAwake the clip starts over every time
// the source comes back.
void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { playing_ = false; }

void AudioSource::update() {
  if (!playing_) return;
  // Unscaled time: the clip's clock runs on whatever the time scale is.
  playTime_ += time().unscaledDeltaTime();
  // A clipLength of zero or less gives no end to measure against, so such a clip plays until
  // stop() or onDisable().
  if (!loop && clipLength > 0 && playTime_ >= clipLength) playing_ = false;
}

// ---- Animator ----

bool Animator::Layer::has(std::string_view s) const {
  for (const auto& x : states)
    if (x == s) return true;
  return false;
}

// Null means the state has no time limit and holds until play() changes it. The pointer looks into
// `timed`, so don't keep it across a change to that list.
const Animator::TimedState* Animator::Layer::timedState(std::string_view s) const {
  for (const TimedState& t : timed)
    if (t.state == s) return &t;
  return nullptr;
}

void Animator::describe(Declaration<Animator>&) {}

// Looks at direct children only, and switches every collider on each child of that name, not just
// the first.
void Animator::setStrikes(const std::string& child, bool on) {
  const GameObject& o = gameObject();
  for (size_t i = 0; i < o.childCount(); ++i)
    if (o.child(i).name() == child)
      for (Collider* c : o.child(i).getComponents<Collider>()) c->setEnabled(on);
}

// The old state's strikes go off before `current` is overwritten, since they are looked up by it,
// and the new ones go on last: a child named by both states ends up on. Entering the current state
// again restarts its time and adds a play. `state` must not be a view of layer.current, because it
// is read again after the assignment.
void Animator::enter(Layer& layer, std::string_view state) {
  if (const TimedState* was = layer.timedState(layer.current); was && !was->strikes.empty())
    setStrikes(was->strikes, false);
  layer.current = std::string(state);
  layer.stateTime = 0;
  ++layer.plays;
  if (const TimedState* now = layer.timedState(state); now && !now->strikes.empty())
    setStrikes(now->strikes, true);
}

// A layer whose current state is timed moves to the following state instead of resuming halfway,
// which also switches off strike colliders that state had on. Layers in untimed states are left
// alone.
void Animator::onEnable() {
  for (Layer& l : layers_)
    if (const TimedState* t = l.timedState(l.current)) enter(l, std::string(t->next));
}

Animator::Layer& Animator::addLayer(std::string name, std::vector<std::string> states) {
  Layer l;
  l.name = std::move(name);
  l.states = std::move(states);
  // The first state is set directly, not through enter(), so it adds no play and switches no
  // colliders.
  if (!l.states.empty()) l.current = l.states.front();
  layers_.push_back(std::move(l));
  return layers_.back();
}

// A negative layer means the first layer that has the state; otherwise only the given layer is
// tried. If none fits, a warning is logged and every layer keeps its state.
void Animator::play(std::string_view state, int layer) {
  Layer* target = nullptr;
  if (layer < 0) {
    for (Layer& l : layers_)
      if (l.has(state)) {
        target = &l;
        break;
      }
  } else if (static_cast<size_t>(layer) < layers_.size() && layers_[static_cast<size_t>(layer)].has(state)) {
    target = &layers_[static_cast<size_t>(layer)];
  }
  if (!target) {
    log().warning("animator on \"" + gameObject().name() + "\" has no state \"" + std::string(state) + "\"" +
                  (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
    return;
  }
  enter(*target, state);
}

// Unlike in play(), a negative layer is no search here: it gives an empty string, as does an index
// past the end.
std::string Animator::current(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
  return layers_[static_cast<size_t>(layer)].current;
}

bool Animator::hasState(std::string_view state) const {
  for (const Layer& l : layers_)
    if (l.has(state)) return true;
  return false;
}

// Each layer changes state at most once a frame, and enter() zeroes the time, so any overrun is
// dropped: a 0.5 s state at 0.48 s leaves after a 0.1 s frame, and the next one starts at 0, not
// 0.08.
void Animator::update() {
  const float dt = time().deltaTime();
  for (Layer& l : layers_) {
    l.stateTime += dt;
    if (const TimedState* t = l.timedState(l.current); t && l.stateTime >= t->seconds)
      enter(l, std::string(t->next));
  }
}

// ---- UI ----

void UIText::describe(Declaration<UIText>& d) {
  d.field("text", &UIText::text).field("fontSize", &UIText::fontSize).field("color", &UIText::color);
}

void Image::describe(Declaration<Image>& d) {
  d.field("sprite", &Image::sprite).field("color", &Image::color);
}

void Slider::describe(Declaration<Slider>& d) {
  d.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value_);
}

// The limits may be given in either order: with minValue 10 and maxValue 0, setting 12 stores 10.
// A value that is unchanged after clamping calls nobody, so a listener that sets the same value
// back doesn't loop.
void Slider::setValue(float v) {
  if (std::isnan(v)) return;
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = v < lo ? lo : (v > hi ? hi : v);
  if (v == value_) return;
  // Stored before the calls, so a listener that reads the slider sees the new value.
  value_ = v;
  // Copy: a listener may add listeners.
  const auto listeners = listeners_;
  for (const auto& l : listeners) l(v);
}

void Button::describe(Declaration<Button>& d) {
  d.field("interactable", &Button::interactable)
      .field("label", &Button::label)
      .field("hold", &Button::hold)
      .field("controlMode", &Button::controlMode);
}

void Button::click() {
  if (!interactable) return;
  // A copy, so that an action may change the list while it is being walked.
  const auto actions = actions_;
  for (const auto& a : actions) a();
}

void InputField::describe(Declaration<InputField>& d) {
  d.field("text", &InputField::text).field("placeholder", &InputField::placeholder);
}

void InputField::endEdit() {
  const auto listeners = listeners_;
  // Copied as well: a listener may clear or rewrite `text`, and the later ones still get what was
  // entered.
  const std::string t = text;
  for (const auto& l : listeners) l(t);
}

void UIElement::describe(Declaration<UIElement>&) {}

// ---- Renderer ----

void Renderer::describe(Declaration<Renderer>& d) {
  d.field("shape", &Renderer::shape).field("model", &Renderer::model).field("surface", &Renderer::surface);
}

// The first call swaps the shared material for a private copy, so changes through the result don't
// reach other renderers; later calls return that copy. `material` must not be null.
Material& Renderer::instanceMaterial() {
  if (!ownMaterial_) {
    material = std::make_shared<Material>(*material);
    ownMaterial_ = true;
  }
  return *material;
}

// ---- Physics ----

void RigidBody::describe(Declaration<RigidBody>& d) {
  d.field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("freezeRotation", &RigidBody::freezeRotation)
      .field("freezePosition", &RigidBody::freezePosition);
}

// The count rises even when the position stays the same. BodyEntry::moves keeps the last count
// seen, which tells a script's move from the simulation's own.
void RigidBody::movePosition(Vec3 p) {
  transform().setPosition(p);
  ++moves_;
}

void RigidBody::moveRotation(Quat q) {
  transform().setRotation(q);
  ++moves_;
}

// A counter rather than a flag: a collider switched off and on between two steps still leaves it
// different from the physics world's seenActivity, which makes the next step read all entries.
void Collider::onEnable() { ++gameObject().scene().colliderActivity_; }
void Collider::onDisable() { ++gameObject().scene().colliderActivity_; }

// Scale, then rotation, then position: centre (0, 1, 0) at scale 2, unrotated at (5, 0, 0), gives
// (5, 2, 0).
Vec3 Collider::worldCenter() const {
  const Transform& t = transform();
  return t.position() + t.rotation() * (t.lossyScale() * center);
}

Vec3 Collider::worldHalfExtents() const {
  // Absolute, because a mirrored (negative) scale would give negative extents.
  const Vec3 s = glm::abs(transform().lossyScale());
  Vec3 local{0.5f, 0.5f, 0.5f};
  // A collider of any other type keeps the unit cube's half extents. A capsule's height includes
  // its caps, so its half height is never below the radius.
  if (const auto* b = dynamic_cast<const BoxCollider*>(this))
    local = b->size * 0.5f;
  else if (const auto* sp = dynamic_cast<const SphereCollider*>(this))
    local = Vec3(sp->radius);
  else if (const auto* c = dynamic_cast<const CapsuleCollider*>(this))
    local = Vec3(c->radius, std::max(c->height * 0.5f, c->radius), c->radius);
  local *= s;
  // Axis-aligned box around the rotated box.
  const glm::mat3 r = glm::mat3_cast(transform().rotation());
  // r[j][i] is column j, row i. Summing absolute values gives the farthest corner on each world
  // axis: half extents (2, 1, 0.5) turned 90° about y become (0.5, 1, 2).
  Vec3 out{0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i] += std::abs(r[j][i]) * local[j];
  return out;
}

void BoxCollider::describe(Declaration<BoxCollider>& d) {
  d.field("isTrigger", &BoxCollider::isTrigger)
      .field("center", &BoxCollider::center)
      .field("size", &BoxCollider::size);
}

void SphereCollider::describe(Declaration<SphereCollider>& d) {
  d.field("isTrigger", &SphereCollider::isTrigger)
      .field("center", &SphereCollider::center)
      .field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(Declaration<CapsuleCollider>& d) {
  d.field("isTrigger", &CapsuleCollider::isTrigger)
      .field("center", &CapsuleCollider::center)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height);
}

// ---- Packages ----

void VehicleController::describe(Declaration<VehicleController>& d) {
  d.field("maxEngineSoundVolume", &VehicleController::maxEngineSoundVolume)
      .field("idleEngineSoundVolume", &VehicleController::idleEngineSoundVolume)
      .field("maxSpeedKmh", &VehicleController::maxSpeedKmh);
}

void CharacterController::describe(Declaration<CharacterController>& d) {
  d.field("walkSpeed", &CharacterController::walkSpeed).field("runSpeed", &CharacterController::runSpeed);
}

void TrafficSystem::describe(Declaration<TrafficSystem>& d) {
  d.optional("player", &TrafficSystem::player)
      .field("budget", &TrafficSystem::budget)
      .field("radius", &TrafficSystem::radius)
      .field("minSpawnDistance", &TrafficSystem::minSpawnDistance)
      .makesTag("traffic");  // every car it spawns (engine/traffic.cpp)
}

void FollowCamera::describe(Declaration<FollowCamera>& d) {
  d.optional("targets", &FollowCamera::targets)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("follow", &FollowCamera::follow);
}

// The first active target wins, so the order of `targets` is their priority; with none, the camera
// stays where it is.
void FollowCamera::update() {
  const Transform* target = nullptr;
  for (const Ref<Transform>& t : targets)
    if (Transform* x = t.get(); x && x->gameObject().activeInHierarchy()) {
      target = x;
      break;
    }
  if (!target) return;
  Vec3 back = target->forward();
  // Only the heading counts, so a pitching target doesn't swing the camera up or down. One facing
  // straight up or down has no heading left to normalize, hence the fallback.
  back.y = 0;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : kForward;
  const Vec3 wanted = target->position() - back * distance + Vec3(0, height, 0);
  const float dt = time().unscaledDeltaTime();  // the view keeps moving while the game is paused
  // Exponential easing doesn't depend on the frame rate: with follow 5, one 0.1 s frame covers 39%
  // of the way to a still target, and so do two of 0.05 s. Zero or less jumps there at once.
  const float k = follow > 0 ? 1 - std::exp(-follow * dt) : 1;
  const Vec3 here = transform().position() + (wanted - transform().position()) * k;
  transform().setPosition(here);
  const Vec3 look = target->position() + Vec3(0, lookHeight, 0) - here;
  // quatLookAt points -Z along its direction, so the negated vector turns +Z to the target. A
  // camera right on the look point keeps its rotation.
  if (glm::length(look) > 1e-4f) transform().setRotation(glm::quatLookAt(-glm::normalize(look), kUp));
}

void PathFollower::describe(Declaration<PathFollower>& d) {
  d.optional("route", &PathFollower::route)
      .field("speed", &PathFollower::speed)
      .field("loop", &PathFollower::loop);
}

void PathFollower::update() {
  if (route.empty()) return;
  // The distance to cover this frame, spent across markers: with 1 m to go and a marker 0.4 m
  // away, the other 0.6 m goes into the next leg. The guard ends the loop when missing or
  // coinciding markers use up no distance.
  float budget = speed * time().deltaTime();
  // Each marker is reached at most once per loop of the route per frame.
  for (size_t guard = 0; budget > 0 && guard <= route.size(); ++guard) {
    if (next_ >= route.size()) {
      // next_ stays past the end, so a finished route stops here on later frames too.
      if (!loop) return;
      next_ = 0;
    }
    Transform* marker = route[next_].get();
    if (!marker) {  // a missing marker is passed over
      ++next_;
      continue;
    }
    const Vec3 here = transform().position();
    const Vec3 to = marker->position() - here;
    const float d = glm::length(to);
    if (d <= budget) {
      transform().setPosition(marker->position());
      budget -= d;
      ++next_;
    } else {
      // Here d is greater than budget, which is above zero, so the division is never by zero and
      // the step falls short of the marker.
      transform().setPosition(here + to * (budget / d));
      budget = 0;
    }
  }
}

}  // namespace cr
