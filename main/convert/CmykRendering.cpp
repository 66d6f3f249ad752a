#include "main/convert/CmykRendering.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
constexpr const char* kStandardCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kSrgb = "/usr/share/color/icc/ghostscript/srgb.icc";

bool Installed(const char* path)
{
    return ::access(path, R_OK) == 0;
}

// The colour space an ICC profile describes, from its header.
bool DescribesCmyk(const std::string& profile)
{
    return profile.size() >= 20 && profile.compare(16, 4, "CMYK") == 0;
}
} // namespace

bool CmykRendering::MayHoldCmyk(int fd)
{
    unsigned char head[4] = {};
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        return false;
    return (head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) || std::memcmp(head, "8BPS", 4) == 0 ||
           std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0;
}

std::vector<std::string> CmykRendering::Arguments(const std::string& embeddedProfile)
{
    if (!Installed(kStandardCmyk) || !Installed(kSrgb))
        return {};
    if (DescribesCmyk(embeddedProfile))
        return {"-profile", kSrgb};
    // A profile of another colour space cannot describe these numbers: it goes, and the
    // standard profile is assigned (a first "-profile" on a picture without one assigns it).
    std::vector<std::string> arguments;
    if (!embeddedProfile.empty())
        arguments = {"+profile", "icc"};
    arguments.insert(arguments.end(), {"-profile", kStandardCmyk, "-profile", kSrgb});
    return arguments;
}

std::string CmykRendering::SrgbProfile()
{
    std::ifstream file(kSrgb, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
