#include "model/model_client_api.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "base/logger.h"
#include "model/exceptions.h"
#include "model/shared_slot.h"

namespace x12 {

namespace {

// The service address is a build setting (X12B_SERVICE_ENDPOINT).
constexpr const char* DefaultEndpoint = X12B_SERVICE_ENDPOINT;
constexpr long DefaultTimeoutMs = 60'000;
constexpr long MaxRedirects = 50;
constexpr size_t DefaultMaxMapBytes = X12B_MAX_MAP_BYTES;

struct ServiceSettings {
    std::mutex lock;
    std::string endpoint = DefaultEndpoint;
    std::atomic<long> timeoutMs{DefaultTimeoutMs};
    std::atomic<size_t> maxMapBytes{DefaultMaxMapBytes};
};

ServiceSettings& Settings() {
    static ServiceSettings settings;
    return settings;
}

// curl_global_init runs once, however many threads arrive, and its result is kept: after a failure
// each later call throws the same error without trying again.
void GlobalInit() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
        throw X12Exception(std::string("Could not start the HTTP client: ") +
                           curl_easy_strerror(code));
    }
}

// The process-wide HTTP client: name resolutions and TLS sessions shared by concurrent
// requests, and the time-out of each whole request.
class HttpClient {
  public:
    // Curl calls back with this as user data, so the object must stay at one address; the deleted
    // copy operations also rule out moves. The lock callbacks are in place before any cache is
    // shared.
    explicit HttpClient(long timeoutMs) : _share(curl_share_init()), _timeoutMs(timeoutMs) {
        if (_share == nullptr) throw X12Exception("Could not create the HTTP client.");
        curl_share_setopt(_share, CURLSHOPT_LOCKFUNC, &HttpClient::Lock);
        curl_share_setopt(_share, CURLSHOPT_UNLOCKFUNC, &HttpClient::Unlock);
        curl_share_setopt(_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Runs once the slot and the last request holding this client have let go. The mutexes are
    // members, so they outlive this body and any lock callback curl makes inside it.
    ~HttpClient() { curl_share_cleanup(_share); }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    CURLSH* Share() const { return _share; }
    long TimeoutMs() const { return _timeoutMs; }

  private:
    // The kind of data picks the mutex, so a name lookup does not wait for a TLS session. The
    // access mode is ignored: every access is exclusive.
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<HttpClient*>(self)->_locks[static_cast<size_t>(data)].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<HttpClient*>(self)->_locks[static_cast<size_t>(data)].unlock();
    }

    CURLSH* _share;
    long _timeoutMs;
    // Mutable because the client is created const, yet the callbacks change these through the user
    // pointer. CURL_LOCK_DATA_LAST lies past the highest kind, so each kind has a slot.
    mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> _locks;
};

SharedSlot<const HttpClient>& CurrentClient() {
    static SharedSlot<const HttpClient> client;
    return client;
}

struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
};

// Percent-encodes one query value, so that a character such as & cannot end the parameter: "A&B"
// becomes "A%26B". The text is copied before curl's own buffer is released with curl_free.
std::string Escape(CURL* handle, std::string_view value) {
    char* escaped = curl_easy_escape(handle, value.data(), static_cast<int>(value.size()));
    if (escaped == nullptr) throw X12Exception("Could not encode the map request.");
    std::string text(escaped);
    curl_free(escaped);
    return text;
}

// The body as it arrives, cut off once it passes the limit.
struct Download {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    std::exception_ptr failure;
};

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    auto& download = *static_cast<Download*>(target);
    const size_t length = size * count;
    if (length > download.limit - download.body.size()) {
        download.tooLarge = true;
        return 0;
    }
    try {
        download.body.append(data, length);
        return length;
    } catch (...) {
        // Not a transport failure: it is raised as it is once the transfer has stopped.
        download.failure = std::current_exception();
        return 0;
    }
}

// Gives the text logged for a status outside 2xx, or null for a code not in the table, such as
// 418, which is then logged as its number.
const char* StatusName(long status) {
    static constexpr std::pair<long, const char*> names[] = {
        {100, "Continue"},
        {101, "SwitchingProtocols"},
        {102, "Processing"},
        {103, "EarlyHints"},
        {300, "MultipleChoices"},
        {301, "MovedPermanently"},
        {302, "Found"},
        {303, "SeeOther"},
        {304, "NotModified"},
        {305, "UseProxy"},
        {307, "TemporaryRedirect"},
        {308, "PermanentRedirect"},
        {400, "BadRequest"},
        {401, "Unauthorized"},
        {402, "PaymentRequired"},
        {403, "Forbidden"},
        {404, "NotFound"},
        {405, "MethodNotAllowed"},
        {406, "NotAcceptable"},
        {407, "ProxyAuthenticationRequired"},
        {408, "RequestTimeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "LengthRequired"},
        {412, "PreconditionFailed"},
        {413, "RequestEntityTooLarge"},
        {414, "RequestUriTooLong"},
        {415, "UnsupportedMediaType"},
        {416, "RequestedRangeNotSatisfiable"},
        {417, "ExpectationFailed"},
        {421, "MisdirectedRequest"},
        {422, "UnprocessableEntity"},
        {423, "Locked"},
        {424, "FailedDependency"},
        {426, "UpgradeRequired"},
        {428, "PreconditionRequired"},
        {429, "TooManyRequests"},
        {431, "RequestHeaderFieldsTooLarge"},
        {451, "UnavailableForLegalReasons"},
        {500, "InternalServerError"},
        {501, "NotImplemented"},
        {502, "BadGateway"},
        {503, "ServiceUnavailable"},
        {504, "GatewayTimeout"},
        {505, "HttpVersionNotSupported"},
        {506, "VariantAlsoNegotiates"},
        {507, "InsufficientStorage"},
        {508, "LoopDetected"},
        {510, "NotExtended"},
        {511, "NetworkAuthenticationRequired"},
    };
    for (const auto& [code, name] : names) {
        if (code == status) return name;
    }
    return nullptr;
}

}  // namespace

