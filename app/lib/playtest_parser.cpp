// Playtest lexer and parser: words, quotes, comments, REF forms, and each line read by its verb's row.

#include "app/lib/playtest_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/lib/playtest_verbs.h"

namespace cr::playtest {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdent(char c) { return isIdentStart(c) || isDigit(c); }

/// Reads an identifier at `pos`; empty when there is none.
std::string_view identifierAt(std::string_view s, size_t& pos) {
  const size_t begin = pos;
  if (pos < s.size() && isIdentStart(s[pos])) {
    ++pos;
    while (pos < s.size() && isIdent(s[pos])) ++pos;
  }
  return s.substr(begin, pos - begin);
}

/// Reads digits at `pos` as a size; false when there are none or they overflow.
bool indexAt(std::string_view s, size_t& pos, size_t& out) {
  const char* first = s.data() + pos;
  const char* last = s.data() + s.size();
  if (first == last || !isDigit(*first)) return false;
  auto [end, ec] = std::from_chars(first, last, out);
  if (ec != std::errc()) return false;
  pos += static_cast<size_t>(end - first);
  return true;
}

std::string quoteWord(const Word& w) {
  if (!w.quoted) return w.text;
  std::string out = "\"";
  for (char c : w.text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// The words of a spelling: "expect ads rewarded" -> expect, ads, rewarded.
std::vector<std::string_view> splitSpelling(std::string_view spelling) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < spelling.size()) {
    const size_t end = std::min(spelling.find(' ', i), spelling.size());
    out.push_back(spelling.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

/// The spelling words of a row of the table, split once.
const std::vector<std::string_view>& spellingWords(const VerbRow& row) {
  static const std::vector<std::vector<std::string_view>> split = [] {
    std::vector<std::vector<std::string_view>> out;
    for (const VerbRow& r : verbTable()) out.push_back(splitSpelling(r.spelling));
    return out;
  }();
  return split[static_cast<size_t>(&row - verbTable().data())];
}

/// Whether the line's first words are `words`, written bare (a quoted word is never a keyword).
bool startsWith(const std::vector<Word>& line, const std::vector<std::string_view>& words) {
  if (line.size() < words.size()) return false;
  for (size_t i = 0; i < words.size(); ++i)
    if (line[i].quoted || line[i].text != words[i]) return false;
  return true;
}

/// The rows spelled `prefix` followed by one more word: the alternatives after a shared beginning.
std::vector<const VerbRow*> rowsAfter(const std::vector<std::string_view>& prefix) {
  std::vector<const VerbRow*> out;
  for (const VerbRow& row : verbTable()) {
    const auto& words = spellingWords(row);
    if (words.size() != prefix.size() + 1) continue;
    if (std::equal(prefix.begin(), prefix.end(), words.begin())) out.push_back(&row);
  }
  return out;
}

/// The words of a row after its spelling, as its usage line shows them.
std::string tailOf(const VerbRow& row) { return row.usage().substr(row.spelling.size()); }

/// One usage line for verbs that differ only in their last spelling word and take the same words after
/// it ("key down|up NAME"); empty when the rows after `prefix` are not such a family.
std::string familyUsage(const std::vector<std::string_view>& prefix) {
  if (prefix.empty()) return {};
  for (const VerbRow& row : verbTable())
    if (spellingWords(row) == prefix) return {};  // the prefix is a verb of its own
  const auto family = rowsAfter(prefix);
  if (family.empty()) return {};
  std::string alternatives;
  for (const VerbRow* row : family) {
    if (tailOf(*row) != tailOf(*family.front())) return {};
    alternatives += (alternatives.empty() ? "" : "|") + std::string(spellingWords(*row).back());
  }
  std::string out;
  for (std::string_view w : prefix) out += std::string(w) + " ";
  return out + alternatives + tailOf(*family.front());
}

/// Parsing of one line's words into a Command, by the row of its verb; each check fails with a reason
/// naming the usage.
class LineParser {
 public:
  LineParser(const std::vector<Word>& words, Command& cmd, std::string& error)
      : w_(words), cmd_(cmd), error_(error) {}

  bool parse() {
    const VerbRow* row = nullptr;
    size_t used = 0;
    for (const VerbRow& r : verbTable()) {
      const auto& words = spellingWords(r);
      if (words.size() > used && startsWith(w_, words)) row = &r, used = words.size();
    }
    if (!row) return unknown();
    cmd_.verb = row->verb;
    auto prefix = spellingWords(*row);
    prefix.pop_back();
    row_ = row;
    prefix_ = std::move(prefix);
    return words(*row, used);
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  /// The usage a malformed line is told: its verb's family ("key down|up NAME"), else its own.
  std::string usage() const {
    std::string family = familyUsage(prefix_);
    return family.empty() ? row_->usage() : family;
  }

  /// No row is spelled by the line's first words: name the family they begin, or the unknown verb.
  bool unknown() {
    std::vector<std::string_view> prefix;  // the longest run of first words that begins some spelling
    for (const Word& w : w_) {
      if (w.quoted) break;
      auto longer = prefix;
      longer.push_back(w.text);
      bool begins = false;
      for (const VerbRow& row : verbTable()) {
        const auto& words = spellingWords(row);
        begins = begins ||
                 (words.size() > longer.size() && std::equal(longer.begin(), longer.end(), words.begin()));
      }
      if (!begins) break;
      prefix = std::move(longer);
    }
    if (prefix.empty()) return fail("unknown verb \"" + w_[0].text + "\"");
    const std::string family = familyUsage(prefix);
    if (!family.empty()) return fail("usage: " + family);
    std::string begun;
    for (std::string_view w : prefix) begun += (begun.empty() ? "" : " ") + std::string(w);
    if (w_.size() == prefix.size()) return fail("usage: " + begun + " WHAT ...");
    bool expectations = true;
    for (const VerbRow* row : rowsAfter(prefix)) expectations = expectations && row->expectation();
    return fail(std::string(expectations ? "unknown expectation" : "unknown verb") + " \"" + begun + " " +
                w_[prefix.size()].text + "\"");
  }

  /// Reads the words after the spelling into the command, slot by slot.
  bool words(const VerbRow& row, size_t at) {
    size_t needed = at, optional = 0;
    bool open = false;  // a slot of several words takes what the others leave
    for (const Slot& s : row.words()) {
      if (s.optional)
        ++optional;
      else
        ++needed;
      open = open || s.kind == Slot::Kind::Key;
    }
    if (w_.size() < needed || (!open && w_.size() > needed + optional)) return fail("usage: " + usage());
    const auto slots = row.words();
    for (size_t k = 0; k < slots.size(); ++k) {
      const Slot& s = slots[k];
      if (at >= w_.size()) break;  // an optional slot left out
      if (s.kind == Slot::Kind::Key) {
        const size_t end = w_.size() - (slots.size() - k - 1);
        if (!keyName(at, end)) return false;
        at = end;
        continue;
      }
      if (!slot(row, s, w_[at])) return false;
      ++at;
    }
    return true;
  }

  bool slot(const VerbRow& row, const Slot& s, const Word& w) {
    switch (s.kind) {
      case Slot::Kind::Ref:
        return refOf(s, w);
      case Slot::Kind::Scene:
        if (!w.quoted && !w.text.empty() && w.text[0] == '#') {
          int n = 0;
          if (!parseInt(std::string_view(w.text).substr(1), n) || n < 0)
            return fail("\"" + w.text + "\" is not a build position (#0, #1, ...)");
          cmd_.buildIndex = n;
          return true;
        }
        return name(w, false);
      case Slot::Kind::Int: {
        int v = 0;
        if (w.quoted || !parseInt(w.text, v))
          return fail("\"" + w.text + "\" is not a whole number (usage: " + usage() + ")");
        if (s.hasMin && v < s.min) return fail("\"" + w.text + "\" must be at least " + whole(s.min));
        if (s.max > 0 && v > s.max)
          return fail("\"" + w.text + "\" " + std::string(row.spelling) + " is more than " + whole(s.max) +
                      " in one line");
        cmd_.numbers.push_back(v);
        return true;
      }
      case Slot::Kind::Number:
      case Slot::Kind::Tolerance: {
        double v = 0;
        if (w.quoted || !parseNumber(w.text, v))
          return fail("\"" + w.text + "\" is not a number (usage: " + usage() + ")");
        if (s.hasMin && (s.strictMin ? !(v > s.min) : !(v >= s.min)))
          return fail("\"" + w.text + "\" must be " + (s.strictMin ? "above " : "at least ") + whole(s.min));
        if (s.kind == Slot::Kind::Tolerance)
          cmd_.tolerance = v;
        else
          cmd_.numbers.push_back(v);
        return true;
      }
      case Slot::Kind::Text:
        return name(w, s.mayBeEmpty);
      case Slot::Kind::Value:
        cmd_.value = w;
        return true;
      case Slot::Kind::Layer:
        cmd_.layer = w.text;
        return true;
      case Slot::Kind::Choice: {
        // "first|second": the first sets `shown`.
        const size_t bar = s.choices.find('|');
        const std::string_view first = s.choices.substr(0, bar), second = s.choices.substr(bar + 1);
        if (w.quoted || (w.text != first && w.text != second)) return fail("usage: " + usage());
        cmd_.shown = w.text == first;
        return true;
      }
      case Slot::Kind::File: {
        if (!name(w, false)) return false;
        const std::string_view ext = s.extension;
        if (w.text.size() <= ext.size() || w.text.compare(w.text.size() - ext.size(), ext.size(), ext) != 0)
          return fail("\"" + w.text + "\" is not a " + std::string(ext) + " file (usage: " + usage() + ")");
        return true;
      }
      case Slot::Kind::Key:
        break;
    }
    return false;
  }

  bool refOf(const Slot& s, const Word& w) {
    RefExpr r;
    std::string why;
    const bool parsed = parseRef(w.text, r, why);
    if (s.refs == kOperation) {
      // Class.operation: a class and a name, nothing more.
      if (!parsed || r.kind != RefExpr::Kind::Class || r.field.empty() || r.index || !r.children.empty())
        return fail("\"" + w.text + "\" is not Class.operation");
    } else if (!parsed) {
      return fail(why);
    }
    cmd_.ref = std::move(r);
    return true;
  }
  bool name(const Word& w, bool allowEmpty) {
    if (!allowEmpty && w.text.empty()) return fail("usage: " + usage() + " (empty word)");
    cmd_.name = w.text;
    return true;
  }
  /// A key's name as SDL writes it: one word, or several joined by blanks ("Left Shift" may be written
  /// with or without quotes).
  bool keyName(size_t begin, size_t end) {
    std::string joined;
    for (size_t i = begin; i < end; ++i) joined += (i == begin ? "" : " ") + w_[i].text;
    if (joined.empty()) return fail("usage: " + usage() + " (empty key name)");
    cmd_.name = std::move(joined);
    return true;
  }
  static std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

  const std::vector<Word>& w_;
  Command& cmd_;
  std::string& error_;
  const VerbRow* row_ = nullptr;
  std::vector<std::string_view> prefix_;
};

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;  // from_chars does not take a leading plus
  double v = 0;
#ifdef __cpp_lib_to_chars
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
#else
  // A standard library without floating-point from_chars (the browser build's): the same decimal form,
  // [-]digits[.digits][e[+|-]digits], checked here and read by strtod.
  const std::string_view body(first, static_cast<size_t>(last - first));
  size_t at = body.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < body.size() && isDigit(body[at])) ++at;
    return at - from;
  };
  size_t mantissa = digits();
  if (at < body.size() && body[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  if (at != body.size()) return false;
  v = std::strtod(std::string(body).c_str(), nullptr);
  if (!std::isfinite(v)) return false;
#endif
  out = v;
  return true;
}

bool parseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  int v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last) return false;
  out = v;
  return true;
}

bool lexLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#' && !(i + 1 < line.size() && isDigit(line[i + 1]))) return true;  // a comment
    Word w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= line.size()) break;
          const char e = line[i++];
          if (e != '"' && e != '\\') {
            error = std::string("unknown escape \\") + e + " (only \\\" and \\\\)";
            return false;
          }
          w.text += e;
          continue;
        }
        w.text += c;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      if (i < line.size() && !isBlank(line[i])) {
        error = "text right after a closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !isBlank(line[i])) {
        if (line[i] == '"') {
          error = "a quote inside a word (quote the whole word)";
          return false;
        }
        w.text += line[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return true;
}

bool parseRef(std::string_view text, RefExpr& ref, std::string& error) {
  ref = RefExpr{};
  ref.text = std::string(text);
  auto bad = [&](const std::string& why) {
    error = "\"" + std::string(text) + "\" is not a reference: " + why;
    return false;
  };
  if (text.rfind("tag:", 0) == 0) {
    ref.kind = RefExpr::Kind::Tag;
    ref.name = std::string(text.substr(4));
    if (ref.name.empty()) return bad("tag: needs a tag");
    return true;
  }
  if (!text.empty() && text[0] == '@') {
    ref.kind = RefExpr::Kind::Path;
    ref.name = std::string(text.substr(1));
    if (ref.name.empty()) return bad("@ needs an object path");
    if (ref.name.front() == '/' || ref.name.back() == '/' || ref.name.find("//") != std::string::npos)
      return bad("an object path has a name between every /");
    return true;
  }
  size_t pos = 0;
  ref.kind = RefExpr::Kind::Class;
  ref.name = std::string(identifierAt(text, pos));
  if (ref.name.empty()) return bad("expected Class, Class.field, tag:TAG or @path");
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    ref.field = std::string(identifierAt(text, pos));
    if (ref.field.empty()) return bad("expected a field name after the dot");
    if (pos < text.size() && text[pos] == '[') {
      ++pos;
      size_t index = 0;
      if (!indexAt(text, pos, index) || pos >= text.size() || text[pos] != ']')
        return bad("expected [index] with a whole number");
      ++pos;
      ref.index = index;
    }
  }
  while (pos < text.size() && text[pos] == '/') {
    ++pos;
    size_t child = 0;
    if (!indexAt(text, pos, child)) return bad("expected a child number after /");
    ref.children.push_back(child);
  }
  if (pos != text.size()) return bad("unexpected \"" + std::string(text.substr(pos)) + "\"");
  return true;
}

bool isExpectation(Verb verb) {
  const VerbRow* row = rowOf(verb);
  return row && row->expectation();
}

std::optional<Command> parseLine(std::string_view line, int lineNumber, std::string& error) {
  error.clear();
  std::vector<Word> words;
  if (!lexLine(line, words, error)) return std::nullopt;
  if (words.empty()) return std::nullopt;
  Command cmd;
  cmd.line = lineNumber;
  for (const Word& w : words) cmd.source += (cmd.source.empty() ? "" : " ") + quoteWord(w);
  LineParser p(words, cmd, error);
  if (!p.parse()) return std::nullopt;
  return cmd;
}

bool parseScript(std::string_view text, Script& script, ParseError& error) {
  script.commands.clear();
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::string why;
    auto cmd = parseLine(text.substr(start, end - start), lineNumber, why);
    if (cmd) {
      script.commands.push_back(std::move(*cmd));
    } else if (!why.empty()) {
      error = {lineNumber, why};
      return false;
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace cr::playtest
