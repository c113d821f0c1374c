#include "support/http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace x12test {

namespace {

// Bounds each idle wait, so Serve looks at _stop and the deadline again about every 50 ms.
constexpr int PollMs = 50;
constexpr size_t MaxHeadBytes = 64 * 1024;

int BoundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    // The port stays 0, which lets the kernel pick a free one; getsockname then reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

HttpStub::HttpStub(Handler handler, int maxRequests, std::chrono::seconds lifetime)
    : _handler(std::move(handler)),
      _maxRequests(maxRequests),
      _deadline(std::chrono::steady_clock::now() + lifetime) {
    _listener = BoundSocket(_port);
    if (::listen(_listener, 8) != 0) {
        ::close(_listener);
        throw std::runtime_error("listen failed");
    }
    _thread = std::thread([this] { Serve(); });
}

// The order matters: _stop ends the loop, Release wakes a held answer that would delay the join,
// and the listener is closed only when the thread no longer polls it.
HttpStub::~HttpStub() {
    _stop = true;
    Release();
    _thread.join();
    ::close(_listener);
}

std::string HttpStub::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

std::vector<std::string> HttpStub::Targets() const {
    std::lock_guard lock(_lock);
    return _targets;
}

// Returns false if the timeout passes with fewer than count targets. A request counts once its
// head is read, before its answer is sent.
bool HttpStub::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_lock);
    return _changed.wait_for(lock, timeout, [&] { return _targets.size() >= count; });
}

void HttpStub::Release() {
    std::lock_guard lock(_lock);
    _released = true;
    _changed.notify_all();
}

void HttpStub::Serve() {
    int served = 0;
    while (!_stop && served < _maxRequests && std::chrono::steady_clock::now() < _deadline) {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, PollMs) <= 0) continue;
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        ::close(connection);
        // Connections that Answer gave up on count towards the limit too.
        ++served;
    }
}

void HttpStub::Answer(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < MaxHeadBytes) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) <= 0) return;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        head.append(buffer, static_cast<size_t>(got));
    }
    const size_t start = head.find(' ') + 1;
    const std::string target = head.substr(start, head.find(' ', start) - start);
    {
        std::lock_guard lock(_lock);
        _targets.push_back(target);
        _changed.notify_all();
    }
    const StubResponse response = _handler(target);
    if (response.hold) {
        std::unique_lock lock(_lock);
        _changed.wait_until(lock, _deadline, [&] { return _released || _stop.load(); });
    }
    std::string answer = "HTTP/1.1 " + std::to_string(response.status) + " " +
                         Reason(response.status) + "\r\nConnection: close\r\n";
    if (!response.location.empty()) answer += "Location: " + response.location + "\r\n";
    if (response.status == 204 || (response.endless && !response.declaredLength)) {
        answer += "\r\n";
    } else {
        answer += "Content-Length: " +
                  response.declaredLength.value_or(std::to_string(response.body.size())) +
                  "\r\n\r\n";
    }
    if (!Send(connection, answer) || response.status == 204) return;
    do {
        if (!Send(connection, response.body)) return;
    } while (response.endless && !_stop && std::chrono::steady_clock::now() < _deadline);
}

bool HttpStub::Send(int connection, std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

int RefusedPort() {
    int port = 0;
    ::close(BoundSocket(port));
    return port;
}

}  // namespace x12test
