#pragma once

// Start-up work that depends on whether this process runs under a test harness
// (TOVAN_TEST_RUN=1 or the platform's test-host variable).
class AppTestEnvironment {
public:
    AppTestEnvironment() = delete;

    // Runs once per process, at the start of the launch; later calls do nothing. Notes a test
    // host in the log and otherwise does nothing.
    static void prepare();
    // What prepare() found.
    static bool isTestHost();
};
