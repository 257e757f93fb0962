#pragma once
// References between scene objects and components.
//
// Every GameObject and Component registers in one process-wide handle table and gets a slot index and a
// generation. A Ref<T> stores that pair, so it reads as absent once its target is destroyed (for example
// with its scene) instead of dangling, across scenes and engines alike. This table is the one piece of
// process-wide mutable state the engine keeps; everything runs on the main thread.
//
// Dereferencing an absent Ref throws MissingReference. The engine catches it at the boundary of every
// per-frame call, event, button handler and sequence step, logs one error line naming the field, and
// ends that call (or that sequence) there. Scripts never catch it themselves.
//
// Index: MissingReference · detail::HandleTable (the slot table) · Handled (what a Ref targets) · Ref ·
// RefArray

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace cr {

class Handled;

// --- MissingReference ------------------------------------------------------------------------------

/// Thrown when an absent reference is used; `what()` names the field, e.g. "Gamplay.skipbtn".
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& field)
      : std::runtime_error(field + " is not assigned or its object was destroyed"), field_(field) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// --- detail::HandleTable ---------------------------------------------------------------------------

namespace detail {

/// Slot table behind every Ref. Slots are reused; the generation tells old handles apart.
class HandleTable {
 public:
  struct Slot {
    Handled* target = nullptr;
    uint32_t generation = 1;
  };
  /// Registers `h` and returns its slot index.
  uint32_t add(Handled* h);
  /// Frees a slot: every handle to it reads as absent from now on.
  void remove(uint32_t index);
  Handled* resolve(uint32_t index, uint32_t generation) const noexcept {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.target : nullptr;
  }
  uint32_t generation(uint32_t index) const { return slots_[index].generation; }
  size_t live() const { return slots_.size() - free_.size(); }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

/// The one table (inline: every Ref lookup goes through it).
inline HandleTable& handles() noexcept {
  static HandleTable table;
  return table;
}

}  // namespace detail

// --- Handled ---------------------------------------------------------------------------------------

/// Base of everything a Ref can point at. Not copyable: identity is the slot.
class Handled {
 public:
  Handled() : slot_(detail::handles().add(this)) {}
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;
  virtual ~Handled() { detail::handles().remove(slot_); }

  uint32_t handleIndex() const { return slot_; }
  uint32_t handleGeneration() const { return detail::handles().generation(slot_); }

 private:
  uint32_t slot_;
};

// --- Ref -------------------------------------------------------------------------------------------

/// A reference to an object or component that may be absent. `name` labels the field in error lines.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(const char* name) : name_(name) {}
  Ref(T* target) { bind(target); }   // NOLINT: a pointer converts to a reference
  Ref(T& target) { bind(&target); }  // NOLINT

  /// Assigning a target keeps this field's name.
  Ref& operator=(T* target) {
    bind(target);
    return *this;
  }
  Ref& operator=(T& target) { return *this = &target; }
  Ref& operator=(const Ref& other) {
    index_ = other.index_;
    generation_ = other.generation_;
    if (!name_) name_ = other.name_;
    if (element_ < 0) element_ = other.element_;
    return *this;
  }
  Ref(const Ref&) = default;
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) {  // NOLINT: derived to base
    bind(other.get());
  }

  /// The target, or nullptr when absent. Never throws.
  T* get() const noexcept {
    static_assert(std::is_base_of_v<Handled, T>, "Ref targets a GameObject or a Component");
    return generation_ ? static_cast<T*>(detail::handles().resolve(index_, generation_)) : nullptr;
  }
  bool alive() const noexcept { return get() != nullptr; }
  explicit operator bool() const noexcept { return alive(); }
  /// True when a target was ever assigned, alive or not.
  bool wasAssigned() const noexcept { return generation_ != 0; }

  /// The target; throws MissingReference when absent.
  T& operator*() const { return require(); }
  T* operator->() const { return &require(); }
  T& require() const {
    T* t = get();
    if (!t) throw MissingReference(label());
    return *t;
  }

  void reset() noexcept { index_ = generation_ = 0; }
  void setName(const char* name, int element = -1) {
    name_ = name;
    element_ = element;
  }
  const char* name() const { return name_; }
  std::string label() const {
    std::string s = name_ ? name_ : "reference";
    if (element_ >= 0) s += "[" + std::to_string(element_) + "]";
    return s;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  void bind(T* target) {
    if (target) {
      index_ = target->handleIndex();
      generation_ = target->handleGeneration();
    } else {
      index_ = generation_ = 0;
    }
  }

  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0: never assigned
  const char* name_ = nullptr;
  int32_t element_ = -1;
};

// --- RefArray --------------------------------------------------------------------------------------

/// An array field of references, for example a per-level array of ten entries.
/// Indexing gives a Ref labelled "Class.field[i]"; an index outside the array gives an absent Ref, so
/// using it logs and ends the call like any other absent reference.
template <class T>
class RefArray {
 public:
  RefArray() = default;
  explicit RefArray(const char* name) : name_(name) {}

  Ref<T> operator[](size_t i) const {
    Ref<T> r = i < items_.size() ? items_[i] : Ref<T>();
    r.setName(name_, static_cast<int>(i));
    return r;
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void resize(size_t n) { items_.resize(n); }
  void push_back(Ref<T> r) { items_.push_back(r); }
  void set(size_t i, Ref<T> r) {
    if (i >= items_.size()) items_.resize(i + 1);
    items_[i] = r;
  }
  void clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void setName(const char* name) { name_ = name; }
  const char* name() const { return name_; }

 private:
  std::vector<Ref<T>> items_;
  const char* name_ = nullptr;
};

}  // namespace cr
