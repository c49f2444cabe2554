#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/net/httpget.h"

namespace httpget_test {

// One connection on a loopback port, answered by the given function.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int fd, const std::string& request)> answer)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        EXPECT_EQ(::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len), 0);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, answer] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request;
            char block[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, block, sizeof block, 0);
                if (n <= 0)
                    break;
                request.append(block, size_t(n));
            }
            m_request = request;
            answer(fd, request);
            ::close(fd);
        });
    }
    ~LoopbackServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    const std::string& request() const { return m_request; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_request;
};

void sendAll(int fd, const std::string& text)
{
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

TEST(HttpGet, ReadsTheBodyOfAnAnswer)
{
    std::string body;
    {
        LoopbackServer server([](int fd, const std::string&) { sendAll(fd, "HTTP/1.0 200 OK\r\nX: y\r\n\r\nhello\nworld"); });
        ASSERT_TRUE(platform::net::httpGet("127.0.0.1", server.port(), "/~cddb/cddb.cgi?cmd=a+b", 1000, 2000, body));
        EXPECT_EQ(body, "hello\nworld");
        EXPECT_EQ(server.request().rfind("GET /~cddb/cddb.cgi?cmd=a+b HTTP/1.0\r\n", 0), 0u) << server.request();
    }
    {
        LoopbackServer server([](int fd, const std::string&) { sendAll(fd, "HTTP/1.0 404 Not Found\r\n\r\nno"); });
        EXPECT_FALSE(platform::net::httpGet("127.0.0.1", server.port(), "/x", 1000, 2000, body));
        EXPECT_TRUE(body.empty());
    }
    EXPECT_FALSE(platform::net::httpGet("127.0.0.1", 80, "/x\r\nEvil: 1", 1000, 100, body));
    EXPECT_EQ(platform::net::formEncode("cddb read rock/a&b"), "cddb+read+rock%2Fa%26b");
}

TEST(HttpGet, AnAnswerThatNeverEndsIsCut)
{
    std::string body;
    LoopbackServer server([](int fd, const std::string&) {
        sendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
        const std::string chunk(4096, 'z');
        while (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    ASSERT_TRUE(platform::net::httpGet("127.0.0.1", server.port(), "/", 50000, 2000, body));
    EXPECT_EQ(body.size(), 50000u);
}

TEST(HttpGet, ASilentServerTimesOut)
{
    std::string body;
    LoopbackServer server([](int, const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
    EXPECT_FALSE(platform::net::httpGet("127.0.0.1", server.port(), "/", 1000, 100, body));
}

} // namespace httpget_test
