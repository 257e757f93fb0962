#pragma once
// Component classes by name, for the scene loader, the scene check and the playtest runner.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/declare.h"

namespace cr {

class ComponentRegistry {
 public:
  template <class T>
  void add() {
    types_[std::string(T::kTypeName)] = &T::typeInfo();
  }
  void add(const TypeInfo& info) { types_[info.name] = &info; }
  /// nullptr for an unknown name.
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

/// Registers the engine's own components (audio, animator, UI, rendering, physics, packages).
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace cr
