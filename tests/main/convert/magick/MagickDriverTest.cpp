/*
 * Tests the ImageMagick conversion driver (converting, compressing, size queries, aborting,
 * shutdown and cleanup of leftovers) against real files. Inputs are made by the ImageMagick and
 * libheif command-line tools, or built byte by byte with zlib, and results are read back through
 * the CLI. Each test gets a fixture that starts the driver with the configuration folder and works
 * in its own temporary folder. Successful calls are checked for format and dimensions. Failing
 * calls are checked for their exact error text, for leaving no output or hidden ".~" file, and for
 * not blocking or crashing the process.
 */
#include "main/convert/MagickDriver.h"
#include "main/convert/MagickLeftovers.h"
#include "main/convert/OutputNames.h"
#include "tests/main/convert/magick/ExifKit.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <wand/MagickWand.h>

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using testsupport::Exists;
using testsupport::TempDir;

namespace
{
// Single-quotes text for sh: each embedded quote becomes '\'' (close, escaped quote, reopen), so
// it's gives 'it'\''s' and the shell passes it as one word.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command of the test itself (making inputs, reading results with the CLI).
std::string Shell(const std::string& command)
{
    // Stderr is thrown away, so the result holds only the command's standard output, which the
    // tests compare exactly.
    return testsupport::CommandOutput(command + " 2>/dev/null");
}

// The spec goes in unquoted so it can hold several CLI options and images; only the path is
// quoted. The ASSERT in this void helper returns from the helper, not from the calling test.
void MakeImage(const std::string& spec, const std::string& path)
{
    Shell("convert " + spec + " " + Quote(path));
    ASSERT_TRUE(Exists(path)) << path;
}

// "<format> <width>x<height>" of the first image of a file, read by the CLI from a copy
// under a plain name (the CLI would read an awkward name as syntax).
std::string Describe(const std::string& path)
{
    // Every call overwrites the same probe file under the test root, then reads that copy.
    const std::string probe = testsupport::TestRoot() + "/probe";
    testsupport::WriteFile(probe, testsupport::ReadFile(path));
    // head keeps only the first frame's line of a multi-image file; the result still ends in "\n",
    // which the expectations include.
    return Shell("identify -format '%m %wx%h\\n' " + Quote(probe) + " | head -n 1");
}

// Sorted set of a folder's entries without "." and ".."; not recursive, and a folder that cannot
// be opened gives an empty set.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

// One PNG chunk: length, type, data and CRC.
std::string PngChunk(const std::string& type, const std::string& data)
{
    // The big-endian length counts only the data, not the type or CRC; the CRC is chained over the
    // four type bytes and then the data, so the type must be exactly four bytes.
    std::string bytes;
    for (int shift : {24, 16, 8, 0})
        bytes += char((data.size() >> shift) & 0xff);
    bytes += type + data;
    const uLong crc = ::crc32(::crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4),
                              reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    for (int shift : {24, 16, 8, 0})
        bytes += char((crc >> shift) & 0xff);
    return bytes;
}

// The IHDR data of a square 8-bit RGB picture.
std::string RgbPngHeader(uint32_t side)
{
    // Width and height are both side, each written as four big-endian bytes.
    std::string header;
    for (int i = 0; i < 2; ++i)
        for (int shift : {24, 16, 8, 0})
            header += char((side >> shift) & 0xff);
    // The explicit length of 5 is needed because the literal holds zero bytes; together with the
    // eight size bytes they make the 13-byte IHDR data.
    return header + std::string("\x08\x02\0\0\0", 5);
}

// A HEIF file whose size boxes ("ispe") say width x height.
std::string WithHeifSize(std::string heic, uint32_t width, uint32_t height)
{
    // Every "ispe" occurrence is patched. The four bytes right after the type are version and
    // flags, so width sits at type+8 and height at type+12, each 32-bit big-endian.
    for (size_t at = heic.find("ispe"); at != std::string::npos; at = heic.find("ispe", at + 1))
    {
        for (int i = 0; i < 4; ++i)
        {
            heic[at + 8 + i] = char((width >> (24 - 8 * i)) & 0xff);
            heic[at + 12 + i] = char((height >> (24 - 8 * i)) & 0xff);
        }
    }
    return heic;
}

// libheif's own reason for not reading a file, without the line end it may have.
std::string LibheifReason(const std::string& path)
{
    // Asks libheif directly, without ImageMagick, and keeps the message of the error it returns.
    heif_context* context = heif_context_alloc();
    std::string reason = heif_context_read_from_file(context, path.c_str(), nullptr).message;
    heif_context_free(context);
    // If the message is only spaces and newlines, find_last_not_of gives npos, npos+1 wraps to 0,
    // and the result is empty.
    return reason.substr(0, reason.find_last_not_of(" \n") + 1);
}

// Fixture shared by every test: each test starts the driver and gets its own temporary folder,
// with In() giving paths inside it.
class MagickDriver : public ::testing::Test
{
protected:
    void SetUp() override { MagickStartup(PICTAVO_MAGICK_CONFIG_DIR); }
    TempDir m_dir{"magick"};
    // Joins a file name onto the test folder with TempDir's operator/.
    std::string In(const std::string& name) const { return m_dir / name; }
};
} // namespace

