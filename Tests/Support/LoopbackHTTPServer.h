#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a port of its own) for the web-transfer tests and
// benchmarks. Every connection is served on a thread of its own and closed after one response.
//
// Routes:
//   /hello         200, "Hello, world!" with Content-Length, Content-Type and X-Test fields
//   /chunked       200, chunked "hello", ", ", "world!" (no length)
//   /slow          200, chunked; each of its three chunks waits for ReleaseSlowChunk()
//   /echo          200, body "<Content-Length field>:<request body>" (POST)
//   /auth...       401 with a basic challenge unless the request carries quarn:secret
//   /missing       404 "no such page"
//   /redirect-to/<port>/<path>   302 to http://127.0.0.1:<port>/<path>
//   /big           200, BigBody() with Content-Length
// A path given a scripted reply (Script, or a whole route table with Route) is answered with it
// instead, every time it is asked for.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace QuarnTest
{

struct RecordedRequest
{
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string Header(const char* name) const; // "" when absent
};

// What a scripted path answers: a status line and fields ("Name: value\r\n" each) with the body and
// its Content-Length, or closing the connection without a word, or nothing until the server stops.
struct ScriptedReply
{
    enum class Kind
    {
        Answer,
        Close,
        Silence,
    };
    Kind kind = Kind::Answer;
    std::string status = "200 OK";
    std::string fields;
    std::string body;
};

class LoopbackHTTPServer
{
public:
    LoopbackHTTPServer();
    ~LoopbackHTTPServer();

    int Port() const { return m_Port; }
    std::string URL(const std::string& path) const; // http://127.0.0.1:<port><path>
    void ReleaseSlowChunk();
    // The reply to `path` (the request target, query included) from now on.
    void Script(const std::string& path, ScriptedReply reply);
    // A route table: each path's reply, as Script gives them.
    typedef std::vector<std::pair<std::string, ScriptedReply>> RouteTable;
    void Route(const RouteTable& table);
    std::vector<RecordedRequest> Requests();

    static const std::string& BigBody(); // 16 MiB

private:
    void Accept();
    void Serve(int socket);
    void WaitForSlowChunk(int index);

    int m_Listen = -1;
    int m_Wake[2] = {-1, -1};
    int m_Port = 0;
    std::thread m_Acceptor;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::thread> m_Workers;
    std::vector<RecordedRequest> m_Requests;
    std::map<std::string, ScriptedReply> m_Scripted;
    int m_SlowReleased = 0;
    bool m_Stopping = false;
};

} // namespace QuarnTest
