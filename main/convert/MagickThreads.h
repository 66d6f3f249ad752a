#pragma once
// ImageMagick's thread limit for the commands running at a time. ImageMagick gives each
// parallel loop a share of its limit that grows with the loop's rows and is the whole limit
// from 8192 rows on. The program starts with four threads a core (RuntimeStart), so that an
// everyday photo's loops (4000 x 3000: about a third of the limit) run on all the cores; a
// larger picture would get more threads than that, up to four a core for a 108-megapixel scan,
// which then wait for each other. While a command works on a picture larger than a 12-megapixel
// photo, the limit is lowered in proportion to its longer side, so its loops take about as many
// threads as a photo's. With several commands at once the lowest limit any of them asks for
// holds; when the last ends, the limit is the one the program started with.

#include <cstddef>

class MagickThreads
{
public:
    // For the time of one command on a picture of that size; 0 x 0 (unknown) asks for nothing.
    class Command
    {
    public:
        Command(size_t width, size_t height);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        size_t m_limit = 0; // 0: none asked for
    };

    // The limit a picture with that longer side asks for, with start the limit the program
    // started with: start up to a 12-megapixel photo's side, less in proportion above it, and
    // never below a quarter of start (one thread a core).
    static size_t LimitFor(size_t longerSide, size_t start);
};
