#pragma once
// Scene files: the JSON format of docs/scenes.md, read into a Scene through the component
// declarations. The loader never runs a hook; the engine starts the scene once it is filled.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"

namespace cr {

/// Reads `folder/build.json`: the build's scene names by position. False with a message on error.
bool readBuildList(const std::filesystem::path& folder, std::vector<std::string>& names, std::string& error);

/// Fills the empty `scene` from `folder/<name>.json`. On failure returns false with one message naming
/// the file, the object path and the field; the scene may then hold part of the objects and must be
/// thrown away (the engine does so).
bool loadSceneFile(Scene& scene, const std::filesystem::path& folder, const std::string& name,
                   const ComponentRegistry& registry, std::string& error);

/// The same from text; `file` labels messages and `folder` resolves includes.
bool loadSceneText(Scene& scene, std::string_view text, const std::string& file,
                   const std::filesystem::path& folder, const ComponentRegistry& registry, std::string& error);

/// Scene sources for Engine::setSceneSource: every name of the build list, read from `folder`.
SceneSourceLookup sceneFolderSource(std::filesystem::path folder, const ComponentRegistry& registry);

}  // namespace cr