// All nine input types against three output types, 27 conversions in all; the size must survive
// and the format must follow the output extension.
TEST_F(MagickDriver, ConvertsEveryInputTypeToEveryOutputType)
{
    const std::vector<std::string> inputs = {"png", "jpg", "jpeg", "bmp", "psd", "gif", "tif", "tiff"};
    for (const std::string& type : inputs)
        MakeImage("-size 32x24 gradient:red-blue", In("in." + type));
    // The HEIF input is encoded from the PNG by libheif's encoder tool, so it has the same 32x24
    // picture.
    Shell("heif-enc -q 90 -o " + Quote(In("in.heic")) + " " + Quote(In("in.png")));
    ASSERT_TRUE(Exists(In("in.heic")));

    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"png", "PNG"}, {"jpg", "JPEG"}, {"bmp", "BMP"}};
    for (const std::string type : {"png", "jpg", "jpeg", "bmp", "psd", "gif", "tif", "tiff", "heic"})
    {
        for (const auto& [ext, format] : outputs)
        {
            const std::string out = m_dir / ("out-" + std::string(type) + "." + ext);
            std::string error;
            EXPECT_TRUE(ConvertImageFile(In(std::string("in.") + type), out, error)) << type << " " << error;
            // The ".jpg" extension must come out as JPEG, and the 32x24 size must be kept for
            // every input.
            EXPECT_EQ(Describe(out), format + " 32x24\n") << type << " -> " << ext;
        }
    }
}

// CompressImageFile takes a scale percentage and then a quality: 10 shrinks 200x100 to 20x10 and
// 50 halves it to 100x50.
TEST_F(MagickDriver, CompressionResizesAndStripsByQuality)
{
    MakeImage("-size 200x100 plasma:fractal -set comment keepme", In("photo.jpg"));
    // Preset so the test can see that a successful call leaves the error text as it was.
    std::string error = "untouched";
    ASSERT_TRUE(CompressImageFile(In("photo.jpg"), In("q100.jpg"), 100, 100, error));
    EXPECT_EQ(error, "untouched"); // no reason from ImageMagick leaves the caller's text
    EXPECT_EQ(Describe(In("q100.jpg")), "JPEG 200x100\n");
    // At scale 100 and quality 100 the comment written into the input is still present.
    EXPECT_EQ(Shell("identify -format '%c' " + Quote(In("q100.jpg"))), "keepme");

    ASSERT_TRUE(CompressImageFile(In("photo.jpg"), In("q99.jpg"), 10, 99, error));
    EXPECT_EQ(Describe(In("q99.jpg")), "JPEG 20x10\n");
    // At quality 99 the file records quality 99 and the comment is gone, so the output's metadata
    // is stripped.
    EXPECT_EQ(Shell("identify -format '%Q %c' " + Quote(In("q99.jpg"))), "99 ");

    // Half of 200x100 is 100x50, written as PNG because of the extension.
    ASSERT_TRUE(CompressImageFile(In("photo.jpg"), In("half.png"), 50, 80, error));
    EXPECT_EQ(Describe(In("half.png")), "PNG 100x50\n");
}

TEST_F(MagickDriver, SizeQueryReadsOneImageAndLeavesSeveralAlone)
{
    MakeImage("-size 640x480 xc:white", In("a.png"));
    int width = 0;
    int height = 0;
    std::string error;
    EXPECT_TRUE(GetImageSize(In("a.png"), width, height, error));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    MakeImage("-size 10x10 xc:red xc:blue xc:green", In("three.gif"));
    // Preset to 7 to show that for a file of three images the call still returns true but leaves
    // width and height unchanged.
    width = height = 7;
    EXPECT_TRUE(GetImageSize(In("three.gif"), width, height, error));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 7);

    EXPECT_FALSE(GetImageSize(In("missing.png"), width, height, error));
    // A missing file fails, and the reason names the file.
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

// A three-frame GIF, a two-page TIFF and a layered PSD must each give exactly one output file.
TEST_F(MagickDriver, MultiImageInputsWriteExactlyOneFile)
{
    MakeImage("-size 10x10 xc:red xc:blue xc:green", In("anim.gif"));
    MakeImage("-size 12x8 xc:red -size 30x30 xc:blue -adjoin", In("pages.tif"));
    MakeImage("-size 16x16 xc:red \\( -size 8x8 xc:blue \\) -adjoin", In("layers.psd"));
    std::string error;
    ASSERT_TRUE(ConvertImageFile(In("anim.gif"), In("anim.png"), error)) << error;
    ASSERT_TRUE(ConvertImageFile(In("pages.tif"), In("pages.jpg"), error)) << error;
    ASSERT_TRUE(ConvertImageFile(In("layers.psd"), In("layers.bmp"), error)) << error;
    // The TIFF's first page, 12x8, is the one converted, not the 30x30 second page.
    EXPECT_EQ(Describe(In("pages.jpg")), "JPEG 12x8\n");
    EXPECT_EQ(Names(m_dir.path()), (std::set<std::string>{"anim.gif", "pages.tif", "layers.psd", "anim.png",
                                                          "pages.jpg", "layers.bmp"}));
}

// These names contain brackets, percent, glob characters, a format prefix, a leading dash, an at
// sign and non-ASCII text; ImageMagick's filename handling could read such characters as syntax
// rather than as part of the name.
TEST_F(MagickDriver, FileNamesAreDataNeverSyntax)
{
    const std::vector<std::string> names = {"a[1].png", "b%d.png", "c*.png",   "d?.png",    "png:e.png",
                                            "-f.png",   "g h.png", "图片.png", "@list.png", "j]k[.png"};
    // Decoys whose names a glob such as "c*" or "d?" would match, so any expansion would pick up a
    // different file.
    MakeImage("-size 9x7 xc:red", In("cX.png")); // what "c*" or "c?" would expand to
    MakeImage("-size 9x7 xc:red", In("dX.png"));
    for (const std::string& name : names)
    {
        // made under a plain name: the CLI would read the name as syntax
        MakeImage("-size 9x7 xc:orange", In("plain.png"));
        ASSERT_EQ(std::rename(In("plain.png").c_str(), (m_dir / name).c_str()), 0) << name;
    }
    for (const std::string& name : names)
    {
        const std::string out = m_dir / ("out " + name + ".jpg");
        std::string error;
        ASSERT_TRUE(ConvertImageFile(m_dir / name, out, error)) << name << ": " << error;
        EXPECT_EQ(Describe(out), "JPEG 9x7\n") << name;
    }
    // one output per input and nothing else (no -0/-1 siblings, no glob fan-out)
    EXPECT_EQ(Names(m_dir.path()).size(), 2 + names.size() * 2);
}

