#pragma once

#include <cstddef>
#include <string>

// A plain HTTP/1.0 GET for small answers from servers nobody vouches for: the body is cut at
// maxBytes, and a server that stops talking times out. No redirects, no TLS.
namespace platform::net {

// True with the body of a 200 answer; false on any failure (the body then is empty).
[[nodiscard]] bool httpGet(const std::string& host, int port, const std::string& pathAndQuery, size_t maxBytes,
                           int timeoutMs, std::string& body);

// Letters, digits and "-._~" stay; a blank becomes "+"; everything else "%XX".
std::string formEncode(const std::string& text);

} // namespace platform::net
