// The request manager against real servers on 127.0.0.1, with replies received by a headless
// window of the test thread.
#include "common/http/HttpMgr.h"
#include "common/base/Log.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include "platform/Kernel.h"
#include "platform/Messages.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using httptest::LocalHttpServer;
using namespace std::chrono_literals;

// Shared by every window of the test class, filled only by ReplyProc on the test thread, and
// emptied by each ReplyWindow constructor.
std::vector<HttpReply> g_received;

// Handles only WM_HTTP_REPLY, where wParam carries a heap HttpReply; other messages go to the
// default procedure.
LRESULT CALLBACK ReplyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_HTTP_REPLY)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // The receiver owns the record.
    std::unique_ptr<HttpReply> reply(reinterpret_cast<HttpReply*>(wParam));
    // The copy is made before the unique_ptr frees the record at the end of scope.
    g_received.push_back(*reply);
    return 1;
}

// A headless window of the calling thread that collects the replies it receives.
class ReplyWindow
{
public:
    ReplyWindow()
    {
        // The static local registers the class once per process, and later windows reuse it,
        // including the extra window made in the gone-window test.
        static const ATOM registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &ReplyProc;
            wc.lpszClassName = L"HttpReplyTestWindow";
            return RegisterClassExW(&wc);
        }();
        // An atom of 0 means registration failed.
        EXPECT_NE(0, registered);
        m_hwnd = CreateWindowExW(0, L"HttpReplyTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        // Empties the shared list, so each fixture test counts only the replies of its own window.
        g_received.clear();
    }
    ~ReplyWindow()
    {
        if (m_hwnd != nullptr)
            DestroyWindow(m_hwnd);
    }
    ReplyWindow(const ReplyWindow&) = delete;
    ReplyWindow& operator=(const ReplyWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }

    // Delivers this thread's messages until count replies came or the limit passed.
    const std::vector<HttpReply>& Wait(size_t count, std::chrono::milliseconds limit = 5000ms)
    {
        (void)testsupport::PumpUntil([&] { return g_received.size() >= count; },
                                     static_cast<int>(limit.count()));
        // The PumpUntil result is ignored; on time-out the list may hold fewer than count replies,
        // and callers check its size.
        return g_received;
    }

private:
    HWND m_hwnd = nullptr;
};

// True once IsRunning(id) turned false within the limit.
bool Finishes(int id, std::chrono::milliseconds limit = 3000ms)
{
    return testsupport::WaitUntil([id] { return !CHttpMgr::IsRunning(id); }, limit);
}

class HttpMgrTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The static TempDir outlives every test, so the log file stays readable for the whole
        // suite; the manager is created once, after the log is set up.
        static testsupport::TempDir logDir("log");
        s_logPath = logDir / "http.log";
        CLog::GetInstance()->Init(logDir.path().c_str(), "http.log");
        CHttpMgr::GetInstance();
    }

    // Puts the options back to 5, 60 and logging on after each test, so the one-second time-outs
    // and the silenced log of the options test do not reach later tests.
    void TearDown() override { CHttpMgr::SetRequestOptions(5, 60, true); }

    // Waits for a line that contains text; lines are written by the log's own thread.
    static bool LogHas(const std::string& text, std::chrono::milliseconds limit = 3000ms)
    {
        return testsupport::WaitUntil(
            [&] { return testsupport::ReadFile(s_logPath).find(text) != std::string::npos; }, limit);
    }

    // Whether text was logged before a marker written now.
    static bool LoggedBefore(const std::string& text)
    {
        // Each call writes a new marker, so a marker from an earlier call cannot end this wait.
        static int markers = 0;
        const std::wstring marker = L"marker-" + std::to_wstring(++markers);
        LOG_ERROR(L"HttpMgrTest", L"%s", marker.c_str());
        EXPECT_TRUE(LogHas(testsupport::Narrow(marker)));
        // The test relies on the log thread writing lines in the order they were logged: once the
        // marker is in the file, any earlier line is too, so a missing text was not logged before
        // the marker.
        return testsupport::ReadFile(s_logPath).find(text) != std::string::npos;
    }

    static std::string s_logPath;
    LocalHttpServer m_server;
    ReplyWindow m_window;
};

std::string HttpMgrTest::s_logPath;

// ---- Asynchronous requests ---------------------------------------------------------------------

TEST_F(HttpMgrTest, BackToBackRequestsGetConsecutiveIdsAndTheirOwnReplies)
{
    ASSERT_NE(nullptr, m_window.hwnd());
    const int first = CHttpMgr::AsyncGet(m_server.Url("/hello"), m_window.hwnd(), 11);
    const int second = CHttpMgr::AsyncPost(m_server.Url("/echo"), "x=1", m_window.hwnd(), 22);
    ASSERT_GT(first, 0);
    // Back-to-back requests get consecutive ids.
    EXPECT_EQ(first + 1, second);

    // Replies may arrive in either order, so each one is matched by its id.
    const std::vector<HttpReply>& replies = m_window.Wait(2);
    ASSERT_EQ(2u, replies.size());
    for (const HttpReply& reply : replies)
    {
        if (reply.id == first)
        {
            EXPECT_EQ(11, reply.tag);
            EXPECT_EQ("hello, world", reply.body);
        }
        else
        {
            EXPECT_EQ(second, reply.id);
            EXPECT_EQ(22, reply.tag);
            // The echo reports the 3 bytes of "x=1".
            EXPECT_EQ("got 3 bytes", reply.body);
        }
    }
    EXPECT_TRUE(Finishes(first));
    EXPECT_TRUE(Finishes(second));
    EXPECT_EQ("x=1", m_server.LastPost().body);
}