TEST_F(MagickDriver, BadInputsFailWithTheRootReasonAndLeaveNoOutput)
{
    testsupport::WriteFile(In("garbage.jpg"), "this is not an image");
    testsupport::WriteFile(In("empty.png"), "");
    MakeImage("-size 300x300 plasma:", In("big.jpg"));
    const std::string whole = testsupport::ReadFile(In("big.jpg"));
    // The first 200 bytes of a real JPEG make a file that breaks off early in its data.
    testsupport::WriteFile(In("cut.jpg"), whole.substr(0, 200));
    // Ends in the middle of its pixels: libjpeg only warns and fills the rest with grey.
    testsupport::WriteFile(In("half.jpg"), whole.substr(0, whole.size() * 6 / 10));
    for (const std::string name : {"garbage.jpg", "empty.png", "cut.jpg", "half.jpg", "missing.png"})
    {
        std::string error;
        EXPECT_FALSE(ConvertImageFile(In(name), In("out.png"), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        // The error must contain neither " @ ", nor a descriptor name, nor the driver's temporary
        // folder, so it refers only to the user's paths.
        EXPECT_EQ(error.find(" @ "), std::string::npos) << error;
        EXPECT_EQ(error.find("fd:"), std::string::npos) << error;
        EXPECT_EQ(error.find(MagickTemporaryFolder()), std::string::npos) << error;
        EXPECT_FALSE(Exists(In("out.png"))) << name;
    }
    std::string error;
    // Compression refuses the half file too, even though libjpeg only warned, and quotes that
    // warning with the input's name.
    EXPECT_FALSE(CompressImageFile(In("half.jpg"), In("half-small.jpg"), 50, 80, error));
    EXPECT_NE(error.find("Premature end of JPEG file `" + In("half.jpg") + "'"), std::string::npos) << error;
    EXPECT_FALSE(Exists(In("half-small.jpg")));

    // Stray bytes before a marker (common in camera files) are only a warning: it converts.
    const size_t afterApp0 =
        4 + ((static_cast<unsigned char>(whole[4]) << 8) | static_cast<unsigned char>(whole[5]));
    testsupport::WriteFile(In("stray.jpg"), whole.substr(0, afterApp0) + "abc" + whole.substr(afterApp0));
    error.clear();
    EXPECT_TRUE(ConvertImageFile(In("stray.jpg"), In("stray.png"), error)) << error;
    // Success still reports the warning's text in error, which this test reads to confirm that the
    // damage was seen.
    EXPECT_NE(error.find("extraneous bytes"), std::string::npos) << "the warning was there: " << error;
    EXPECT_EQ(Describe(In("stray.png")), "PNG 300x300\n");

    // a PNG named .jpg is still a picture: ImageMagick goes by its content
    MakeImage("-size 5x5 xc:blue", In("real.png"));
    std::rename(In("real.png").c_str(), In("named.jpg").c_str());
    // The bytes are PNG although the name ends in .jpg; conversion must succeed.
    EXPECT_TRUE(ConvertImageFile(In("named.jpg"), In("named.bmp"), error)) << error;
    // only the inputs and the good outputs are left: no temporary files
    for (const std::string& name : Names(m_dir.path()))
        EXPECT_NE(name.rfind(".~", 0), 0u) << name;
}

TEST_F(MagickDriver, FifosSocketsDevicesAndFoldersAreRefusedWithoutBlocking)
{
    // Four inputs that are not regular files: a FIFO, a bound Unix socket, a symlink to a
    // character device, and a directory.
    ASSERT_EQ(::mkfifo(In("fifo.jpg").c_str(), 0600), 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf stops at the size of sun_path, so a long test path is cut short rather than
    // overflowing it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", In("socket.png").c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("/dev/zero", In("device.png").c_str()), 0);
    ASSERT_EQ(::mkdir(In("folder.png").c_str(), 0700), 0);
    MakeImage("-size 5x5 xc:blue", In("real.png"));

    using Call = std::function<bool(const std::string&, std::string&)>;
    const std::vector<std::pair<const char*, Call>> calls = {
        {"convert",
         [&](const std::string& in, std::string& e) { return ConvertImageFile(in, In("o.png"), e); }},
        {"compress", [&](const std::string& in,
                         std::string& e) { return CompressImageFile(in, In("o.jpg"), 50, 80, e); }},
        {"size",
         [](const std::string& in, std::string& e) {
             int w = 0, h = 0;
             return GetImageSize(in, w, h, e);
         }},
    };
    for (const std::string name : {"fifo.jpg", "socket.png", "device.png", "folder.png"})
    {
        for (const auto& [what, call] : calls)
        {
            std::string error;
            // Each call runs on its own thread so the test can notice an open that blocks; error
            // is filled through the reference.
            auto answer = std::async(std::launch::async, [&] { return call(In(name), error); });
            if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            {
                ADD_FAILURE() << what << " blocked on " << name;
                // a writer releases the blocked open, so the test ends instead of hanging
                ::close(::open(In("fifo.jpg").c_str(), O_WRONLY | O_NONBLOCK));
                answer.wait();
                continue;
            }
            EXPECT_FALSE(answer.get()) << what << " " << name;
            // Every kind of input, through each of the three calls, must fail with "`path': not a
            // regular file".
            EXPECT_NE(error.find("`" + In(name) + "': not a regular file"), std::string::npos) << error;
        }
    }
    ::close(server);
    // the size query still answers for a real file
    int width = 0, height = 0;
    std::string error;
    EXPECT_TRUE(GetImageSize(In("real.png"), width, height, error));
    EXPECT_EQ(width, 5);
}

// Files that claim a huge size must be refused before decoding, while a real 12000x9000 photo must
// still compress.
TEST_F(MagickDriver, ImagesPastTheSizeLimitsAreRefusedAtOnceAndA108MegapixelPhotoConverts)
{
    // A few dozen bytes that claim a huge picture: the header and one tiny compressed row.
    auto bomb = [this](const std::string& name, uint32_t side) {
        const std::string header = RgbPngHeader(side);
        // The compressed data is only one 16-byte row of zeros, far short of what the header
        // claims.
        const std::string row(16, '\0');
        // 64 bytes is more than compressBound gives for 16 bytes of input. packedSize goes in as
        // the room available and comes out as the length used.
        std::string packed(64, '\0');
        uLongf packedSize = packed.size();
        ::compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                   reinterpret_cast<const Bytef*>(row.data()), row.size());
        packed.resize(packedSize);
        testsupport::WriteFile(In(name), std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
                                             PngChunk("IDAT", packed) + PngChunk("IEND", ""));
    };
    bomb("claims-30000.png", 30000);
    bomb("claims-20000.png", 20000);
    // The whole file is under 100 bytes, while 30000x30000 RGB would need 2.7 billion bytes of
    // pixels.
    ASSERT_LT(testsupport::ReadFile(In("claims-30000.png")).size(), 100u);
    for (const std::string name : {"claims-30000.png", "claims-20000.png"})
    {
        std::string error;
        EXPECT_FALSE(ConvertImageFile(In(name), In("bomb.jpg"), error));
        // Both 900 and 400 megapixels are refused with "image too large to convert", naming the
        // input.
        EXPECT_NE(error.find("image too large to convert `" + In(name) + "'"), std::string::npos) << error;
        EXPECT_FALSE(CompressImageFile(In(name), In("bomb.jpg"), 50, 80, error));
        EXPECT_NE(error.find("image too large to convert `" + In(name) + "'"), std::string::npos) << error;
        EXPECT_EQ(error.find(MagickTemporaryFolder()), std::string::npos) << error;
        EXPECT_FALSE(Exists(In("bomb.jpg")));
    }

    // Today's largest camera photos, 12000 x 9000, are well inside the limits.
    Shell("MAGICK_CONFIGURE_PATH=" + Quote(PICTAVO_MAGICK_CONFIG_DIR) +
          " convert -size 12000x9000 gradient:navy-orange -quality 85 " + Quote(In("photo108.jpg")));
    ASSERT_TRUE(Exists(In("photo108.jpg")));
    std::string error;
    ASSERT_TRUE(CompressImageFile(In("photo108.jpg"), In("photo108-half.jpg"), 50, 80, error)) << error;
    // -ping reads only the header; half of 12000x9000 is 6000x4500.
    EXPECT_EQ(Shell("identify -ping -format '%wx%h' " + Quote(In("photo108-half.jpg"))), "6000x4500");
}

namespace
{
// A real 15000 x 15000 PNG of one colour (225 megapixels in 700 KB): its rows, deflated as
// they are made.
void WriteLargeFlatPng(const std::string& path)
{
    constexpr uint32_t kSide = 15000;
    const std::string header = RgbPngHeader(kSide);
    // Each row is a filter byte of 0 followed by 15000 pixels of 3 bytes each, 45001 bytes in all.
    std::string row(1 + 3 * kSide, '\0');
    // Every pixel gets the same three bytes, so the rows compress to almost nothing.
    for (size_t i = 1; i < row.size(); i += 3)
        row.replace(i, 3, "\x20\x90\xd0");
    // Deflate level 1 is used, and only compressed output is kept in memory, never the 675 MB of
    // raw rows.
    z_stream stream = {};
    ::deflateInit(&stream, 1);
    std::string packed;
    std::string buffer(1 << 16, '\0');
    // The loop runs kSide+1 times: the extra pass feeds no input and calls Z_FINISH to close the
    // stream.
    for (uint32_t y = 0; y <= kSide; ++y)
    {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = y < kSide ? static_cast<uInt>(row.size()) : 0;
        // The loop drains output while deflate fills the whole buffer; when avail_out is nonzero,
        // zlib has taken all the input.
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            ::deflate(&stream, y < kSide ? Z_NO_FLUSH : Z_FINISH);
            packed.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    ::deflateEnd(&stream);
    testsupport::WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
                                     PngChunk("IDAT", packed) + PngChunk("IEND", ""));
}
} // namespace

// The disk limit for the pixel cache is lowered to 1 GiB, so a 225-megapixel picture fits neither
// in memory nor on disk.
TEST_F(MagickDriver, AnImagePastTheCacheLimitsFailsWithItsReasonAndLeavesNoFile)
{
    WriteLargeFlatPng(In("real_225mp.png"));
    // Past the memory the policy keeps pixels in; a disk that can take no more than 1 GiB of
    // pixel cache (as when it is nearly full).
    const MagickSizeType disk = GetMagickResourceLimit(DiskResource);
    ASSERT_EQ(SetMagickResourceLimit(DiskResource, MagickSizeType{1} << 30), MagickTrue);
    std::string convertError, compressError;
    const bool converted = ConvertImageFile(In("real_225mp.png"), In("real_225mp.jpg"), convertError);
    const bool compressed = CompressImageFile(In("real_225mp.png"), In("small.jpg"), 50, 80, compressError);
    // The limit is restored before any check, so it is in place again however the expectations
    // turn out.
    SetMagickResourceLimit(DiskResource, disk);
    for (const auto& [ok, error] : {std::pair{converted, convertError}, std::pair{compressed, compressError}})
    {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("image too large to convert `" + In("real_225mp.png") +
                             "' (cache resources exhausted)"),
                  std::string::npos)
            << error;
    }
    // Only the input remains: no partial output and no hidden temporary file.
    EXPECT_EQ(Names(m_dir.path()), std::set<std::string>{"real_225mp.png"}) << "no output, empty or hidden";
}

TEST_F(MagickDriver, ATemporaryFolderWithoutRoomForThePixelsFailsTheFileAndTheProgramLives)
{
    WriteLargeFlatPng(In("real_225mp.png"));
    // The converter, in a mount namespace of its own, with its temporary folder on a file
    // system of 64 MiB, as on a nearly full disk: the 1.8 GB pixel cache, past the memory the
    // policy allows, has no room there. A cache file mapped with holes killed the program with
    // SIGBUS at the first page the disk could not hold.
    const std::string small = In("small-tmp");
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    // The first unshare checks whether user and mount namespaces work at all, and exits 77 when
    // they don't. The second one mounts a 64 MiB tmpfs over small-tmp ($0), points TMPDIR there
    // and runs the magick_convert helper. 2>&1 sends the helper's errors into the captured text,
    // and the echo adds its exit status; the 2>/dev/null that Shell appends applies only to the
    // echo.
    const std::string answer = Shell(
        "( unshare -rm true || exit 77 ) && "
        "unshare -rm sh -c 'mount -t tmpfs -o size=64m tmpfs \"$0\" || exit 77; TMPDIR=\"$0\" exec \"$@\"' " +
        Quote(small) + " " + Quote(testsupport::TestBinaryDir() + "/magick_convert") + " " +
        Quote(PICTAVO_MAGICK_CONFIG_DIR) + " " + Quote(In("real_225mp.png")) + " " +
        Quote(In("real_225mp.jpg")) + " 2>&1; echo \"status=$?\"");
    // Status 77 means the sandbox could not be set up, so the test is skipped rather than failed.
    if (answer.find("status=77") != std::string::npos)
        GTEST_SKIP() << "no mount namespace here: " << answer;
    // The helper must print the reason and exit with status 1, instead of dying from a signal.
    EXPECT_NE(answer.find("image too large to convert `" + In("real_225mp.png") +
                          "' (no room for its pixels in the temporary folder)\nstatus=1"),
              std::string::npos)
        << answer;
    // small-tmp is the folder created above; besides it, only the input may remain.
    EXPECT_EQ(Names(m_dir.path()), (std::set<std::string>{"real_225mp.png", "small-tmp"}))
        << "no output, empty or hidden";
}

// With RLIMIT_FSIZE at 8 KiB, writes past that size fail with EFBIG, as on a full disk.
TEST_F(MagickDriver, ErrorTextsNameTheUsersFilesNeverADescriptor)
{
    // A small file of a large picture, and a disk that fills up: every write past 8 KiB fails
    // as it would with no space left.
    MakeImage("-size 1200x1200 pattern:checkerboard", In("board.png"));
    // The input must stay below the limit so that only the much larger outputs run into it.
    ASSERT_LT(testsupport::ReadFile(In("board.png")).size(), 8192u);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8192;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string bmpError, pngError, jpgError;
    const bool bmp = ConvertImageFile(In("board.png"), In("full.bmp"), bmpError);
    // A 150% PNG and a quality-95 JPEG of a 1200x1200 board are both well over 8 KiB.
    const bool png = CompressImageFile(In("board.png"), In("full.png"), 150, 100, pngError);
    const bool jpg = CompressImageFile(In("board.png"), In("full.jpg"), 100, 95, jpgError);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    for (const auto& [ok, error, out] :
         {std::tuple{bmp, bmpError, In("full.bmp")}, std::tuple{png, pngError, In("full.png")},
          std::tuple{jpg, jpgError, In("full.jpg")}})
    {
        EXPECT_FALSE(ok) << out;
        EXPECT_EQ(error.find("fd:"), std::string::npos) << error;
        // The error must name the output quoted as `path', never as a file descriptor.
        EXPECT_NE(error.find("`" + out + "'"), std::string::npos) << error;
        EXPECT_FALSE(Exists(out));
    }
    // No hidden ".~" file may be left behind after the failed writes.
    for (const std::string& name : Names(m_dir.path()))
        EXPECT_NE(name.rfind(".~", 0), 0u) << name;
}

TEST_F(MagickDriver, ReadFailuresNameTheInputWithImageMagicksReason)
{
    MakeImage("-size 300x200 plasma:", In("good.png"));
    const std::string png = testsupport::ReadFile(In("good.png"));
    testsupport::WriteFile(In("cut.png"), png.substr(0, png.size() / 2));
    std::string damaged = png;
    // Flips bits of one byte in the middle, so a CRC or the compressed stream no longer checks
    // out.
    damaged[png.size() / 2] = static_cast<char>(damaged[png.size() / 2] ^ 0x5a);
    testsupport::WriteFile(In("damaged.png"), damaged);
    // a directory past the end of the file: libtiff names ImageMagick's temporary copy
    testsupport::WriteFile(In("bad.tif"), std::string("II*\0\xff\xff\0\0", 8) + std::string(64, '\0'));
    // Text of other kinds stored under picture extensions; the script is expected to be refused by
    // security policy.
    testsupport::WriteFile(In("script.jpg"), "%!PS\n/Times findfont\nshowpage\n");
    testsupport::WriteFile(In("drawing.png"),
                           "push graphic-context\nviewbox 0 0 10 10\npop graphic-context\n");
    MakeImage("-size 64x48 plasma:", In("src.png"));
    Shell("heif-enc -q 80 -o " + Quote(In("photo.heic")) + " " + Quote(In("src.png")));
    const std::string heic = testsupport::ReadFile(In("photo.heic"));
    ASSERT_GT(heic.size(), 100u);
    testsupport::WriteFile(In("cut.heic"), heic.substr(0, heic.size() / 2));
    for (const std::string name :
         {"cut.png", "damaged.png", "bad.tif", "script.jpg", "drawing.png", "cut.heic"})
    {
        for (const std::string out : {"out.jpg", "out.png"})
        {
            std::string error;
            EXPECT_FALSE(ConvertImageFile(In(name), In(out), error)) << name;
            // Every read failure must begin with exactly this prefix and go on with ImageMagick's
            // own reason.
            const std::string prefix = "unable to read image `" + In(name) + "': ";
            EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
            EXPECT_GT(error.size(), prefix.size()) << "ImageMagick's reason follows: " << error;
            // Read errors must not name descriptors, in-memory registries, the temporary folder,
            // or the output being written.
            for (const std::string& never :
                 {std::string("fd:"), std::string("mpr:"), MagickTemporaryFolder(), In(out)})
                EXPECT_EQ(error.find(never), std::string::npos) << never << " in " << error;
            EXPECT_FALSE(Exists(In(out)));
        }
    }
    std::string error;
    EXPECT_FALSE(CompressImageFile(In("script.jpg"), In("small.jpg"), 50, 80, error));
    EXPECT_NE(error.find("unable to read image `" + In("script.jpg") + "': "), std::string::npos) << error;
    EXPECT_NE(error.find("security policy"), std::string::npos) << error;

    // The real reason, as the decoder gives it (ImageMagick's CLI, libheif), also where
    // ImageMagick's first error is only what followed from it.
    testsupport::WriteFile(In("empty.png"), "");
    MakeImage("-size 64x48 plasma: -quality 90", In("photo.jpg"));
    std::string jpeg = testsupport::ReadFile(In("photo.jpg"));
    const size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    // SOF0 is FF C0 followed by a two-byte length, so the sample-precision byte sits at frame+4;
    // writing 12 there claims 12-bit samples.
    jpeg[frame + 4] = 12; // 12 bits a sample, which this libjpeg does not decode
    testsupport::WriteFile(In("deep.jpg"), jpeg);
    std::string cut = testsupport::ReadFile(In("cut.heic"));
    // Bytes 8 to 11 hold the major brand of the ftyp box, just after its size and type; they are
    // overwritten with "mif1".
    testsupport::WriteFile(In("cut-mif1.heic"), cut.replace(8, 4, "mif1"));
    // Guards against comparing with an empty reason, which would make the expectation below
    // meaningless.
    ASSERT_FALSE(LibheifReason(In("cut-mif1.heic")).empty());
    // Every size box claims 30000x30000, so the file is refused as too large.
    testsupport::WriteFile(In("huge.heic"), WithHeifSize(heic, 30000, 30000));
    const std::vector<std::pair<std::string, std::string>> reasons = {
        {"empty.png", "unable to read image `" + In("empty.png") + "': the file is empty"},
        {"deep.jpg", "unable to read image `" + In("deep.jpg") + "': Unsupported JPEG data precision 12"},
        {"cut-mif1.heic",
         "unable to read image `" + In("cut-mif1.heic") + "': " + LibheifReason(In("cut-mif1.heic"))},
        {"huge.heic", "image too large to convert `" + In("huge.heic") + "' (cache resources exhausted)"}};
    for (const auto& [name, reason] : reasons)
    {
        for (const std::string out : {"out.png", "out.jpg"})
        {
            // The same error string is reused, and each call must overwrite it with exactly the
            // expected reason.
            EXPECT_FALSE(ConvertImageFile(In(name), In(out), error)) << name;
            EXPECT_EQ(error, reason);
            EXPECT_FALSE(CompressImageFile(In(name), In(out), 50, 80, error)) << name;
            EXPECT_EQ(error, reason);
            EXPECT_FALSE(Exists(In(out)));
        }
    }
    // A picture whose header gives no size is sized by its pixels, as libheif's tools do.
    testsupport::WriteFile(In("sizeless.heic"), WithHeifSize(heic, 0, 0));
    EXPECT_TRUE(ConvertImageFile(In("sizeless.heic"), In("sizeless.png"), error)) << error;
    EXPECT_EQ(Describe(In("sizeless.png")), "PNG 64x48\n");
}

TEST_F(MagickDriver, LeavingStopsARunningCommandAndItsOutputNeverAppears)
{
    // A noisy 2500x2500 picture scaled to 400% (10000x10000) takes long enough to be stopped while
    // it runs.
    MakeImage("-size 2500x2500 xc:gray +noise Random", In("large.png"));
    std::string error;
    std::atomic<bool> done{false};
    bool ok = true;
    std::thread worker([&] {
        ok = CompressImageFile(In("large.png"), In("larger.png"), 400, 100, error);
        done = true;
    });
    // Once its hidden output exists the command has begun.
    auto started = [this] {
        for (const std::string& name : Names(m_dir.path()))
            if (name.rfind(".~larger.png.", 0) == 0)
                return true;
        return false;
    };
    // The wait also ends when the worker finishes early, so the test can't hang for the full 20
    // seconds; ok is then checked anyway.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return started() || done; }, std::chrono::seconds(20)));
    MagickAbortCommands();
    worker.join();
    EXPECT_FALSE(ok);
    // An aborted call fails with "the program is closing" and names the input.
    EXPECT_NE(error.find("the program is closing `" + In("large.png") + "'"), std::string::npos) << error;
    EXPECT_EQ(Names(m_dir.path()), std::set<std::string>{"large.png"}) << "no output, no hidden file";
    // nothing starts any more
    EXPECT_FALSE(ConvertImageFile(In("large.png"), In("late.png"), error));
    EXPECT_FALSE(Exists(In("late.png")));
}

TEST_F(MagickDriver, LeftoversOfAKilledConversionGoAtTheNextStartAndLiveOnesStay)
{
    MakeImage("-size 3000x3000 xc:gray +noise Random -quality 95", In("photo.jpg"));
    // ImageMagick of this process keeps its temporary files in a folder of its own.
    const std::string ownFolder = MagickTemporaryFolder();
    ASSERT_FALSE(ownFolder.empty());
    // Each process's folder is TestRoot()/tmp plus a name ending in its pid, which is how a dead
    // process's folder can be found.
    ASSERT_EQ(ownFolder, testsupport::TestRoot() + "/tmp/pictavo-magick-" + std::to_string(::getpid()));

    testsupport::ChildProcess converter;
    ASSERT_TRUE(
        converter.Start("magick_convert", {PICTAVO_MAGICK_CONFIG_DIR, In("photo.jpg"), In("photo.png")}));
    // Hidden outputs are named ".~<output>.<pid>-<n>.<ext>"; n is 0 for the first attempt.
    const std::string hidden = ".~photo.png." + std::to_string(converter.Pid()) + "-0.png";
    // Whether the hidden file appeared is recorded before the kill, so the check below reflects
    // the state while writing.
    const bool writing = static_cast<bool>(
        testsupport::WaitUntil([&] { return Exists(In(hidden)); }, std::chrono::seconds(20)));
    // SIGKILL gives the child no chance to clean up, leaving both its hidden output and its
    // folder.
    converter.Kill(SIGKILL);
    converter.Wait();
    const std::string childFolder =
        testsupport::TestRoot() + "/tmp/pictavo-magick-" + std::to_string(converter.Pid());
    ASSERT_TRUE(writing && Exists(In(hidden))) << "killed while writing";
    ASSERT_TRUE(Exists(childFolder));
    // A file added inside the dead child's folder; the folder must still be removed together with
    // its contents.
    testsupport::WriteFile(childFolder + "/magick-copy", "what ImageMagick was working on");

    // A running conversion's files and the user's own files that merely look alike stay.
    const std::string live = HiddenOutputName("busy.png", 7, "png");
    // Look-alikes that cleanup must keep: a name with no pid, a plain name with numbers, and a pid
    // part that is not a number.
    for (const std::string& name : {live, std::string(".~notes.txt"), std::string("holiday.123-4.png"),
                                    std::string(".~x.png.abc-1.png")})
        testsupport::WriteFile(In(name), "keep");
    // A file in this process's own folder, which is alive, must survive the cleanup.
    testsupport::WriteFile(ownFolder + "/magick-working", "in use");

    // Cleanup takes two calls: one for hidden outputs in a folder, and one for the temporary
    // folders of processes that are gone.
    RemoveDeadHiddenOutputs(m_dir.path());
    RemoveDeadMagickFolders();
    EXPECT_FALSE(Exists(In(hidden)));
    EXPECT_FALSE(Exists(childFolder));
    EXPECT_EQ(Names(m_dir.path()), (std::set<std::string>{"photo.jpg", live, ".~notes.txt",
                                                          "holiday.123-4.png", ".~x.png.abc-1.png"}));
    EXPECT_TRUE(Exists(ownFolder + "/magick-working"));
    // Removes the marker so the process's own folder holds nothing left over from this test.
    std::remove((ownFolder + "/magick-working").c_str());
}

TEST_F(MagickDriver, OutputFolderProblemsFailCleanly)
{
    MakeImage("-size 5x5 xc:blue", In("in.png"));
    std::string error;
    EXPECT_FALSE(ConvertImageFile(In("in.png"), m_dir / "no/such/folder/out.jpg", error));
    EXPECT_NE(error.find("out.jpg"), std::string::npos) << error;

    const std::string locked = m_dir / "locked";
    ::mkdir(locked.c_str(), 0500);
    if (::geteuid() != 0) // root writes anywhere
    {
        EXPECT_FALSE(ConvertImageFile(In("in.png"), locked + "/out.jpg", error));
        EXPECT_TRUE(Names(locked).empty());
    }
}

TEST_F(MagickDriver, AnExistingFileIsNeverReplacedAndRacingWritersEachKeepTheirOutput)
{
    // The user's own same.png, a different 16-bit picture, stands where same.bmp would go.
    MakeImage("-size 7x5 gradient:red-blue -depth 16", In("same.png"));
    MakeImage("-size 5x5 xc:blue", In("same.bmp"));
    const std::string users = testsupport::ReadFile(In("same.png"));
    std::string error;
    std::string written;
    // The optional last argument receives the path actually written, which differs from the one
    // asked for when that path is taken.
    ASSERT_TRUE(ConvertImageFile(In("same.bmp"), In("same.png"), error, &written)) << error;
    EXPECT_EQ(written, In("same (2).png"));
    EXPECT_EQ(Describe(written), "PNG 5x5\n");
    // the input itself is such a file; compression into its own folder takes the next name
    ASSERT_TRUE(ConvertImageFile(In("same.png"), In("same.png"), error, &written)) << error;
    EXPECT_EQ(written, In("same (3).png"));
    // The "./" is kept in the returned path, and the next free number, 4, is used.
    ASSERT_TRUE(CompressImageFile(In("same.png"), m_dir / "./same.png", 50, 80, error, &written)) << error;
    EXPECT_EQ(written, m_dir / "./same (4).png");
    // The user's original same.png is byte-for-byte unchanged.
    EXPECT_EQ(testsupport::ReadFile(In("same.png")), users);

    // Eight writers of one name at once: eight complete files under eight names.
    MakeImage("-size 300x200 plasma:", In("src.jpg"));
    std::vector<std::string> names(8);
    std::vector<std::thread> writers;
    for (size_t i = 0; i < names.size(); ++i)
        writers.emplace_back([&, i] {
            std::string e;
            if (!ConvertImageFile(In("src.jpg"), In("race.png"), e, &names[i]))
                names[i] = "failed: " + e;
        });
    for (std::thread& writer : writers)
        writer.join();
    // race.png plus (2) through (8) makes eight names; comparing sets also catches two writers
    // that got the same name, since the set would then be smaller.
    std::set<std::string> expected = {In("race.png")};
    for (int n = 2; n <= 8; ++n)
        expected.insert(In("race (" + std::to_string(n) + ").png"));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    for (const std::string& name : expected)
        EXPECT_EQ(Describe(name), "PNG 300x200\n") << name;

    // A name that is only an extension is written visibly, in the format it names; a name
    // without any extension names no format and is refused.
    Shell("convert -size 6x4 xc:red " + Quote("jpeg:" + In(".png")));
    for (const std::string name : {"png.png", "png (2).png"})
    {
        // Asking for ".png" writes "png.png", and the second time "png (2).png"; both must be PNG
        // at 6x4.
        ASSERT_TRUE(ConvertImageFile(In(".png"), In(".png"), error, &written)) << error;
        EXPECT_EQ(written, In(name));
        EXPECT_EQ(Describe(written), "PNG 6x4\n");
    }
    // "odd." has an empty extension and so names no format; the call fails, names the path, and
    // writes nothing.
    EXPECT_FALSE(ConvertImageFile(In(".png"), In("odd."), error));
    EXPECT_NE(error.find("`" + In("odd.") + "'"), std::string::npos) << error;
    EXPECT_FALSE(Exists(In("odd.")));

    // " (n)" goes before the extension of the file name, never into a folder's name
    EXPECT_EQ(NumberedName("/a.b/c", 2), "/a.b/c (2)");
    EXPECT_EQ(NumberedName("/a/odd.", 3), "/a/odd (3).");
    EXPECT_EQ(NumberedName("/a/x.tar.png", 2), "/a/x.tar (2).png");
}

TEST_F(MagickDriver, PhotosKeepOrientationAndJpegGetsWhiteBehindTransparency)
{
    // an 80x40 JPEG whose EXIF orientation says "rotate 90 degrees"
    MakeImage("-size 80x40 xc:red", In("rot.jpg"));
    // Orientation 6 means the stored 80x40 picture is displayed turned, as 40x80.
    AddExifOrientation(In("rot.jpg"), 6);
    std::string error;
    ASSERT_TRUE(CompressImageFile(In("rot.jpg"), In("rot-small.jpg"), 50, 90, error)) << error;
    // The orientation is applied before scaling, so half of 40x80 gives 20x40.
    EXPECT_EQ(Describe(In("rot-small.jpg")), "JPEG 20x40\n");
    ASSERT_TRUE(ConvertImageFile(In("rot.jpg"), In("rot.png"), error)) << error;
    EXPECT_EQ(Describe(In("rot.png")), "PNG 40x80\n");
    // the size query gives the size as converted
    int width = 0;
    int height = 0;
    ASSERT_TRUE(GetImageSize(In("rot.jpg"), width, height, error)) << error;
    EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), "40x80");
    // Every turn leaves the page at the picture: a PNG carries no page of the stored photo.
    for (int orientation = 2; orientation <= 8; ++orientation)
    {
        const std::string name = "turn" + std::to_string(orientation);
        MakeImage("-size 60x40 gradient:red-blue", In(name + ".jpg"));
        AddExifOrientation(In(name + ".jpg"), orientation);
        ASSERT_TRUE(ConvertImageFile(In(name + ".jpg"), In(name + ".png"), error)) << error;
        ASSERT_TRUE(CompressImageFile(In(name + ".jpg"), In(name + "-small.png"), 50, 100, error)) << error;
        const std::string size = orientation >= 5 ? "40x60" : "60x40";
        const std::string half = orientation >= 5 ? "20x30" : "30x20";
        EXPECT_EQ(Shell("identify -format '%wx%h %g' " + Quote(In(name + ".png"))),
                  size + " " + size + "+0+0");
        EXPECT_EQ(Shell("identify -format '%wx%h %g' " + Quote(In(name + "-small.png"))),
                  half + " " + half + "+0+0");
        // These chunk types carry page or offset data in PNG, and none of them may appear in the
        // output.
        for (const std::string page : {"caNv", "oFFs", "vpAg"})
            EXPECT_EQ(testsupport::ReadFile(In(name + ".png")).find(page), std::string::npos) << name << page;
    }

    MakeImage("-size 10x10 xc:none", In("clear.png"));
    ASSERT_TRUE(ConvertImageFile(In("clear.png"), In("clear.jpg"), error)) << error;
    // A fully transparent PNG converted to JPEG must have a mean of 255, that is, all white.
    EXPECT_EQ(Shell("convert " + Quote(In("clear.jpg")) + " -format '%[fx:int(255*mean)]' info:"), "255");
}

