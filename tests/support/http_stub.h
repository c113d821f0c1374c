#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace x12test {

struct StubResponse {
    StubResponse(int status = 200, std::string body = {}, std::string location = {},
                 bool hold = false)
        : status(status), body(std::move(body)), location(std::move(location)), hold(hold) {}

    int status;
    std::string body;
    std::string location;
    // Held back until Release() (or the server stops) before it is sent.
    bool hold;
    // The Content-Length sent in place of the body's own size.
    std::optional<std::string> declaredLength;
    // The body is sent again and again (without a Content-Length unless one is declared) until
    // the client stops reading or the server stops.
    bool endless = false;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests. It answers one connection at a time from the
// handler, closes each connection after its answer, and stops by itself after a number of
// requests or when its lifetime is over.
class HttpStub {
  public:
    using Handler = std::function<StubResponse(const std::string& target)>;

    explicit HttpStub(Handler handler, int maxRequests = 40,
                      std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~HttpStub();
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string BaseUrl() const;
    // The request targets received so far, in order.
    std::vector<std::string> Targets() const;
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Sends the held answers.
    void Release();

  private:
    void Serve();
    void Answer(int connection);
    // False once the client has gone.
    bool Send(int connection, std::string_view bytes) const;

    Handler _handler;
    int _maxRequests;
    std::chrono::steady_clock::time_point _deadline;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    bool _released = false;
    mutable std::mutex _lock;
    mutable std::condition_variable _changed;
    std::vector<std::string> _targets;
    std::thread _thread;
};

// A port on 127.0.0.1 where nothing listens.
int RefusedPort();

}  // namespace x12test
