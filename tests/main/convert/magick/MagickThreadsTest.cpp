// ImageMagick's thread limit while commands on large pictures run.
#include "main/convert/MagickThreads.h"
#include "main/convert/MagickDriver.h"

#include <wand/MagickWand.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
size_t Limit()
{
    return static_cast<size_t>(GetMagickResourceLimit(ThreadResource));
}
} // namespace

TEST(MagickThreads, ALargePictureLowersTheLimitWhileItsCommandRunsAndTheLowestAskedForHolds)
{
    MagickStartup(PICTAVO_MAGICK_CONFIG_DIR);
    EXPECT_EQ(MagickThreads::LimitFor(4000, 32), 32u); // a 12-megapixel photo: as started
    EXPECT_EQ(MagickThreads::LimitFor(6000, 32), 21u);
    EXPECT_EQ(MagickThreads::LimitFor(12000, 32), 10u);
    EXPECT_EQ(MagickThreads::LimitFor(60000, 32), 8u); // one thread a core at least
    EXPECT_EQ(MagickThreads::LimitFor(60000, 2), 1u);

    const size_t start = Limit();
    if (start < 4)
        GTEST_SKIP() << "ImageMagick runs " << start << " threads here: nothing to lower";
    {
        const MagickThreads::Command photo(4000, 3000);
        const MagickThreads::Command unknown(0, 0);
        EXPECT_EQ(Limit(), start);
        const MagickThreads::Command scan(9000, 12000);
        EXPECT_EQ(Limit(), MagickThreads::LimitFor(12000, start));
        // A smaller large picture beside it, started and ended on another thread (another tab).
        std::thread([start] {
            const MagickThreads::Command smaller(6000, 4500);
            EXPECT_EQ(Limit(), MagickThreads::LimitFor(12000, start));
        }).join();
        EXPECT_EQ(Limit(), MagickThreads::LimitFor(12000, start));
    }
    EXPECT_EQ(Limit(), start);
    {
        const MagickThreads::Command smaller(6000, 4500);
        EXPECT_EQ(Limit(), MagickThreads::LimitFor(6000, start));
    }
    EXPECT_EQ(Limit(), start);
}
