// A script that calls an operation returning Sequence and drops the result: nothing would run, so the
// build must refuse it. Built once with CITYRUN_KEEP_RESULT (must compile: the file itself is sound)
// and once without (must fail).
#include "platform/sequence.h"

namespace {
cr::Sequence Level5() { co_await cr::wait(1); }
}  // namespace

int main() {
#ifdef CITYRUN_KEEP_RESULT
  cr::Sequence kept = Level5();
  return kept.valid() ? 0 : 1;
#else
  Level5();
  return 0;
#endif
}