TEST_F(HttpMgrTest, FailedRequestsReplyOnceAndLogTheirFailure)
{
    // A port with nothing listening, so the connection is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/stats";
    const int missing = CHttpMgr::AsyncGet(m_server.Url("/missing"), m_window.hwnd(), 1);
    const int unreachable = CHttpMgr::AsyncPost(refused, "info=e30=", m_window.hwnd(), 2);

    const std::vector<HttpReply>& replies = m_window.Wait(2);
    ASSERT_EQ(2u, replies.size());
    for (const HttpReply& reply : replies)
        EXPECT_EQ(reply.id == missing ? "<html>no such page</html>" : "", reply.body);
    // For the 404 the code is the HTTP status with reason "No error"; for the refused post it is
    // transfer error 7 with its message.
    EXPECT_TRUE(LogHas("[ERROR]get url=" + m_server.Url("/missing") + " code=404 reason=No error"));
    EXPECT_TRUE(LogHas("[ERROR]post url=" + refused + " code=7 reason=Couldn't connect to server"));
    // Exactly one reply each, and no table entry left behind.
    EXPECT_TRUE(Finishes(missing));
    EXPECT_TRUE(Finishes(unreachable));
    // Waiting 200 ms more for a third reply still finds two.
    EXPECT_EQ(2u, m_window.Wait(3, 200ms).size());
}

TEST_F(HttpMgrTest, ProgramOptionsSetTimeOutsAndSilenceTheLog)
{
    // One-second time-outs, with logging turned off.
    CHttpMgr::SetRequestOptions(1, 1, false);
    const auto start = std::chrono::steady_clock::now();
    const int id = CHttpMgr::AsyncGet(m_server.Url("/slow"), m_window.hwnd(), 3);
    const std::vector<HttpReply>& replies = m_window.Wait(1);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(id, replies[0].id);
    EXPECT_EQ("", replies[0].body);
    // The reply arrives before the slow page would finish, with an empty body, well inside 3
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
    // With logging off, no line for the failed URL appears.
    EXPECT_FALSE(LoggedBefore("url=" + m_server.Url("/slow")));
}

TEST_F(HttpMgrTest, SelfSignedServiceIsRefused)
{
    testsupport::TempDir certs("certs");
    ASSERT_TRUE(httptest::MakeSelfSignedCertificate(certs.path()));
    LocalHttpServer tls(certs.path());
    const int id = CHttpMgr::AsyncPost(tls.Url("/echo"), "info=secret", m_window.hwnd(), 4);
    const std::vector<HttpReply>& replies = m_window.Wait(1);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(id, replies[0].id);
    EXPECT_EQ("", replies[0].body);
    // No request reached the server's handler, so the post body was not sent over the refused
    // connection.
    EXPECT_EQ(0, tls.RequestCount());
    // Code 60 is logged for the rejected certificate.
    EXPECT_TRUE(LogHas("post url=" + tls.Url("/echo") + " code=60 reason="));
}

