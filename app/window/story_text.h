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

class GameObject;
class Captions;
class Component;
struct FrameView;

class StoryTextFilter {
 public:
  /// Reads the director's panels and the cut-scenes telling a line now from the frame `game`. Call once
  /// per frame, before asking hides().
  void update(const FrameView& game);
  /// Whether the text of `o` (with the backdrop on the same object) is left out this frame.
  bool hides(const GameObject& o) const;

 private:
  /// Whether a cut-scene that `o` is not part of tells a line now.
  bool outside(const GameObject& o) const;
  bool isRetired(const GameObject& o) const;

  bool panelUp_ = false;
  std::vector<const GameObject*> telling_;  // roots of the cut-scenes showing a caption now
  std::vector<Ref<GameObject>> retired_;    // typewriter lines a cut-scene has pushed aside
  // The frame's captions and typewriter lines (the gather's lists), and the first typewriter seen, which
  // tells a new scene.
  const std::vector<Captions*>* captions_ = nullptr;
  const std::vector<Component*>* typewriters_ = nullptr;
  Ref<Component> sceneMark_;
};

}  // namespace cr