ModelClientApi::ModelClientApi(std::string subscriptionKey)
    : _subscriptionKey(std::move(subscriptionKey)) {
    {
        std::lock_guard lock(Settings().lock);
        _baseUrl = Settings().endpoint + "aot" + "/v1";
    }
    Init();
}

// GlobalInit comes first, as the share handle made by HttpClient needs a started library.
void ModelClientApi::Init() {
    GlobalInit();
    CurrentClient().store(std::make_shared<const HttpClient>(Settings().timeoutMs.load()));
}

void ModelClientApi::SetEndpoint(std::string endpoint) {
    std::lock_guard lock(Settings().lock);
    Settings().endpoint = std::move(endpoint);
}

void ModelClientApi::SetTimeout(std::chrono::milliseconds timeout) {
    Settings().timeoutMs.store(static_cast<long>(timeout.count()));
}

size_t ModelClientApi::MaxMapBytes() { return Settings().maxMapBytes.load(); }

void ModelClientApi::SetMaxMapBytes(size_t limit) { Settings().maxMapBytes.store(limit); }

void ModelClientApi::MapTooLarge(const std::string& source) {
    throw X12Exception("The map " + source + " is larger than " + std::to_string(MaxMapBytes()) +
                       " bytes.");
}

std::optional<std::string> ModelClientApi::GetFormat(std::string_view format,
                                                     std::string_view agency,
                                                     std::string_view version,
                                                     std::string_view message,
                                                     std::string_view) const {
    // The handle is declared after the client, so it is cleaned up before the client it uses.
    const std::shared_ptr<const HttpClient> client = CurrentClient().load();
    if (!client) throw X12Exception("The online format service has no HTTP client.");
    EasyHandle easy;
    if (easy.handle == nullptr) throw X12Exception("Could not create an HTTP request.");
    CURL* handle = easy.handle;

    const std::string url = _baseUrl + "/format?format=" + Escape(handle, format) +
                            "&agency=" + Escape(handle, agency) +
                            "&version=" + Escape(handle, version) +
                            "&message=" + Escape(handle, message) +
                            "&subscription-key=" + Escape(handle, _subscriptionKey);
    // Only the endpoint's own scheme, also after a redirect: HTTPS outside tests.
    const std::string scheme = _baseUrl.substr(0, _baseUrl.find("://"));

    Download download;
    download.limit = MaxMapBytes();
    char transportError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_SHARE, client->Share());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, client->TimeoutMs());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &download);
    // A declared length over the limit is refused before the body is read.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(
                         std::min<size_t>(download.limit, std::numeric_limits<curl_off_t>::max())));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transportError);

    const CURLcode code = curl_easy_perform(handle);
    if (download.failure) std::rethrow_exception(download.failure);
    if (code == CURLE_FILESIZE_EXCEEDED || download.tooLarge) {
        MapTooLarge("from the online format service");
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        throw X12Exception("The request to the online format service timed out.");
    }
    if (code != CURLE_OK) {
        // The detail may quote what the transport saw; it must never carry the key.
        std::string detail = transportError;
        if (detail.empty() || detail.find(_subscriptionKey) != std::string::npos ||
            detail.find(Escape(handle, _subscriptionKey)) != std::string::npos) {
            detail = curl_easy_strerror(code);
        }
        throw HttpRequestException(detail);
    }

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status <= 299) return std::move(download.body);

    const char* name = StatusName(status);
    WriteStreamLine(stdout, name != nullptr ? name : std::to_string(status));
    if (status == 400) {
        throw InvalidDataException(
            "Format not found in Quillmere for format=" + std::string(format) +
            " agency=" + std::string(agency) + " version=" + std::string(version) +
            " message=" + std::string(message));
    }
    if (status == 401) throw HttpRequestException("Invalid API key");
    if (status >= 402 && status <= 499) {
        throw HttpRequestException("Can't connect to Quillmere API. HTTP code " +
                                   std::to_string(status));
    }
    return std::nullopt;
}

}  // namespace x12
