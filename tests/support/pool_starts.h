#pragma once

namespace lumavo::test {

// How many tasks any QThreadPool was handed with start(function) in this process so far: a test binary that
// asks has the start counted, then done by Qt as usual.
int poolStarts();

} // namespace lumavo::test
