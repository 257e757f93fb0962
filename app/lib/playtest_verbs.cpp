// The verb table: every family's rows in one list, and lookups by verb.

#include "app/lib/playtest_verbs.h"

#include <vector>

namespace cr::playtest {

// Joins the six verb families into one table and indexes it by verb value, so a lookup needs no
// search. Both containers are built on first use and then kept. The index holds addresses of table
// elements, so the table must not change once built.
unsigned VerbRow::refs() const {
  for (const Slot& s : words())
    if (s.kind == Slot::Kind::Ref) return s.refs;
  return 0;
}

std::string VerbRow::usage() const {
  std::string out(spelling);
  for (const Slot& s : words()) out += " " + std::string(s.usage);
  return out;
}

std::span<const VerbRow> verbTable() {
  static const std::vector<VerbRow> table = [] {
    std::vector<VerbRow> rows;
    for (auto family : {sceneVerbs(), controlVerbs(), stateVerbs(), inputVerbs(), objectExpectations(),
                        worldExpectations()})
      rows.insert(rows.end(), family.begin(), family.end());
    return rows;
  }();
  return table;
}

const VerbRow* rowOf(Verb verb) {
  static const std::vector<const VerbRow*> byVerb = [] {
    std::vector<const VerbRow*> index;
    for (const VerbRow& row : verbTable()) {
      const auto i = static_cast<size_t>(row.verb);
      // Verb values without a row stay null; if two rows shared a verb, the later would win.
      if (index.size() <= i) index.resize(i + 1, nullptr);
      index[i] = &row;
    }
    return index;
  }();
  const auto i = static_cast<size_t>(verb);
  return i < byVerb.size() ? byVerb[i] : nullptr;
}

}  // namespace cr::playtest