TEST_F(HttpMgrTest, ReplyToAWindowThatIsGoneIsFreedByTheRequestThread)
{
    // Checked by the leak sanitizer at exit: the record nobody received must not remain.
    HWND gone = CreateWindowExW(0, L"HttpReplyTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    // The window is already destroyed, so the reply record cannot be delivered.
    const int id = CHttpMgr::AsyncGet(m_server.Url("/hello"), gone, 5);
    EXPECT_TRUE(Finishes(id));
    // The request itself still reaches the server.
    EXPECT_EQ(1, m_server.RequestCount());
    // Nothing arrives at the test window either.
    EXPECT_TRUE(m_window.Wait(1, 100ms).empty());
}

// ---- Synchronous requests ------------------------------------------------------------------------

TEST_F(HttpMgrTest, SyncGetReportsSuccessAndAlwaysFillsTheBody)
{
    std::string body;
    EXPECT_TRUE(CHttpMgr::SyncGet(m_server.Url("/hello"), &body));
    EXPECT_EQ("hello, world", body);
    body.clear();
    // A 404 returns false but still fills the body with the page the server sent.
    EXPECT_FALSE(CHttpMgr::SyncGet(m_server.Url("/missing"), &body));
    EXPECT_EQ("<html>no such page</html>", body);
}

// ---- Version request -----------------------------------------------------------------------------

struct VersionCase
{
    const char* name;
    int status;
    std::string body;
    std::wstring version; // expected; L"old" means untouched
    std::wstring packUrl;
    std::string logged; // a text the ERROR line holds, or empty for no line
};

TEST_F(HttpMgrTest, VersionRepliesFillOrLeaveTheOutputs)
{
    const std::string full =
        R"({"success":true,"errmsg":"","result":{"version":"2.1.0.3","pack_url":"http://h/u.zip"}})";
    const std::string noErrmsg =
        R"({"success":true,"result":{"version":"2.1.0.4","pack_url":"http://h/v.zip"}})";
    const std::string refused = R"({"success":false,"errmsg":"busy","result":{"version":"2.1.0.5"}})";
    const std::string noPack = R"({"success":true,"errmsg":"","result":{"version":"2.1.0.6"}})";
    const std::string badType =
        R"({"success":true,"errmsg":"","result":{"version":"2.1.0.7","pack_url":[1]}})";
    // Server errors ("no-errmsg", "refused") leave both outputs and log the body. Non-JSON and a
    // 404 leave both outputs with no log line. "no-pack" sets only the version, and "bad-type"
    // sets the version before failing on pack_url and logging a parse error.
    const std::vector<VersionCase> cases = {
        {"full", 200, full, L"2.1.0.3", L"http://h/u.zip", ""},
        {"no-errmsg", 200, noErrmsg, L"old", L"old", "CHttpMgr::GetMajor 服务器返回异常 strData=" + noErrmsg},
        {"refused", 200, refused, L"old", L"old", "CHttpMgr::GetMajor 服务器返回异常 strData=" + refused},
        {"not-json", 200, "<html>502</html>", L"old", L"old", ""},
        {"no-pack", 200, noPack, L"2.1.0.6", L"old", ""},
        {"bad-type", 200, badType, L"2.1.0.7", L"old", "json parse error ret=" + badType},
        {"status-404", 404, full, L"old", L"old", ""},
    };
    for (const VersionCase& c : cases)
    {
        // Each case is served under its own path, so no case reads another's reply.
        m_server.Serve(std::string("/version/") + c.name, c.status, c.body);
        std::wstring version = L"old";
        std::wstring packUrl = L"old";
        CHttpMgr::GetMajor(m_server.Url(std::string("/version/") + c.name), &version, &packUrl);
        EXPECT_EQ(c.version, version) << c.name;
        EXPECT_EQ(c.packUrl, packUrl) << c.name;
        if (c.logged.empty())
        {
            // With no line expected, the body must not appear in the log before a fresh marker.
            EXPECT_FALSE(LoggedBefore(c.body)) << c.name;
        }
        else
        {
            EXPECT_TRUE(LogHas("[ERROR]" + c.logged)) << c.name;
        }
    }
}

TEST(VersionReplyParser, StatusOfEachShape)
{
    // success may be 1 or 0 besides a bool, and a null errmsg is accepted. A top-level array or
    // string is Rejected rather than NotJson. A wrong type for success, result or version is
    // BadValue. An empty body, a cut-off object and 5000 nested '[' are NotJson.
    const std::vector<std::pair<std::string, VersionReplyStatus>> cases = {
        {R"({"success":true,"errmsg":"","result":{}})", VersionReplyStatus::Accepted},
        {R"({"success":1,"errmsg":null,"result":{"version":"1.0.0.1"}})", VersionReplyStatus::Accepted},
        {R"({"success":0,"errmsg":"","result":{}})", VersionReplyStatus::Rejected},
        {R"([{"success":true,"errmsg":"","result":{}}])", VersionReplyStatus::Rejected},
        {R"("success")", VersionReplyStatus::Rejected},
        {R"({"success":"yes","errmsg":"","result":{}})", VersionReplyStatus::BadValue},
        {R"({"success":true,"errmsg":"","result":"none"})", VersionReplyStatus::BadValue},
        {R"({"success":true,"errmsg":"","result":{"version":{}}})", VersionReplyStatus::BadValue},
        {"", VersionReplyStatus::NotJson},
        {R"({"success":true,)", VersionReplyStatus::NotJson},
        {std::string(5000, '['), VersionReplyStatus::NotJson},
    };
    for (const auto& [body, status] : cases)
    {
        std::wstring version;
        std::wstring packUrl;
        // Only the first 80 characters are printed on failure, which keeps the 5000-character case
        // short.
        EXPECT_EQ(status, CHttpMgr::ParseVersionReply(body, &version, &packUrl)) << body.substr(0, 80);
    }
}

TEST(VersionReplyParser, NullOutputsAreSkipped)
{
    const std::string body =
        R"({"success":true,"errmsg":"","result":{"version":"3.0.0.0","pack_url":"http://h/p"}})";
    std::wstring version;
    // A null pack URL output is skipped while the version is still filled.
    EXPECT_EQ(VersionReplyStatus::Accepted, CHttpMgr::ParseVersionReply(body, &version, nullptr));
    EXPECT_EQ(L"3.0.0.0", version);
}
} // namespace
