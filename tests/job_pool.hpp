// The fault matrix's pool of jobs: as many threads as the job count the tests are given.
#pragma once

#include <cstddef>
#include <functional>

namespace zt::test {

// The job count in `text`, a whole number from 1; `otherwise` for anything else.
unsigned job_count_in(const char* text, unsigned otherwise);

// The job count the tests are given: the last of CMAKE_BUILD_PARALLEL_LEVEL,
// CTEST_PARALLEL_LEVEL and ZT_TEST_JOBS that sets one; 2 when none does.
unsigned given_job_count();

// Calls `job` with every index below `count`, each once, on given_job_count() threads at once;
// returns when all are done.
void run_jobs(std::size_t count, const std::function<void(std::size_t)>& job);

} // namespace zt::test
