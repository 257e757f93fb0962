#pragma once
// Scene files: the JSON format of docs/scenes.md, read into a Scene through the component
// declarations. The loader never runs a hook; the engine starts the scene once it is filled.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"

namespace cr {

/// The most one scene load may take, its file and every file it includes together. A load that would go
/// past any of them stops with one message naming the file it was reading. The shipped scenes stay far
/// below (docs/scenes.md gives both).
struct SceneBudget {
  size_t objects = 50000;            // objects created
  size_t includes = 500;             // include entries followed (the same file included twice counts twice)
  uint64_t bytes = 8 * 1024 * 1024;  // bytes of JSON read
};

/// Whether `name` can name a scene of a folder: a plain file name (no folder part, not starting with a
/// dot), so that it resolves to `<folder>/<name>.json` and nowhere else.
bool isSceneName(const std::string& name);

/// Reads `folder/build.json`: the build's scene names by position. False with a message on error.
bool readBuildList(const std::filesystem::path& folder, std::vector<std::string>& names, std::string& error);

/// Fills the empty `scene` from `folder/<name>.json`. On failure returns false with one message naming
/// the file, the object path and the field; the scene may then hold part of the objects and must be
/// thrown away (the engine does so). A `name` that is not a scene name (isSceneName) is refused.
bool loadSceneFile(Scene& scene, const std::filesystem::path& folder, const std::string& name,
                   const ComponentRegistry& registry, std::string& error, const SceneBudget& budget = {});

/// The same from text; `file` labels messages and `folder` resolves includes. `text` counts against
/// the budget's bytes.
bool loadSceneText(Scene& scene, std::string_view text, const std::string& file,
                   const std::filesystem::path& folder, const ComponentRegistry& registry, std::string& error,
                   const SceneBudget& budget = {});

/// Scene sources for Engine::setSceneSource: every name of the build list, read from `folder`.
SceneSourceLookup sceneFolderSource(std::filesystem::path folder, const ComponentRegistry& registry);

}  // namespace cr
