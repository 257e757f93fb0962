/*
 * Takes a UI text's content away at switch-on and appends it back one UTF-8 character per wait.
 * onEnable stores the text in word, and the sequence it starts steps through a copy by
 * characterLength.
 */
#include "props/AutoTypeText.h"

#include "platform/log.h"
#include "platform/preferences.h"
#include "shell/prefs_keys.h"

namespace cr {

void AutoTypeText::describe(Declaration<AutoTypeText>& d) {
  d.field("letterPause", &AutoTypeText::letterPause)
      .field("sound", &AutoTypeText::sound)
      .privateField("word", &AutoTypeText::word)
      .field("music", &AutoTypeText::music)
      .privateField("uiText", &AutoTypeText::uiText)
      .privateField("audioSource", &AutoTypeText::audioSource)
      .sequence("TypeText", &AutoTypeText::TypeText);
}

size_t AutoTypeText::characterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 1;
  // C0 and C1 could only begin overlong forms, so they count as single bytes.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  // A three-byte lead with only two bytes left gives 1, so append never splits on a wrong length.
  if (at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

void AutoTypeText::onEnable() {
  uiText = gameObject().getComponent<UIText>();
  audioSource = gameObject().getComponent<AudioSource>();
  if (!uiText) {
    log().error("Text component not found!");
    return;
  }
  word = uiText->text;
  // Must come before startSequence, which types the first character inside the call.
  uiText->text = "";
  startSequence(TypeText());
}

void AutoTypeText::onDisable() {
  if (uiText) uiText->text = "";
}

Sequence AutoTypeText::TypeText() {
  // Tested once, before the first character; when false, the text stays empty.
  if (!music) co_return;
  const std::string text = word;  // the text as it was when typing began
  for (size_t at = 0; at < text.size();) {
    const size_t length = characterLength(text, at);
    uiText->text.append(text, at, length);
    at += length;
    if (prefs().getInt(prefs_keys::kMusic) == 0 && !sound.empty() && audioSource)
      audioSource->playOneShot(sound);
    co_await wait(letterPause);
  }
}

}  // namespace cr
