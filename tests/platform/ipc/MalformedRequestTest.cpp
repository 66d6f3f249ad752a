// Whatever arrives on a window socket, the receiving process survives it and keeps answering.
#include "platform/WinError.h"
#include "platform/WindowFinder.h"
#include "platform/ipc/CopyDataWire.h"
#include "tests/platform/ipc/HostProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace platform::ipc;

namespace
{
// Sends the bytes on a fresh connection, half-closes, and returns what came back.
std::string Exchange(const std::string& path, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most sizeof(sun_path) - 1 characters leaves the last byte zero from the
    // value-initialised address, so the path stays terminated; a longer path is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    std::string reply;
    // When connect fails the reply stays empty, which callers treat the same as a host that sent
    // nothing. After sending, the write side is shut so the host reads end-of-stream instead of
    // waiting for more bytes.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
    {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // The three-second receive limit bounds the wait when the host neither answers nor closes;
        // recv then returns -1 and the loop ends with whatever had arrived.
        timeval limit{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char buffer[64];
        ssize_t n;
        // Reads until the host closes (recv returns 0) or the timeout or an error gives -1.
        while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
            reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Builds a frame from the header's in-memory bytes, padding included, followed by the payload;
// with the default empty data the frame is the header alone.
std::string Frame(const RequestHeader& header, const std::string& data = {})
{
    return std::string(reinterpret_cast<const char*>(&header), sizeof(header)) + data;
}

// Returns 0xFFFFFFFF for anything that is not exactly one ReplyHeader carrying kReplyMark, an
// empty reply included, so a missing answer never equals a real status.
DWORD StatusOf(const std::string& reply)
{
    ReplyHeader header;
    if (reply.size() != sizeof(header))
        return 0xFFFFFFFF;
    std::memcpy(&header, reply.data(), sizeof(header));
    return header.mark == kReplyMark ? header.status : 0xFFFFFFFF;
}

class MalformedRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 3 given here is the value ExpectHostAnswers later expects back from WM_COPYDATA. The
        // socket path is the registry folder joined with "<pid>.sock".
        ASSERT_TRUE(m_host.Start("Pictavo", m_dir / "report.txt", 3));
        m_socket = testsupport::Join(ipctest::RegistryFolder(), std::to_string(m_host.Pid()) + ".sock");
        // The window is looked up by its title, so this only works after Start has brought the
        // host up.
        m_hwnd = FindWindowW(nullptr, L"Pictavo");
        ASSERT_NE(m_hwnd, nullptr);
    }

    // The host still runs and still answers a proper request.
    void ExpectHostAnswers()
    {
        EXPECT_TRUE(m_host.IsRunning());
        COPYDATASTRUCT copy{};
        // A zeroed COPYDATASTRUCT with wParam 2024 is a request the host serves; the answer must
        // be the 3 passed to Start.
        EXPECT_EQ(SendMessageW(m_hwnd, WM_COPYDATA, 2024, reinterpret_cast<LPARAM>(&copy)), 3);
    }

    // The host's own handle of its window, read from its registry entry.
    std::uint64_t RemoteHandle()
    {
        const std::string entry = testsupport::ReadFile(
            testsupport::Join(ipctest::RegistryFolder(), std::to_string(m_host.Pid()) + ".win"));
        // The handle is the hex text after the first newline; with no newline, find gives npos and
        // npos + 1 wraps to 0, so the whole entry is parsed.
        const size_t line = entry.find('\n');
        return std::stoull(entry.substr(line + 1), nullptr, 16);
    }

    // Declared before m_host, so it is destroyed after the host object and the host's report
    // folder outlives it.
    testsupport::TempDir m_dir{"fuzz"};
    ipctest::HostProcess m_host;
    std::string m_socket;
    HWND m_hwnd = nullptr;
};
} // namespace

TEST_F(MalformedRequestTest, BadHeadersAreAnsweredWithAnError)
{
    // Fields not set here keep RequestHeader's defaults; this frame is shown to be served at the
    // end of the test.
    RequestHeader good;
    good.hwnd = RemoteHandle();
    good.message = WM_COPYDATA;
    good.flags = kHasCopyData;

    // Each case starts again from the good header and changes one field, so a single check is
    // exercised at a time.
    RequestHeader header = good;
    header.mark = 0x12345678;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_INVALID_DATA);
    header = good;
    header.version = 2;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_INVALID_DATA);
    header = good;
    header.cbData = 0xFFFFFFFF;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_INVALID_DATA);
    // Just past the limit, and still no payload is sent: the size check answers before any data is
    // read.
    header.cbData = kMaxCopyData + 1;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_INVALID_DATA);
    header = good;
    // Four data bytes sent without kHasCopyData are rejected, not ignored.
    header.flags = 0;
    header.cbData = 4;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header, "data"))), ERROR_INVALID_DATA);
    header = good;
    // A message other than WM_COPYDATA is refused with ERROR_ACCESS_DENIED rather than delivered.
    header.message = WM_CLOSE;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_ACCESS_DENIED);
    // Windows that are not the host's published top-level windows.
    header = good;
    header.hwnd = 0x10;
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(header))), ERROR_INVALID_WINDOW_HANDLE);
    // Data shorter than announced: no answer, no harm.
    header = good;
    // Announces 100 bytes but sends 5; the half-close ends the stream early and the host closes
    // without replying.
    header.cbData = 100;
    EXPECT_EQ(Exchange(m_socket, Frame(header, "short")), "");
    // Only the first 20 bytes of a header: a cut-off header also gets no reply.
    EXPECT_EQ(Exchange(m_socket, Frame(good).substr(0, 20)), "");
    // The well-formed frame itself is served.
    EXPECT_EQ(StatusOf(Exchange(m_socket, Frame(good))), ERROR_SUCCESS);
    ExpectHostAnswers();
}

TEST_F(MalformedRequestTest, RandomBytesDoNotHurtTheHost)
{
    // A fixed seed makes every round repeat identically, so a failing round number can be rerun.
    std::mt19937 random(20240601);
    RequestHeader good;
    good.hwnd = RemoteHandle();
    good.message = WM_COPYDATA;
    good.flags = kHasCopyData;
    const std::string valid = Frame(good);
    for (int round = 0; round < 150; ++round)
    {
        // Half the rounds start from a valid header, so that the checks past the mark are hit.
        std::string bytes = round % 2 == 0 ? valid : std::string();
        // Appends 0 to 119 random bytes, after the valid header on even rounds or from nothing on
        // odd ones.
        const size_t length = random() % 120;
        for (size_t i = 0; i < length; ++i)
            bytes += static_cast<char>(random());
        // Flips up to three single bits at random positions; skipped when the frame is empty.
        for (size_t flips = random() % 4; flips > 0 && !bytes.empty(); --flips)
            bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
        const std::string reply = Exchange(m_socket, bytes);
        // Any reply must be nothing or exactly one reply header, never a partial or longer answer.
        EXPECT_TRUE(reply.empty() || reply.size() == sizeof(ReplyHeader)) << "round " << round;
    }
    ExpectHostAnswers();
}
