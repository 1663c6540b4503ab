/*
 * One thread accepts connections and starts a worker for each; the worker reads a request, records
 * it, answers from the scripted replies or else the built-in routes, and closes. m_Lock guards the
 * records, the scripts and the two values that waiting workers watch, m_SlowReleased and
 * m_Stopping, whose changes m_Changed announces. Shutdown sets the flag for the workers, wakes the
 * acceptor through a pipe and joins it before the workers, since it is the one that adds to their
 * list.
 */
#include "Tests/Support/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace QuarnTest
{
namespace
{
bool SendAll(int socket, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size())
    {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error result instead of a SIGPIPE that would end the process.
        ssize_t n = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// `fields` must be empty or end in "\r\n", because the Connection field follows it directly.
std::string Response(const char* status, const std::string& fields, const std::string& body)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + fields + "Connection: close\r\n\r\n" + body;
}

// The size is in hex: "hello" becomes "5\r\nhello\r\n". An empty text would give "0\r\n\r\n",
// which ends the whole body.
std::string Chunk(const std::string& text)
{
    char size[16];
    snprintf(size, sizeof(size), "%zx\r\n", text.size());
    return size + text + "\r\n";
}

// Reads one request: the header block and a body of the announced length.
bool ReadRequest(int socket, RecordedRequest& request)
{
    std::string text;
    char buffer[4096];
    size_t end;
    // The blank line may arrive split over two reads, so the collected text is searched again
    // after each one.
    while ((end = text.find("\r\n\r\n")) == std::string::npos)
    {
        ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        text.append(buffer, size_t(n));
    }
    size_t lineEnd = text.find("\r\n");
    std::string requestLine = text.substr(0, lineEnd);
    size_t space1 = requestLine.find(' '), space2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t at = lineEnd + 2;
    while (at < end)
    {
        size_t next = text.find("\r\n", at);
        std::string line = text.substr(at, next - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), line.substr(line.find_first_not_of(' ', colon + 1)));
        at = next + 2;
    }
    // An absent field reads as "" and gives 0, so no body is waited for.
    size_t length = size_t(std::atol(request.Header("Content-Length").c_str()));
    // The reads above may already have brought in part of the body; only the rest is received
    // below.
    request.body = text.substr(end + 4);
    while (request.body.size() < length)
    {
        ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        request.body.append(buffer, size_t(n));
    }
    return true;
}

// Three bytes become four digits, with '=' for missing bytes: "Man" gives "TWFu", "Ma" gives
// "TWE=" and "M" gives "TQ==".
std::string Base64(const std::string& text)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        // Without the unsigned cast, a byte above 127 could be sign-extended and spill into the
        // higher bits.
        unsigned v = (unsigned char)text[i] << 16;
        if (i + 1 < text.size())
            v |= (unsigned char)text[i + 1] << 8;
        if (i + 2 < text.size())
            v |= (unsigned char)text[i + 2];
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < text.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[v & 63] : '=';
    }
    return out;
}
} // namespace

// Field names match in any case, and the first of several equal names wins.
std::string RecordedRequest::Header(const char* name) const
{
    for (const auto& field : headers)
        if (strcasecmp(field.first.c_str(), name) == 0)
            return field.second;
    return std::string();
}

LoopbackHTTPServer::LoopbackHTTPServer()
{
    m_Listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Listen, 64);
    socklen_t size = sizeof(address);
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_Port = ntohs(address.sin_port);
    if (pipe(m_Wake) != 0)
        abort();
    m_Acceptor = std::thread([this] { Accept(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    {
        // Setting the flag under the lock means a worker that has just tested its condition cannot
        // miss the notice and sleep on.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
        m_Changed.notify_all();
    }
    if (write(m_Wake[1], "x", 1) != 1)
        abort();
    m_Acceptor.join();
    for (std::thread& worker : m_Workers)
        worker.join();
    close(m_Listen);
    close(m_Wake[0]);
    close(m_Wake[1]);
}

std::string LoopbackHTTPServer::URL(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

// Releases are counted, so one given before its chunk is due is not lost. The count is shared by
// all /slow requests and is not reset: after three releases, later requests run through without
// waiting.
void LoopbackHTTPServer::ReleaseSlowChunk()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    ++m_SlowReleased;
    m_Changed.notify_all();
}

void LoopbackHTTPServer::Script(const std::string& path, ScriptedReply reply)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Scripted[path] = std::move(reply);
}

// One lock covers the whole table, so no request sees half of it. A path listed twice keeps its
// later reply.
void LoopbackHTTPServer::Route(const RouteTable& table)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const auto& route : table)
        m_Scripted[route.first] = route.second;
}

