/*
 * Spreads indexed jobs over threads that draw from one shared counter, their number read from the
 * environment, and blocks until the workers are joined.
 */
#include "tests/job_pool.hpp"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace zt::test {

unsigned job_count_in(const char* text, unsigned otherwise)
{
    if (text == nullptr || *text == '\0') {
        return otherwise;
    }
    unsigned jobs = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // The limit is tested before a digit is added, so 99999 is the largest count taken and
        // jobs cannot overflow.
        if (*c < '0' || *c > '9' || jobs > 9999) {
            return otherwise;
        }
        jobs = jobs * 10 + static_cast<unsigned>(*c - '0');
    }
    return jobs == 0 ? otherwise : jobs;
}

unsigned given_job_count()
{
    unsigned jobs = 2;
    for (const char* name :
         {"CMAKE_BUILD_PARALLEL_LEVEL", "CTEST_PARALLEL_LEVEL", "ZT_TEST_JOBS"}) {
        jobs = job_count_in(std::getenv(name), jobs);
    }
    return jobs;
}

void run_jobs(std::size_t count, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment hands each index to one worker. A job must not throw: that would
        // end the process.
        for (std::size_t i; (i = next++) < count;) {
            job(i);
        }
    };
    std::vector<std::thread> workers;
    const unsigned threads = given_job_count();
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back(work);
    }
    for (auto& worker : workers) {
        worker.join();
    }
}

} // namespace zt::test
