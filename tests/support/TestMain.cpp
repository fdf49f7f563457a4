// Entry point of every test executable: one QApplication (offscreen or the private Xvfb,
// as run-test.sh chose) for the whole run, then GoogleTest.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