std::vector<RecordedRequest> LoopbackHTTPServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

// Built once, on the first call. The letters repeat every 26 bytes, so a byte's offset tells its
// value: offsets 0 and 26 hold 'a', offset 27 holds 'b'.
const std::string& LoopbackHTTPServer::BigBody()
{
    static const std::string s_Body = [] {
        std::string body(16u << 20, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = char('a' + i % 26);
        return body;
    }();
    return s_Body;
}

void LoopbackHTTPServer::Accept()
{
    for (;;)
    {
        pollfd fds[2] = {{m_Listen, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        // Tested before the listener, so a stop wins over connections still queued.
        if (fds[1].revents)
            return;
        int client = accept(m_Listen, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Lock);
        // A finished worker's thread object stays in the list until the destructor joins it.
        m_Workers.emplace_back([this, client] {
            Serve(client);
            close(client);
        });
    }
}

// Chunk 0 needs one release and chunk 2 needs three. Stopping also ends the wait, so the
// destructor's join can finish.
void LoopbackHTTPServer::WaitForSlowChunk(int index)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait(lock, [&] { return m_Stopping || m_SlowReleased > index; });
}

void LoopbackHTTPServer::Serve(int socket)
{
    RecordedRequest request;
    if (!ReadRequest(socket, request))
        return;
    std::optional<ScriptedReply> scripted;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Recorded before the answer goes out, so a client that has its reply will find its
        // request in Requests().
        m_Requests.push_back(request);
        // The reply is copied so that sending it, or staying silent, does not hold the lock.
        if (auto found = m_Scripted.find(request.target); found != m_Scripted.end())
            scripted = found->second;
    }
    if (scripted)
    {
        const ScriptedReply& reply = *scripted;
        // Kind::Close matches neither branch: it returns at once, and the worker then closes the
        // socket.
        if (reply.kind == ScriptedReply::Kind::Answer)
            SendAll(socket, Response(reply.status.c_str(), reply.fields, reply.body));
        else if (reply.kind == ScriptedReply::Kind::Silence)
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Changed.wait(lock, [&] { return m_Stopping; });
        }
        return;
    }
    const std::string& target = request.target;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    if (target == "/hello")
        SendAll(socket, Response("200 OK", "Content-Type: text/plain\r\nX-Test: one\r\n", "Hello, world!"));
    else if (target == "/chunked")
        SendAll(socket, chunked + Chunk("hello") + Chunk(", ") + Chunk("world!") + "0\r\n\r\n");
    else if (target == "/slow")
    {
        bool open = SendAll(socket, chunked);
        for (int i = 0; open && i < 3; ++i)
        {
            WaitForSlowChunk(i);
            open = SendAll(socket, Chunk("chunk" + std::to_string(i)));
        }
        if (open)
            SendAll(socket, "0\r\n\r\n");
    }
    else if (target == "/echo")
        SendAll(socket, Response("200 OK", "", request.Header("Content-Length") + ":" + request.body));
    else if (target.compare(0, 5, "/auth") == 0)
    {
        if (request.Header("Authorization") == "Basic " + Base64("quarn:secret"))
            SendAll(socket, Response("200 OK", "", "welcome"));
        else
            SendAll(socket, Response("401 Unauthorized", "WWW-Authenticate: Basic realm=\"quarn\"\r\n", "who are you?"));
    }
    else if (target.compare(0, 13, "/redirect-to/") == 0)
    {
        // 13 is the length of the prefix. For "/redirect-to/8080/hello" the slash is at 17, giving
        // port "8080" and path "/hello".
        size_t slash = target.find('/', 13);
        std::string location = "http://127.0.0.1:" + target.substr(13, slash - 13) + target.substr(slash);
        SendAll(socket, Response("302 Found", "Location: " + location + "\r\n", ""));
    }
    else if (target == "/big")
        SendAll(socket, Response("200 OK", "", BigBody()));
    else
        SendAll(socket, Response("404 Not Found", "", "no such page"));
}

} // namespace QuarnTest