TEST_F(MagickDriver, ThreeWorkersAndASizeQueryRunAtOnce)
{
    MakeImage("-size 300x200 plasma:", In("src.jpg"));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int worker = 0; worker < 3; ++worker)
    {
        // Workers 0 and 1 convert and worker 2 compresses, each eight times into its own file
        // names.
        threads.emplace_back([&, worker] {
            for (int i = 0; i < 8; ++i)
            {
                std::string error;
                const std::string out =
                    m_dir / ("w" + std::to_string(worker) + "-" + std::to_string(i) + ".png");
                const bool ok = worker == 2 ? CompressImageFile(In("src.jpg"), out, 50, 70, error)
                                            : ConvertImageFile(In("src.jpg"), out, error);
                if (!ok)
                    ++failures;
            }
        });
    }
    // Meanwhile 20 size queries must each succeed with 300x200.
    threads.emplace_back([&] {
        for (int i = 0; i < 20; ++i)
        {
            int w = 0, h = 0;
            std::string error;
            if (!GetImageSize(In("src.jpg"), w, h, error) || w != 300 || h != 200)
                ++failures;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Twenty-four outputs plus src.jpg.
    EXPECT_EQ(Names(m_dir.path()).size(), 1u + 24u);
}

TEST_F(MagickDriver, CommandsAfterShutdownFail)
{
    MakeImage("-size 5x5 xc:blue", In("in.png"));
    // After shutdown, every call must fail with a reason and write nothing.
    MagickShutdown();
    std::string error;
    EXPECT_FALSE(ConvertImageFile(In("in.png"), In("out.png"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Exists(In("out.png")));
    MagickShutdown(); // a second shutdown is harmless
}
