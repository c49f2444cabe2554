#include "platform/net/httpget.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform::net {

namespace {

struct AddressList {
    addrinfo* list = nullptr;
    ~AddressList()
    {
        if (list)
            freeaddrinfo(list);
    }
};

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & (events | POLLHUP)) != 0;
}

} // namespace

std::string formEncode(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool httpGet(const std::string& host, int port, const std::string& pathAndQuery, size_t maxBytes, int timeoutMs,
             std::string& body)
{
    body.clear();
    if (host.empty() || port <= 0 || port > 65535 || pathAndQuery.empty() || pathAndQuery[0] != '/' ||
        pathAndQuery.find_first_of("\r\n ") != std::string::npos || host.find_first_of("\r\n /") != std::string::npos)
        return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses.list) != 0)
        return false;
    Socket s;
    for (addrinfo* a = addresses.list; a && s.fd < 0; a = a->ai_next) {
        s.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s.fd >= 0 && ::connect(s.fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(s.fd);
            s.fd = -1;
        }
    }
    if (s.fd < 0)
        return false;
    const std::string request =
        "GET " + pathAndQuery + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: workstation\r\nAccept: */*\r\n\r\n";
    for (size_t sent = 0; sent < request.size();) {
        if (!waitFor(s.fd, POLLOUT, timeoutMs))
            return false;
        const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    // The headers count against a bound of their own; the body is cut at maxBytes.
    constexpr size_t kMaxHeaders = 16384;
    std::string answer;
    char block[4096];
    bool cut = false;
    for (;;) {
        if (!waitFor(s.fd, POLLIN, timeoutMs))
            return false;
        const ssize_t n = ::recv(s.fd, block, sizeof block, 0);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        answer.append(block, static_cast<size_t>(n));
        if (answer.size() > maxBytes + kMaxHeaders) {
            cut = true;
            break;
        }
    }
    const size_t headersEnd = answer.find("\r\n\r\n");
    if (headersEnd == std::string::npos || headersEnd > kMaxHeaders)
        return false;
    int status = 0;
    if (std::sscanf(answer.c_str(), "HTTP/%*d.%*d %d", &status) != 1 || status != 200)
        return false;
    body = answer.substr(headersEnd + 4, maxBytes);
    (void)cut;
    return true;
}

} // namespace platform::net
