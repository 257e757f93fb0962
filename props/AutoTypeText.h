#pragma once
// AutoTypeText: a UI text that types itself out, one character per `letterPause`, with a click per
// character, each time it is switched on. Switching it off clears the text.
//
// Characters are whole UTF-8 characters: a multi-byte character is appended in one piece, so a
// half-typed text never shows a broken character.

#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/declare.h"
#include "platform/ui.h"

namespace cr {

class AutoTypeText final : public Component {
  CR_COMPONENT(AutoTypeText)

 public:
  // Fields, in declaration order.
  float letterPause = 0.2f;  // scaled seconds after each typed character
  /// Name of the click clip; empty for none.
  std::string sound;
  /// The full text to type, taken from the UI text at switch-on.
  std::string word;
  /// Typing runs only while this is true.
  bool music = true;
  /// The UI text and audio source on this object, found at switch-on.
  Ref<UIText> uiText;
  Ref<AudioSource> audioSource;

  /// The typing sequence, not started.
  Sequence TypeText();

  void onEnable() override;
  void onDisable() override;

  /// Bytes of the character starting at `at`: 1 to 4 for a well-formed UTF-8 character, 1 for a byte
  /// that does not start one (so malformed text is still typed whole, byte by byte).
  static size_t characterLength(std::string_view text, size_t at);

  static void describe(Declaration<AutoTypeText>& d);
};

}  // namespace cr
