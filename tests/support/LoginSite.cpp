#include "tests/support/LoginSite.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Waiting.h"

#include <cstdlib>

namespace webtest
{
LoginSite::LoginSite(int port)
{
    m_server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::string line = req.path;
        if (!req.params.empty())
        {
            // The query as sent, for the percent-encoding checks.
            const std::string target = req.target;
            const size_t mark = target.find('?');
            // The path is kept as decoded but the query exactly as sent: target "/s?q=a%20b" is
            // recorded as "/s?q=a%20b", not as httplib's decoded params.
            line = mark == std::string::npos ? target : req.path + target.substr(mark);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(line);
        if (req.method == "POST")
            m_posts.emplace_back(req.path, req.body);
    });
    m_server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    // When binding fails, m_port is left not positive, so no thread starts and ok() reports false.
    if (port == 0)
        m_port = m_server.bind_to_any_port("127.0.0.1");
    else if (m_server.bind_to_port("127.0.0.1", port))
        m_port = port;
    if (m_port > 0)
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // A site that never runs fails the test at its first request.
    if (m_port > 0)
        static_cast<void>(
            testsupport::WaitUntil([this] { return m_server.is_running(); }, std::chrono::seconds(10)));
}

LoginSite::~LoginSite()
{
    // stop() makes listen_after_bind return so the thread can be joined; joining first would wait
    // forever.
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoginSite::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoginSite::Serve(const std::string& path, int status, const std::string& body, const std::string& type)
{
    m_server.Get(path, [status, body, type](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, type);
    });
}

std::vector<std::string> LoginSite::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::string LoginSite::PostBody(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first POST recorded for a path wins; a path never posted to gives an empty string.
    for (const auto& [where, body] : m_posts)
    {
        if (where == path)
            return body;
    }
    return {};
}

int LoginSite::Count(const std::string& pathPrefix) const
{
    int count = 0;
    for (const std::string& request : Requests())
        count += request.rfind(pathPrefix, 0) == 0 ? 1 : 0;
    return count;
}

std::string MakePng(int width, int height, const std::string& colour)
{
    testsupport::TempDir dir("png");
    const std::string path = dir / "picture.png";
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:'" + colour + "' PNG32:'" + path + "'";
    // A failing convert gives an empty string. The bytes are read before dir ends and removes the
    // folder.
    if (std::system(command.c_str()) != 0)
        return {};
    return testsupport::ReadFile(path);
}
} // namespace webtest
