#pragma once
// Which of the story's texts the interface leaves out this frame.
//
// The typewriter lines (AutoTypeText) and the cut-scene captions (Captions) belong to the picture, not
// to the panels over it:
//   - while one of the director's panels is up (win, fail, loading, pause) neither is drawn, so nothing
//     types over a panel;
//   - while a cut-scene tells a line, a typewriter line gives way to it unless it belongs to that
//     cut-scene (lies under the same root), and does not come back after it: a line typed as play
//     began is the level's opening, not a caption of the rest of it.
// It only decides what is drawn: which objects are on stays as the scripts set it.

#include <cstdint>
#include <vector>

#include "platform/ref.h"

namespace cr {

class Scene;
class GameObject;
class Captions;
class AutoTypeText;

class StoryTextFilter {
 public:
  /// Reads the director's panels and the cut-scenes telling a line now. Call once per frame, before
  /// asking hides().
  void update(Scene& scene);
  /// Whether the text of `o` (with the backdrop on the same object) is left out this frame.
  bool hides(const GameObject& o) const;

 private:
  /// Whether a cut-scene that `o` is not part of tells a line now.
  bool outside(const GameObject& o) const;
  bool isRetired(const GameObject& o) const;

  bool panelUp_ = false;
  std::vector<const GameObject*> telling_;  // roots of the cut-scenes showing a caption now
  std::vector<Ref<GameObject>> retired_;    // typewriter lines a cut-scene has pushed aside
  // Every Captions and AutoTypeText of the scene, found again when the scene or either set changes.
  const Scene* scene_ = nullptr;
  uint64_t versions_[2] = {0, 0};
  std::vector<Ref<Captions>> captions_;
  std::vector<Ref<AutoTypeText>> typewriters_;
};

}  // namespace cr
