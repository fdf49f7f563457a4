#include "Marbletab/App/MarbletabApp.h"

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <vector>

// Many small blocks freed at once (an import's records let go) are sorted back into free memory
// as they are freed: none wait for a later allocation, which would sort them all in one turn.
TEST(Allocator, SmallBlocksFreedTogetherAreNotLeftForALaterAllocationToSort)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    MarbletabApp::configureAllocator();
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(20'000);
    for (int i = 0; i < 20'000; ++i)
        blocks.push_back(std::make_unique<char[]>(size_t(40 + i % 5 * 16)));
    blocks.clear();
    const struct mallinfo2 info = mallinfo2();
    EXPECT_EQ(info.smblks, 0u) << info.fsmblks << " bytes wait on the fast lists";
#endif
}
