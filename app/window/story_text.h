#pragma once
// Which of the story's texts the interface leaves out this frame.
//
// The typewriter lines (AutoTypeText) and the cut-scene captions (Captions) belong to the picture, not
// to the panels over it:
//   - while one of the director's panels is up (win, fail, loading, pause) neither is drawn, so nothing
//     types over a panel;
//   - while a cut-scene tells a line, a typewriter line gives way to it unless it belongs to that
//     cut-scene (lies under the same root), so a line left from the start of play never sits over a
//     later scene.
// It only decides what is drawn: which objects are on stays as the scripts set it.

#include <cstdint>
#include <vector>

#include "platform/ref.h"

namespace cr {

class Scene;
class GameObject;
class Captions;

class StoryTextFilter {
 public:
  /// Reads the director's panels and the cut-scenes telling a line now. Call once per frame, before
  /// asking hides().
  void update(Scene& scene);
  /// Whether the text of `o` (with the backdrop on the same object) is left out this frame.
  bool hides(const GameObject& o) const;

 private:
  bool panelUp_ = false;
  std::vector<const GameObject*> telling_;  // roots of the cut-scenes showing a caption now
  // Every Captions of the scene, found again when the scene or its set of Captions changes.
  const Scene* scene_ = nullptr;
  uint64_t version_ = 0;
  std::vector<Ref<Captions>> captions_;
};

}  // namespace cr
