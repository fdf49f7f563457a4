// Entry point of every test executable: one QApplication (offscreen or the private Xvfb,
// as run-test.sh chose) for the whole run, then GoogleTest.
#include <QApplication>
#include <gmock/gmock.h>

#include <cstdio>

namespace {

// CTest's SKIP_RETURN_CODE for every test (tovan_test in cmake/TovanTargets.cmake).
constexpr int kSkippedExitCode = 77;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A run that passed but skipped a case (no dbus-daemon, no mount namespace here) is reported to
    // CTest as skipped, not passed, so what this machine could not check shows.
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (result == 0 && skipped > 0) {
        std::printf("%d case(s) skipped: reported as a skipped run\n", skipped);
        return kSkippedExitCode;
    }
    return result;
}
